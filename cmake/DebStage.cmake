# Runs inside CPack on the staged files of the Debian package: the manual
# pages compressed as Debian keeps them, the copyright file and the
# changelog added to the package's documents.

file(GLOB_RECURSE roots LIST_DIRECTORIES true
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man1")
if(NOT roots)
  message(FATAL_ERROR "no manual pages staged in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(man_dir IN LISTS roots)
  file(GLOB pages "${man_dir}/*.1")
  foreach(page IN LISTS pages)
    execute_process(COMMAND gzip -9n -f "${page}" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  get_filename_component(share "${man_dir}/../.." ABSOLUTE)
  set(doc "${share}/doc/oqlst")
  file(COPY "${CPACK_OQLST_COPYRIGHT}" DESTINATION "${doc}"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(COPY "${CPACK_OQLST_CHANGELOG}" DESTINATION "${doc}"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  execute_process(COMMAND gzip -9n -f "${doc}/changelog" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
