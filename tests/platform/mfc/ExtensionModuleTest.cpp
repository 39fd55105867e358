// The extension-module protocol: recording a module once, entering and
// leaving the chain, and cleaning up one module or all of them.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/mfc/AfxMessageBox.h"
#include "platform/mfc/ExtensionModule.h"

namespace {

// Makes up module handles from small numbers, 3 giving 0x30000, so the protocol can be tested
// without loading a library. The tests record such a handle in an AFX_EXTENSION_MODULE, enter it
// into the chain by creating a CDynLinkLibrary, and take it out again with AfxTermExtensionModule.
// The chain belongs to the module state and outlives a single test, so sizes are compared with the
// one found at the start. The last test turns to message boxes and their caption.
HMODULE FakeModule(uintptr_t n) { return reinterpret_cast<HMODULE>(0x10000 * n); }

size_t EntriesOf(HMODULE module) {
  const auto chain = AfxGetModuleState()->GetLibraries();
  return static_cast<size_t>(
      std::count_if(chain.begin(), chain.end(), [&](CDynLinkLibrary* l) { return l->m_hModule == module; }));
}

TEST(ExtensionModule, RecordsTheFirstModuleOnly) {
  AFX_EXTENSION_MODULE state;
  EXPECT_FALSE(AfxInitExtensionModule(state, nullptr));
  EXPECT_FALSE(state.bInitialized);
  EXPECT_TRUE(AfxInitExtensionModule(state, FakeModule(1)));
  // A second call still answers TRUE but changes nothing: the handles stay those of module 1.
  EXPECT_TRUE(AfxInitExtensionModule(state, FakeModule(2)));
  EXPECT_EQ(state.hModule, FakeModule(1));
  EXPECT_EQ(state.hResource, FakeModule(1));
  EXPECT_TRUE(state.bInitialized);
}

TEST(ExtensionModule, ChainEntriesLeaveWithTheirModule) {
  AFX_EXTENSION_MODULE first, second;
  ASSERT_TRUE(AfxInitExtensionModule(first, FakeModule(3)));
  ASSERT_TRUE(AfxInitExtensionModule(second, FakeModule(4)));
  const size_t before = AfxGetModuleState()->GetLibraries().size();
  // The constructor itself enters the object into the chain, so the plain new below, whose pointer
  // is dropped, counts as well.
  CDynLinkLibrary* entry = new CDynLinkLibrary(first);
  new CDynLinkLibrary(second, TRUE);
  EXPECT_EQ(AfxGetModuleState()->GetLibraries().size(), before + 2);
  EXPECT_EQ(AfxGetModuleState()->GetLibraries()[before], entry);  // in the order they entered
  EXPECT_FALSE(entry->m_bSystem);

  AfxTermExtensionModule(first);
  EXPECT_EQ(EntriesOf(FakeModule(3)), 0u);
  EXPECT_EQ(EntriesOf(FakeModule(4)), 1u);
  EXPECT_FALSE(first.bInitialized);
  // Possible because the termination cleared bInitialized; otherwise the old handle would stay, as
  // in the test above.
  EXPECT_TRUE(AfxInitExtensionModule(first, FakeModule(5)));  // may be recorded anew
  EXPECT_EQ(first.hModule, FakeModule(5));

  // No entry was made for module 5, so taking out the one of module 4 brings the chain back to its
  // first size.
  AfxTermExtensionModule(second);
  EXPECT_EQ(AfxGetModuleState()->GetLibraries().size(), before);
}

TEST(ExtensionModule, TermAllEmptiesTheChain) {
  AFX_EXTENSION_MODULE a, b;
  ASSERT_TRUE(AfxInitExtensionModule(a, FakeModule(6)));
  ASSERT_TRUE(AfxInitExtensionModule(b, FakeModule(7)));
  new CDynLinkLibrary(a);
  new CDynLinkLibrary(b);
  // TRUE clears the whole chain, so the entry of b goes too although a is passed.
  AfxTermExtensionModule(a, TRUE);
  EXPECT_TRUE(AfxGetModuleState()->GetLibraries().empty());
}

TEST(AfxMessageBox, CaptionIsTheProgramName) {
  std::wstring caption;
  zeqx::SetMessageBoxHandler([&](const wchar_t*, const wchar_t* c, UINT type) {
    caption = c;
    // Answers IDOK for plain MB_OK alone, so the check below also proves the default type.
    return type == MB_OK ? IDOK : IDCANCEL;
  });
  EXPECT_EQ(AfxMessageBox(L"SeparateString 提醒您"), IDOK);
  EXPECT_EQ(caption, L"test_platform_mfc");
  // The handler refers to the local caption and must be gone before the test returns.
  zeqx::SetMessageBoxHandler(nullptr);
}

}  // namespace
