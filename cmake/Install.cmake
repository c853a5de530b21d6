# Installation: the program, its archiver, their manual pages (the
# reference), the README (the introduction) and example configuration files.

include(GNUInstallDirs)

install(TARGETS OQLST RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/oqlst-zip
        DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/OQLST.1
              ${PROJECT_SOURCE_DIR}/docs/oqlst-zip.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/oqlst)
install(FILES ${PROJECT_SOURCE_DIR}/docs/examples/MASTER.CFG
              ${PROJECT_SOURCE_DIR}/docs/examples/MASTER.DAT
              ${PROJECT_SOURCE_DIR}/docs/examples/MASTER.DRV
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/oqlst/examples)
