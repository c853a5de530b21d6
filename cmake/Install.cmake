# Installation: the program, its archiver, their manual pages (the
# reference), the README (the introduction) and example configuration files.
#
# The program is no command on PATH: its home is the directory of its own
# file, so it lies in PREFIX/lib/oqlst, where a run by mistake finds no
# MASTER.CFG and makes nothing; a sysop copies it into the home. Its
# archiver is a command and stays in bin. The installed program is
# stripped (the build tree's keeps its debug information); a package build
# that strips on its own turns OQLST_INSTALL_STRIPPED off.

include(GNUInstallDirs)

option(OQLST_INSTALL_STRIPPED "Strip the program as it is installed" ON)

install(TARGETS OQLST RUNTIME DESTINATION ${OQLST_INSTALL_PROGRAM_DIR})
if(OQLST_INSTALL_STRIPPED AND CMAKE_STRIP)
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\"
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${OQLST_INSTALL_PROGRAM_DIR}/OQLST\"
    COMMAND_ERROR_IS_FATAL ANY)")
endif()
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/oqlst-zip
        DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/OQLST.1
              ${PROJECT_SOURCE_DIR}/docs/oqlst-zip.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${OQLST_INSTALL_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/examples/MASTER.CFG
              ${PROJECT_SOURCE_DIR}/docs/examples/MASTER.DAT
              ${PROJECT_SOURCE_DIR}/docs/examples/MASTER.DRV
        DESTINATION ${OQLST_INSTALL_DOC_DIR}/examples)
