add_dependencies(${name} ZeQxAdoServer)
