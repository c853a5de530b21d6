# Installation: the program where no one runs it by mistake (a home gets a
# copy of it), its archiver and set-up command, their manual pages (the
# reference), the README (the introduction) with example configuration
# files, and the nightly units.
#
# The program is no command on PATH: its home is the directory of its own
# file, so it lies in PREFIX/lib/oqlst, where a run by mistake finds no
# MASTER.CFG and makes nothing; a sysop copies it into the home (the set-up
# command does). Its archiver is a command and stays in bin; the helpers
# of the set-up command and the archiver lie beside the program. The installed
# programs are stripped (the build tree's keep their debug information); a
# package build that strips on its own turns OQLST_INSTALL_STRIPPED off.

include(GNUInstallDirs)

option(OQLST_INSTALL_STRIPPED "Strip the program as it is installed" ON)

set(OQLST_INSTALLED_PROGRAMS OQLST oqlst-conferences oqlst-setup-home oqlst-zip-stale)
install(TARGETS ${OQLST_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${OQLST_INSTALL_PROGRAM_DIR})
if(OQLST_INSTALL_STRIPPED AND CMAKE_STRIP)
  foreach(program ${OQLST_INSTALLED_PROGRAMS})
    install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\"
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${OQLST_INSTALL_PROGRAM_DIR}/${program}\"
      COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endif()
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/oqlst-zip
                 ${PROJECT_SOURCE_DIR}/tools/oqlst-setup
        DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/OQLST.1
              ${PROJECT_SOURCE_DIR}/docs/oqlst-zip.1
              ${PROJECT_SOURCE_DIR}/docs/oqlst-setup.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${OQLST_INSTALL_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/examples/MASTER.DAT
              ${PROJECT_SOURCE_DIR}/docs/examples/MASTER.DRV
        DESTINATION ${OQLST_INSTALL_DOC_DIR}/examples)
# The example MASTER.CFG names the archiver where this install puts it,
# the prefix as the install is given it (/usr for the package).
install(CODE "
  file(READ \"${PROJECT_SOURCE_DIR}/docs/examples/MASTER.CFG\" config)
  set(archiver \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/oqlst-zip\")
  string(REPLACE \"/usr/local/bin/oqlst-zip\" \"\${archiver}\" config \"\${config}\")
  file(WRITE \"${PROJECT_BINARY_DIR}/examples/MASTER.CFG\" \"\${config}\")
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${OQLST_INSTALL_DOC_DIR}/examples\"
       TYPE FILE PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
       FILES \"${PROJECT_BINARY_DIR}/examples/MASTER.CFG\")")
# systemd's directory for units that come with a package.
set(OQLST_SYSTEMD_UNIT_DIR lib/systemd/system CACHE STRING
    "Where the nightly service and timer are installed, under the prefix")
install(FILES ${PROJECT_SOURCE_DIR}/tools/systemd/oqlst@.service
              ${PROJECT_SOURCE_DIR}/tools/systemd/oqlst@.timer
        DESTINATION ${OQLST_SYSTEMD_UNIT_DIR})
