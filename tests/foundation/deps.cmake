# The start-up tests load the shared library itself.
add_dependencies(${name} ZeQxBaseLib)
target_link_libraries(${name} PRIVATE ${CMAKE_DL_LIBS})
