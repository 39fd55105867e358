# The docx save benchmark compares with pugixml and libzip used directly.
pkg_check_modules(ZEQX_BENCH_LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(bench_${stem} PRIVATE ZeQxWordEngine pugixml::pugixml PkgConfig::ZEQX_BENCH_LIBZIP)
