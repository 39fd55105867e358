// Test seams that the shipped libraries do not carry. Each is this test
// program's own definition of a platform function or of an allocation
// function, which the code linked into the program (the library's static
// archive and the tests) calls in place of the real one; the program gets
// it only when a test uses the seam.
#pragma once

namespace zeqx_test {

// With a path, GetModuleFileNameW answers it for every non-NULL handle, as
// if every module but the program lay there; NULL restores the loader's
// answers.
void SetModuleFileNameForTesting(const wchar_t* path);

// While one lives, every new (std::nothrow) T[] of the program fails.
class ScopedFailingArrays {
 public:
  ScopedFailingArrays();
  ~ScopedFailingArrays();
  ScopedFailingArrays(const ScopedFailingArrays&) = delete;
  ScopedFailingArrays& operator=(const ScopedFailingArrays&) = delete;
};

}  // namespace zeqx_test
