# The Debian packages, made by CPack from the install rules (scripts/package.sh),
# one for each install component:
#   dist/morvane-cli_VERSION-1_ARCH.deb  the command line, raze and their manual
#                                        pages; libc and libstdc++ only
#   dist/morvane_VERSION-1_ARCH.deb      the windows, on Qt 6, with morvane-cli

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvane)
set(CPACK_PACKAGE_VENDOR "The Morvane developers")
set(CPACK_PACKAGE_CONTACT "The Morvane developers <developers@morvane.org>")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli)
if(MORVANE_GUI)
  list(APPEND CPACK_COMPONENTS_ALL gui)
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://morvane.org/)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries come from the binaries. libmagic, which judges a decrypted
# output, is loaded at run time: the command line recommends it, the windows
# need it; so do they Qt's platform plugins, which are loaded at run time too.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(debianVersion "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME morvane-cli)
set(CPACK_DEBIAN_CLI_PACKAGE_RECOMMENDS libmagic1)
set(CPACK_COMPONENT_CLI_DESCRIPTION "file encryption with a password, on the command line
morvane-cli encrypts a file with a password into an output file, and
decrypts it back, with one of six algorithms: a password-seeded XOR cipher,
DES, IDEA, Blowfish, RC4 or RC5. It takes one file, or with -R every file of
the folders it is given, and writes each output only when it is complete.
.
Its wipe command and the raze program destroy files: overwritten in place,
read back, renamed and removed. The encrypted files are the raw output of
the algorithm, with no header or check value, so a wrong password is not
detected. The package morvane has the same work in windows.")

set(CPACK_DEBIAN_GUI_PACKAGE_NAME morvane)
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS "morvane-cli (= ${debianVersion}), libmagic1, qt6-qpa-plugins")
set(CPACK_COMPONENT_GUI_DESCRIPTION "file encryption with a password, in windows
Morvane encrypts a file with a password into an output file, and decrypts it
back, with one of six algorithms: a password-seeded XOR cipher, DES, IDEA,
Blowfish, RC4 or RC5. A launcher strip opens one window for each algorithm and
a File Wiper window, and files open from the desktop in the window of their
type.
.
After encrypting or decrypting, the source file can be destroyed: it is
overwritten in place, read back, renamed and removed. The encrypted files are
the raw output of the algorithm, with no header or check value, so a wrong
password is not detected. The command line is in the package morvane-cli.")

# Every package has its copyright and changelog in its own folder.
if(MORVANE_DEBIAN_DOCS)
  set(changelog ${CMAKE_BINARY_DIR}/changelog.Debian.gz)
  morvane_gzip(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian ${changelog})
  add_custom_target(morvane_debian_changelog ALL DEPENDS ${changelog})
  foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    string(TOUPPER ${component} upper)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${changelog}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME} COMPONENT ${component})
  endforeach()
endif()

# What CPack's strip leaves: the compilers' .comment notes.
set(CPACK_MORVANE_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripComments.cmake)

include(CPack)
