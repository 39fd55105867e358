# The docx save benchmark compares with pugixml and libzip used directly.
pkg_check_modules(ZEQX_BENCH_LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(bench_${stem} PRIVATE ZeQxWordEngine pugixml::pugixml PkgConfig::ZEQX_BENCH_LIBZIP)
# Its scratch folder comes from the shared bench header, which names the build's tools.
target_compile_definitions(bench_${stem} PRIVATE ZEQX_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
