# The activation tests register and load a tiny server library of their
# own (its source is *.cc so that the test-folder glob leaves it out) with
# the registration tool.
if(NOT TARGET ZeQxComTestServer)
  add_library(ZeQxComTestServer MODULE ${CMAKE_CURRENT_SOURCE_DIR}/platform/com/server/TestServer.cc)
  target_link_libraries(ZeQxComTestServer PRIVATE ZeQxPlatform)
  target_include_directories(ZeQxComTestServer PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_options(ZeQxComTestServer PRIVATE -Wl,--no-undefined)
endif()
add_dependencies(${name} ZeQxComTestServer zeqx-regsvr)
target_compile_definitions(${name} PRIVATE
  ZEQX_COM_TEST_SERVER="$<TARGET_FILE:ZeQxComTestServer>")
