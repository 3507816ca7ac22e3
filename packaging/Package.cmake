# The Debian package, made by CPack from the install rules (scripts/package.sh):
# dist/morvane_VERSION-1_ARCH.deb.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvane)
set(CPACK_PACKAGE_VENDOR "The Morvane developers")
set(CPACK_PACKAGE_CONTACT "The Morvane developers <developers@morvane.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file encryption with a password, in windows and on the command line")
set(CPACK_PACKAGE_DESCRIPTION "\
Morvane encrypts a file with a password into an output file, and decrypts it
back, with one of six algorithms: a password-seeded XOR cipher, DES, IDEA,
Blowfish, RC4 or RC5. A launcher strip opens one window for each algorithm and
a File Wiper window; morvane-cli does the same work from the command line.

After encrypting or decrypting, the source file can be destroyed: it is
overwritten in place, read back, renamed and removed. The encrypted files are
the raw output of the algorithm, with no header or check value, so a wrong
password is not detected.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://morvane.org/)
# The libraries come from the binaries; Qt's platform plugins are loaded at run
# time, so the window needs them named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(MORVANE_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

if(MORVANE_DEBIAN_DOCS)
  set(docDir ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
  set(changelog ${CMAKE_BINARY_DIR}/changelog.Debian.gz)
  morvane_gzip(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian ${changelog})
  add_custom_target(morvane_debian_changelog ALL DEPENDS ${changelog})
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${changelog} DESTINATION ${docDir})
endif()

include(CPack)
