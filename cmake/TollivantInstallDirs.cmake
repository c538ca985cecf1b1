# Where `cmake --install` puts the program's files below CMAKE_INSTALL_PREFIX (/usr/local by
# default, /usr in the Debian package):
#   bin/tollivant                  the program
#   lib/tollivant/arkvo            the archiver used by backup and restore
#   share/tollivant/               read-only DEFAULTS and Templates that seed each user's own
#   share/applications, metainfo, icons/hicolor, man/man1, doc/tollivant
# The program finds the archiver and the shared files from its own folder through the relative
# paths below, so an installed tree may be moved as a whole.
include(GNUInstallDirs)

set(TOLLIVANT_INSTALL_HELPERDIR "lib/tollivant" CACHE STRING
    "Folder of the archiver below the install prefix")
set(TOLLIVANT_INSTALL_SHAREDIR "${CMAKE_INSTALL_DATADIR}/tollivant" CACHE STRING
    "Folder of the shared read-only DEFAULTS and Templates below the install prefix")
set(TOLLIVANT_INSTALL_DOCDIR "${CMAKE_INSTALL_DATADIR}/doc/tollivant")

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
