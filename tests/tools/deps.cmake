add_dependencies(${name} ZeQxAdoServer zeqx-regsvr)
