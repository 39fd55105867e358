// The MFC and Win32 pieces that an automation client of Word leans on:
// CString from a VARIANT, CStdioFile's reading modes, the thread's code
// page conversion, and COleDispatchDriver passing every argument kind
// Word's members take (by-reference VARIANTs, VT_R4, VT_I2, objects).
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/com/DispatchJournal.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/File.h"
#include "platform/mfc/OleDispatch.h"
#include "platform/win32/CodePage.h"
#include "platform/base/TextCodec.h"
#include "support/TestSupport.h"
#include "tests/platform/com/ServerFixture.h"
#include "tests/platform/com/server/TestServer.h"

namespace {

// Exercises the parts that a Word client uses, from single conversions up to whole calls. The
// first tests need no server: they turn VARIANTs into text, read small files and convert bytes
// between code pages. The last one starts the test server, calls it through COleDispatchDriver and
// then compares the journal of those calls with the types that were passed. In this first test a
// number and an empty VARIANT become text, while the marker for a missing argument raises a type
// mismatch rather than its own code.
TEST(CStringFromVariant, ConvertsValuesAndRaisesForOthers) {
  EXPECT_STREQ(CString(COleVariant(L"报告")), L"报告");
  EXPECT_STREQ(CString(COleVariant(42L)), L"42");
  EXPECT_STREQ(CString(COleVariant(2.5)), L"2.5");
  VARIANT empty;
  VariantInit(&empty);
  EXPECT_STREQ(CString(empty), L"");
  VARIANT error;
  VariantInit(&error);
  error.vt = VT_ERROR;
  error.scode = DISP_E_PARAMNOTFOUND;
  try {
    CString text(error);
    FAIL() << "no exception";
  } catch (COleException* e) {
    EXPECT_EQ(e->m_sc, DISP_E_TYPEMISMATCH);
    e->Delete();
  }
}

TEST(StdioFile, TextModeFoldsCrLfAndStopsAtCtrlZBinaryModeDoesNot) {
  zeqx_test::TempDir temp;
  // The literal is split because the "af" of "after" would otherwise be read as further hex digits
  // of the escape. The length 12 takes the nine bytes up to Ctrl-Z and then "aft".
  const std::string bytes = std::string("a\r\nb\rc\r\n\x1A" "after", 12);
  zeqx_test::WriteFile(temp.file("t.txt"), bytes);
  const std::wstring path = zeqx::Utf8ToWide(temp.file("t.txt"));
  struct {
    UINT flags;
    std::string expected;
  } cases[] = {{0, "a\nb\rc\n"}, {CFile::typeText, "a\nb\rc\n"}, {CFile::typeBinary, bytes}};
  for (const auto& c : cases) {
    CStdioFile file(path.c_str(), c.flags);
    // The length is that of the file on disk, 12 in each mode, although text mode delivers just 6
    // bytes.
    EXPECT_EQ(file.GetLength(), bytes.size());
    std::string read(64, '\0');
    // Small reads meet a CR at the end of a block.
    UINT total = 0;
    // The first two bytes are "a" and CR, so whether that CR is folded depends on the LF that
    // comes next. A read of 0 ends the loop, at Ctrl-Z in text mode as well as at the end of the
    // file.
    for (UINT got; (got = file.Read(&read[total], 2)) != 0;) total += got;
    read.resize(total);
    EXPECT_EQ(read, c.expected) << c.flags;
  }
}

TEST(StdioFile, OpenFailuresRaiseCFileException) {
  zeqx_test::TempDir temp;
  // The same missing path gives fileNotFound for reading but genericException with the write flag,
  // so the mode is judged before the file.
  struct {
    std::string path;
    UINT flags;
    int cause;
  } cases[] = {
      {temp.file("missing.txt"), 0, CFileException::fileNotFound},
      {temp.path(), 0, CFileException::accessDenied},  // a folder
      {"", 0, CFileException::badPath},
      {temp.file("missing.txt"), 1 /* modeWrite */, CFileException::genericException},
  };
  for (const auto& c : cases) {
    try {
      CStdioFile file(zeqx::Utf8ToWide(c.path).c_str(), c.flags);
      std::vector<char> buffer(4);
      file.Read(buffer.data(), 4);  // a folder opens but fails on reading
      ADD_FAILURE() << "no exception for " << c.path;
    } catch (CFileException* e) {
      EXPECT_EQ(e->m_cause, c.cause) << c.path;
      e->Delete();
    }
  }
}

TEST(CodePage, ThreadCodePageIsUtf8WithGbkForOtherBytes) {
  // The GBK bytes start with 0xB1, which cannot begin a UTF-8 character, so the thread's code page
  // falls back to GBK for them.
  struct {
    const char* name;
    UINT codePage;
    std::string bytes;
    std::wstring expected;
  } cases[] = {
      {"UTF-8", CP_THREAD_ACP, "标题 1", L"标题 1"},
      {"GBK bytes", CP_THREAD_ACP, "\xB1\xEA\xCC\xE2", L"标题"},
      {"ASCII", CP_ACP, "plain", L"plain"},
      {"explicit 936", 936, "\xB1\xEA", L"标"},
      {"UTF-8 with a bad byte", CP_UTF8, "a\xFF", L"a\xFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first call has no buffer and just asks for the size. With an explicit length no
    // terminator is counted, so the four GBK bytes give 2.
    const int n = MultiByteToWideChar(c.codePage, 0, c.bytes.data(), static_cast<int>(c.bytes.size()), nullptr, 0);
    ASSERT_EQ(n, static_cast<int>(c.expected.size()));
    std::wstring out(static_cast<size_t>(n), L'?');
    EXPECT_EQ(MultiByteToWideChar(c.codePage, 0, c.bytes.data(), static_cast<int>(c.bytes.size()), &out[0], n), n);
    EXPECT_EQ(out, c.expected);
  }
  wchar_t buffer[8];
  EXPECT_EQ(MultiByteToWideChar(CP_THREAD_ACP, 0, "ab", -1, buffer, 8), 3) << "-1 counts the terminator";
  EXPECT_STREQ(buffer, L"ab");
  EXPECT_EQ(MultiByteToWideChar(CP_THREAD_ACP, 0, "abc", 3, buffer, 2), 0) << "too small";
  // The same bytes gave U+FFFD in the table; this flag turns the replacement into a failure.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, buffer, 8), 0);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", 1, buffer, 8), 0) << "no such code page here";
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, 1, buffer, 8), 0);
  // Counts bytes, not characters: two characters of three UTF-8 bytes each.
  EXPECT_EQ(lstrlenA("标题"), 6);
  EXPECT_EQ(lstrlenA(nullptr), 0);
}

