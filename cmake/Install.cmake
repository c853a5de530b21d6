# Installation: the program where no one runs it by mistake (a home gets a
# copy of it), its archiver and set-up command, their manual pages, the
# README with example configuration files, and the nightly units.

include(GNUInstallDirs)

install(TARGETS OQLST oqlst-conferences RUNTIME DESTINATION lib/oqlst)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/oqlst-zip
                 ${PROJECT_SOURCE_DIR}/tools/oqlst-setup
        DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/OQLST.1
              ${PROJECT_SOURCE_DIR}/docs/oqlst-zip.1
              ${PROJECT_SOURCE_DIR}/docs/oqlst-setup.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/oqlst)
install(FILES ${PROJECT_SOURCE_DIR}/docs/examples/MASTER.CFG
              ${PROJECT_SOURCE_DIR}/docs/examples/MASTER.DAT
              ${PROJECT_SOURCE_DIR}/docs/examples/MASTER.DRV
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/oqlst/examples)
# systemd's directory for units that come with a package.
set(OQLST_SYSTEMD_UNIT_DIR lib/systemd/system CACHE STRING
    "Where the nightly service and timer are installed, under the prefix")
install(FILES ${PROJECT_SOURCE_DIR}/tools/systemd/oqlst@.service
              ${PROJECT_SOURCE_DIR}/tools/systemd/oqlst@.timer
        DESTINATION ${OQLST_SYSTEMD_UNIT_DIR})
