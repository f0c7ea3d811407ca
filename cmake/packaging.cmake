# `make package`: a Debian package of what `cmake --install` puts in place, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_CONTACT "Cellmap developers <cellmap@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "survey a real-mode PC address space for read/write memory")
# The summary is the control file's first description line; this text follows it.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Cellmap writes 55 and AA to every byte of a stretch of a simulated PC's first\n"
    "megabyte (or of a file or device mapped into it), reads each back, restores it,\n"
    "and reports where RAM blocks start and end as segment:offset pairs. Example\n"
    "machine files are installed under /usr/share/cellmap/machines.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The library versions the binary needs, read off it by dpkg-shlibdeps (Debian: dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