using DispatchArguments = ServerFixture;

// Every argument kind of Word's member tables reaches the server with the
// type it was given; objects come back with balanced references.
TEST_F(DispatchArguments, WordArgumentKindsArriveWithTheirTypes) {
  RegisterTestServer();
  COleDispatchDriver app;
  ASSERT_TRUE(app.CreateDispatch(TEST_SERVER_PROGID));
  COleDispatchDriver child;
  LPDISPATCH object = nullptr;
  app.InvokeHelper(kDispChild, DISPATCH_PROPERTYGET, VT_DISPATCH, &object, nullptr);
  // TRUE makes the driver release the reference that the property handed over.
  child.AttachDispatch(object, TRUE);

  auto& journal = zeqx::DispatchJournal::Instance();
  // Started after the child was fetched, so entry 0 is the first SetProperty below.
  journal.Start();
  app.SetProperty(kDispValue, VT_I2, static_cast<short>(-7));
  double value = 0;
  app.GetProperty(kDispValue, VT_R8, &value);
  EXPECT_EQ(value, -7.0);
  // The value passes through a variable argument list, where a float arrives as a double; the type
  // named before it makes it VT_R4.
  app.SetProperty(kDispValue, VT_R4, 595.2381f);
  app.SetProperty(kDispName, VT_BOOL, TRUE);

  COleVariant unit(6L), extend(0L), flag(static_cast<short>(1));
  COleVariant missing(static_cast<long>(DISP_E_PARAMNOTFOUND), VT_ERROR);
  // The VTS_ macros are string literals that join into one list with one byte for each argument,
  // so their order must match the values of the call below.
  static const BYTE kWordKinds[] = VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_R4 VTS_I2
      VTS_DISPATCH;
  LPDISPATCH echoed = nullptr;
  app.InvokeHelper(kDispEcho, DISPATCH_METHOD, VT_DISPATCH, &echoed, reinterpret_cast<const BYTE*>(VTS_DISPATCH),
                   static_cast<LPDISPATCH>(child));
  EXPECT_EQ(echoed, static_cast<LPDISPATCH>(child));
  // The returned pointer carries a reference of its own, which the caller has to give back.
  if (echoed != nullptr) echoed->Release();
  app.InvokeHelper(kDispEcho, DISPATCH_METHOD, VT_EMPTY, nullptr, kWordKinds, L"text",
                   static_cast<VARIANT*>(&unit), static_cast<VARIANT*>(&extend), static_cast<VARIANT*>(&flag),
                   static_cast<VARIANT*>(&missing), 28.35 * 2.0, 1, static_cast<LPDISPATCH>(child));
  // An object member that answers nothing gives a NULL object, not a failure.
  LPDISPATCH none = reinterpret_cast<LPDISPATCH>(&value);
  // The variable was set to a pointer that is not null and is never followed, so the null found
  // afterwards must have been written by the call.
  app.InvokeHelper(kDispEcho, DISPATCH_METHOD, VT_DISPATCH, &none, nullptr);
  EXPECT_EQ(none, nullptr);
  journal.Stop();

  const auto entries = journal.Entries();
  // Three property puts, one get and three Echo calls; the LiveObjects call further down comes
  // after Stop and is not counted.
  ASSERT_EQ(entries.size(), 7u);
  EXPECT_EQ(entries[0].args.at(0).passed, VT_I2);
  EXPECT_EQ(entries[0].args.at(0).value, L"-7");
  EXPECT_EQ(entries[2].args.at(0).passed, VT_R4);
  EXPECT_EQ(entries[3].args.at(0).passed, VT_BOOL);
  EXPECT_EQ(entries[4].args.at(0).passed, VT_DISPATCH);
  const auto& args = entries[5].args;
  ASSERT_EQ(args.size(), 8u);
  const VARTYPE passed[] = {VT_BSTR, VT_BYREF | VT_VARIANT, VT_BYREF | VT_VARIANT, VT_BYREF | VT_VARIANT,
                            VT_BYREF | VT_VARIANT, VT_R4, VT_I2, VT_DISPATCH};
  // What a by-reference argument holds, against how it was passed: unit and extend hold VT_I4,
  // flag VT_I2, and the missing one keeps VT_ERROR.
  const VARTYPE held[] = {VT_BSTR, VT_I4, VT_I4, VT_I2, VT_ERROR, VT_R4, VT_I2, VT_DISPATCH};
  for (size_t k = 0; k < args.size(); ++k) {
    EXPECT_EQ(args[k].passed, passed[k]) << k;
    EXPECT_EQ(args[k].type, held[k]) << k;
  }
  // Five characters are taken but four expected, so the text must end after 56.7 and show no
  // digits of the float's rounding.
  EXPECT_EQ(args[5].value.substr(0, 5), L"56.7");
  long live = 0;
  app.InvokeHelper(kDispLiveObjects, DISPATCH_PROPERTYGET, VT_I4, &live, nullptr);
  // The application and the child that the driver still holds.
  EXPECT_EQ(live, 2) << "the calls kept no reference of the child";
}

}  // namespace
