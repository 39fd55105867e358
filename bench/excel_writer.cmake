# The writer benchmark compares with libxlsxwriter itself and needs the server.
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
target_link_libraries(bench_${stem} PRIVATE PkgConfig::XLSXWRITER ZeQxExcelEngine)
target_compile_definitions(bench_${stem} PRIVATE
  ZEQX_LIB_DIR="${CMAKE_LIBRARY_OUTPUT_DIRECTORY}" ZEQX_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
add_dependencies(bench_${stem} ZeQxExcelServer zeqx-regsvr)
