# The Debian package: cpack -G DEB in the build directory. It installs into
# /usr; the shared-library dependencies (ncurses, the C++ runtime) are found
# by dpkg-shlibdeps from the binaries themselves.
set(CPACK_PACKAGE_NAME lectern)
set(CPACK_PACKAGE_VERSION 1.50.0)
set(CPACK_PACKAGE_CONTACT "The Lectern developers <lectern@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen FidoNet mail reader and nodelist compiler")
set(CPACK_PACKAGE_DESCRIPTION
    "lectrn reads and writes netmail and echomail in Fido *.msg, Hudson, JAM and Squish\n message bases; lenc compiles FidoNet nodelists for its address lookups.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
