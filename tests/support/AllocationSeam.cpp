// The failing-allocation seam: this program's replacement of the nothrow
// array new, which fails while a ScopedFailingArrays lives.
#include <atomic>
#include <new>

#include "support/Seams.h"

namespace {
std::atomic<int> g_failing{0};
}  // namespace

namespace zeqx_test {
ScopedFailingArrays::ScopedFailingArrays() { ++g_failing; }
ScopedFailingArrays::~ScopedFailingArrays() { --g_failing; }
}  // namespace zeqx_test

// The throwing form does the allocating, so that delete[] (and a
// sanitizer's checks) see what they expect.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (g_failing.load() > 0) return nullptr;
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}
