# The dispatch-argument tests use the COM tests' server library; and
# OleDispatch.cpp must stay free of clang's -Wvarargs (a va_start after a
# parameter that default promotion widens is undefined).
include(${CMAKE_CURRENT_SOURCE_DIR}/platform/com/deps.cmake)
find_program(ZEQX_CLANGXX clang++)
if(ZEQX_CLANGXX)
  add_test(NAME mfc_OleDispatch_varargs
    COMMAND ${ZEQX_CLANGXX} -std=c++17 -fsyntax-only -Wvarargs -Werror -I${PROJECT_SOURCE_DIR}
      ${PROJECT_SOURCE_DIR}/platform/mfc/OleDispatch.cpp)
endif()
