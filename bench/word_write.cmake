# The Word writer's benchmark drives the Word server, registered at start.
target_compile_definitions(bench_${stem} PRIVATE
  ZEQX_LIB_DIR="${CMAKE_LIBRARY_OUTPUT_DIRECTORY}" ZEQX_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
if(TARGET ZeQxWordServer)
  add_dependencies(bench_${stem} ZeQxWordServer zeqx-regsvr)
endif()
