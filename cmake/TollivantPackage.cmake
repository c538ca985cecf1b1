# The Debian package (cpack -G DEB; scripts/package.sh runs it on a Release build). Its
# dependencies are the libraries the executables link (dpkg-shlibdeps finds their packages) and
# what the program needs at run time without linking it: the Qt platform plugins and the
# metric-compatible fonts the report layouts name.
set(TOLLIVANT_PACKAGE_MAINTAINER "Tollivant developers <tollivant@example.org>" CACHE STRING
    "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tollivant)
set(CPACK_PACKAGE_VENDOR "Tollivant developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "register of technical queries for construction projects")
# Given whole: CPack would escape the text of a description file for XML.
file(READ ${PROJECT_SOURCE_DIR}/packaging/debian/description.txt description)
string(STRIP "${description}" description)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${description}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TOLLIVANT_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
