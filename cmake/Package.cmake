# The Debian package, built by `cpack -G DEB` in the build directory: what
# `cmake --install` installs, under /usr, stripped, with the manual pages
# compressed and the copyright file and changelog beside the README.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME oqlst)
# Another version for a rebuilt package (.ci/package upgrades to one).
set(OQLST_PACKAGE_VERSION ${PROJECT_VERSION} CACHE STRING
    "The package's version, as the control file and the changelog name it")
set(CPACK_PACKAGE_VERSION ${OQLST_PACKAGE_VERSION})
set(OQLST_PACKAGE_MAINTAINER "OQLST developers <oqlst@example.org>" CACHE STRING
    "The package's maintainer, as the control file and the changelog name them")
set(CPACK_PACKAGE_CONTACT "${OQLST_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "master list builder for the file areas of a DOS bulletin board")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "OQLST builds master.lst, the file listings of every area of the
conferences a sysop selects, copied byte for byte from the host system's
own fixed-record files, and has Info-ZIP zip pack it into MASTER.ZIP.

oqlst-setup makes a board's home directory ready in one command, and a
systemd timer runs the job every night.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DEPENDS zip)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The maintainer scripts: an upgrade updates the homes oqlst-setup listed,
# a removal disables their timers, a purge removes its drop-ins.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/cmake/debian/postinst
    ${PROJECT_SOURCE_DIR}/cmake/debian/prerm
    ${PROJECT_SOURCE_DIR}/cmake/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in
               ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
set(CPACK_OQLST_COPYRIGHT ${PROJECT_SOURCE_DIR}/cmake/debian/copyright)
set(CPACK_OQLST_CHANGELOG ${PROJECT_BINARY_DIR}/debian/changelog)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebStage.cmake)
include(CPack)
