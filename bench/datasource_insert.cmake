# The data-source benchmark compares with SQLite itself and needs the server.
target_link_libraries(bench_${stem} PRIVATE SQLite::SQLite3)
target_compile_definitions(bench_${stem} PRIVATE
  ZEQX_LIB_DIR="${CMAKE_LIBRARY_OUTPUT_DIRECTORY}" ZEQX_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
add_dependencies(bench_${stem} ZeQxAdoServer zeqx-regsvr)
