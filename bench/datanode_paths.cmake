# The path benchmark runs the same lookups on pugixml directly beside the
# data tree.
target_link_libraries(bench_${stem} PRIVATE pugixml::pugixml)
