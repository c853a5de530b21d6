# The demo: lays out a sample home with a small host system in
# <build>/demo, runs OQLST there in the terminal and checks that it left
# MASTER.ZIP holding the master list.

add_executable(oqlst_demo_host ${PROJECT_SOURCE_DIR}/tools/demo_host.cc)
target_link_libraries(oqlst_demo_host PRIVATE oqlst_host_tree)

set(OQLST_DEMO_DIR ${PROJECT_BINARY_DIR}/demo)

add_custom_target(demo
  COMMAND oqlst_demo_host layout ${OQLST_DEMO_DIR} $<TARGET_FILE:OQLST>
          ${PROJECT_SOURCE_DIR}/tools/oqlst-zip
  COMMAND ${OQLST_DEMO_DIR}/OQLST
  COMMAND oqlst_demo_host check ${OQLST_DEMO_DIR}
  DEPENDS OQLST oqlst_demo_host
  USES_TERMINAL
  COMMENT "Running OQLST in ${OQLST_DEMO_DIR}"
  VERBATIM)
