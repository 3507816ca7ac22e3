# Run by CPack once the files are staged, before they are packed: removes
# the .comment section (the compiler's and the C library's version notes)
# from every ELF file. CPack's own strip leaves it.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(path IN LISTS staged)
  if(IS_SYMLINK "${path}")
    continue()
  endif()
  file(READ "${path}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND "${CPACK_MORVANE_STRIP}" --remove-section=.comment "${path}"
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot remove .comment from ${path}")
    endif()
  endif()
endforeach()
