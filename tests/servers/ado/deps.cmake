target_link_libraries(${name} PRIVATE ZeQxAdoEngine)
add_dependencies(${name} ZeQxAdoServer zeqx-regsvr)
