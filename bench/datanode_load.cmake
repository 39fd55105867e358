# The benchmark uses pugixml directly for the comparison.
target_link_libraries(bench_${stem} PRIVATE pugixml::pugixml)
