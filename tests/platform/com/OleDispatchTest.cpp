// MFC's OLE classes over a registered server: COleDispatchDriver's calls,
// its empty-driver rule and exceptions, and COleVariant.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "platform/com/DispatchJournal.h"
#include "platform/com/DispatchObject.h"
#include "platform/mfc/OleDispatch.h"
#include "tests/platform/com/ServerFixture.h"
#include "tests/platform/com/server/TestServer.h"

namespace {

using OleDispatch = ServerFixture;

// Asks the server through the given driver how many of its objects are alive. The start value of
// -1 is no possible count, so a result that was not written stands out.
long LiveObjects(COleDispatchDriver& app) {
  long live = -1;
  app.InvokeHelper(kDispLiveObjects, DISPATCH_PROPERTYGET, VT_I4, &live, nullptr);
  return live;
}

TEST_F(OleDispatch, EmptyDriverCallsNothingAndGivesEmptyValues) {
  COleDispatchDriver empty;
  // The recording runs during the calls so that the empty list at the end shows that no call went
  // out.
  zeqx::DispatchJournal::Instance().Start();
  // The results start with values other than zero or empty, so the checks below prove that the
  // empty driver overwrites them.
  long number = 77;
  double real = 1.5;
  BOOL flag = TRUE;
  CString text(L"stale");
  // The pointer is a marker that refers to no COM object. It must be overwritten with null and not
  // released first.
  LPDISPATCH object = reinterpret_cast<LPDISPATCH>(&number);
  COleVariant variant(L"stale");
  variant.Clear();
  empty.InvokeHelper(kDispValue, DISPATCH_PROPERTYGET, VT_I4, &number, nullptr);
  empty.InvokeHelper(kDispValue, DISPATCH_PROPERTYGET, VT_R8, &real, nullptr);
  empty.InvokeHelper(kDispValue, DISPATCH_PROPERTYGET, VT_BOOL, &flag, nullptr);
  empty.InvokeHelper(kDispName, DISPATCH_PROPERTYGET, VT_BSTR, &text, nullptr);
  empty.InvokeHelper(kDispChild, DISPATCH_PROPERTYGET, VT_DISPATCH, &object, nullptr);
  empty.InvokeHelper(kDispEcho, DISPATCH_METHOD, VT_VARIANT, static_cast<VARIANT*>(&variant),
                     reinterpret_cast<const BYTE*>(VTS_BSTR), L"x");
  empty.InvokeHelper(kDispFail, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);  // no exception either
  EXPECT_EQ(number, 0);
  EXPECT_EQ(real, 0.0);
  EXPECT_EQ(flag, FALSE);
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(variant.vt, VT_EMPTY);
  zeqx::DispatchJournal::Instance().Stop();
  EXPECT_TRUE(zeqx::DispatchJournal::Instance().Entries().empty());
}

TEST_F(OleDispatch, CreateDispatchNeedsARegisteredClass) {
  COleDispatchDriver app;
  // With an exception object passed in, a failure fills it and returns FALSE. The same object
  // serves both calls, so the second code has to replace the first.
  COleException error;
  EXPECT_FALSE(app.CreateDispatch(kTestServerClsid, &error));
  EXPECT_EQ(error.m_sc, REGDB_E_CLASSNOTREG);
  EXPECT_FALSE(app.CreateDispatch(TEST_SERVER_PROGID, &error));
  EXPECT_EQ(error.m_sc, CO_E_CLASSSTRING);
  EXPECT_EQ(app.m_lpDispatch, nullptr);

  RegisterTestServer();
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID(TEST_SERVER_PROGID, &clsid), S_OK);
  ASSERT_TRUE(app.CreateDispatch(clsid));
  EXPECT_EQ(LiveObjects(app), 1);
  // If the driver kept the first object when it took the second, the count would be 2.
  ASSERT_TRUE(app.CreateDispatch(clsid));  // lets go of the first object
  EXPECT_EQ(LiveObjects(app), 1);
}

TEST_F(OleDispatch, InvokeHelperPassesTypedArgumentsAndConvertsResults) {
  RegisterTestServer();
  COleDispatchDriver app;
  ASSERT_TRUE(app.CreateDispatch(TEST_SERVER_PROGID));

  zeqx::DispatchJournal::Instance().Start();
  // The parameter list is a string with one type byte for each argument. InvokeHelper reads its
  // variadic arguments by it, so types and values must match in number and order.
  static const BYTE kR8[] = VTS_R8;
  app.InvokeHelper(kDispValue, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, kR8, 2.5);
  app.SetProperty(kDispName, VT_BSTR, L"Report");
  CString name;
  // The result is converted to the type asked for and stored through the pointer, so the pointer
  // must fit that type: a CString for VT_BSTR, a short for VT_I2.
  app.GetProperty(kDispName, VT_BSTR, &name);
  EXPECT_STREQ(name, L"Report");
  short asShort = 0;
  app.InvokeHelper(kDispValue, DISPATCH_PROPERTYGET, VT_I2, &asShort, nullptr);  // 2.5 rounds to even
  EXPECT_EQ(asShort, 2);

  COleVariant third(4.0);
  long sum = 0;
  static const BYTE kAdd[] = VTS_I2 VTS_I4 VTS_PVARIANT;
  // The sum is 1 + 2 + 4.0 = 7. The literal 1 travels as an int, as variadic arguments do, and
  // VTS_I2 turns it into a short for the call.
  app.InvokeHelper(kDispAdd, DISPATCH_METHOD, VT_I4, &sum, kAdd, 1, 2L, static_cast<VARIANT*>(&third));
  EXPECT_EQ(sum, 7);
  VARIANT echoed;
  VariantInit(&echoed);
  static const BYTE kEcho[] = VTS_BOOL VTS_VARIANT;
  // Echo answers with its first argument, so the result shows how the BOOL was sent.
  app.InvokeHelper(kDispEcho, DISPATCH_METHOD, VT_VARIANT, &echoed, kEcho, TRUE, static_cast<LPCVARIANT>(&third));
  EXPECT_EQ(echoed.vt, VT_BOOL);
  EXPECT_EQ(echoed.boolVal, VARIANT_TRUE);  // BOOL TRUE goes as VARIANT_TRUE
  {
    COleDispatchDriver child;
    LPDISPATCH object = nullptr;
    app.InvokeHelper(kDispChild, DISPATCH_PROPERTYGET, VT_DISPATCH, &object, nullptr);
    child.AttachDispatch(object, TRUE);  // owns the reference the call gave
    EXPECT_EQ(LiveObjects(app), 2);
    // Now child and copy hold a reference each. Releasing child therefore leaves the count at 2,
    // the app and its child object.
    COleDispatchDriver copy(child);  // its own reference
    child.ReleaseDispatch();
    EXPECT_EQ(LiveObjects(app), 2);
    // Attaching null drops the last reference to the child object, and the app alone is left.
    copy.AttachDispatch(nullptr);
    EXPECT_EQ(LiveObjects(app), 1);
  }
  zeqx::DispatchJournal::Instance().Stop();

  const auto entries = zeqx::DispatchJournal::Instance().Entries();
  // The entries follow the order of the calls: put Value, put Name, get Name, get Value, Add,
  // Echo. The calls of the inner block come after them, which is why the check asks for at least
  // six.
  ASSERT_GE(entries.size(), 6u);
  EXPECT_EQ(entries[0].member, L"Value");
  EXPECT_EQ(entries[0].kind, DISPATCH_PROPERTYPUT);
  EXPECT_EQ(entries[0].args.at(0).passed, VT_R8);
  EXPECT_EQ(entries[1].args.at(0).passed, VT_BSTR);
  EXPECT_EQ(entries[1].args.at(0).value, L"Report");
  // Index 4 is the Add call. A new call before it in this test would shift this and the following
  // indexes.
  const auto& add = entries[4];
  EXPECT_EQ(add.member, L"Add");
  ASSERT_EQ(add.args.size(), 3u);
  EXPECT_EQ(add.args[0].passed, VT_I2);
  EXPECT_EQ(add.args[1].passed, VT_I4);
  EXPECT_EQ(add.args[2].passed, VT_BYREF | VT_VARIANT);
  // The argument was sent as a reference to a variant, and the journal looks behind it and finds
  // the double.
  EXPECT_EQ(add.args[2].type, VT_R8);
  EXPECT_EQ(entries[5].args.at(0).passed, VT_BOOL);
  EXPECT_EQ(entries[5].args.at(1).passed, VT_R8);  // VTS_VARIANT goes by value
}

TEST_F(OleDispatch, FailuresRaiseTheMatchingExceptionType) {
  RegisterTestServer();
  COleDispatchDriver app;
  ASSERT_TRUE(app.CreateDispatch(TEST_SERVER_PROGID));
  try {
    app.InvokeHelper(kDispFail, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
    FAIL() << "no exception";
  } catch (COleDispatchException* e) {
    EXPECT_STREQ(e->m_strDescription, L"The test server refused.");
    EXPECT_STREQ(e->m_strSource, L"TestApp");
    // The object's own code arrives in m_scError, next to its description and source. Process
    // gives the same code for the exception pointer.
    EXPECT_EQ(e->m_scError, static_cast<SCODE>(0x800A03ECL));
    EXPECT_EQ(COleException::Process(e), static_cast<SCODE>(0x800A03ECL));
    // Eight characters leave room for seven and the terminator, so the message ends in the middle
    // of a word.
    wchar_t message[8];
    EXPECT_TRUE(e->GetErrorMessage(message, 8));
    EXPECT_STREQ(message, L"The tes");  // cut to the buffer
    // MFC exceptions are thrown by pointer, so the handler that ends one has to delete it.
    e->Delete();
  }

  struct Case {
    const char* name;
    DISPID id;
    WORD kind;
    VARTYPE vtRet;
    SCODE sc;
  };
  // The first two calls are refused by the object. The third succeeds there and returns the child,
  // and the failure comes afterwards, when an object cannot become a double.
  const Case cases[] = {
      {"unknown member", 0x999, DISPATCH_METHOD, VT_EMPTY, DISP_E_MEMBERNOTFOUND},
      {"wrong argument count", kDispAdd, DISPATCH_METHOD, VT_R8, DISP_E_BADPARAMCOUNT},
      {"a result that does not convert", kDispChild, DISPATCH_PROPERTYGET, VT_R8, DISP_E_TYPEMISMATCH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double result = 0;
    try {
      app.InvokeHelper(c.id, c.kind, c.vtRet, &result, nullptr);
      ADD_FAILURE() << "no exception";
    } catch (COleDispatchException* e) {
      // This handler has to stand before the one for CException. That base class would match first
      // and hide a wrong exception type.
      ADD_FAILURE() << "the dispatch exception is for described failures";
      e->Delete();
    } catch (CException* e) {
      auto* ole = dynamic_cast<COleException*>(e);
      ASSERT_NE(ole, nullptr);
      EXPECT_EQ(ole->m_sc, c.sc);
      e->Delete();
    }
  }
  // The third case received a reference to a new child before the conversion failed. A count of 1
  // shows that the reference was given back and the app is the sole object left.
  EXPECT_EQ(LiveObjects(app), 1) << "a failed conversion released the object it got";
}

TEST(COleVariant, TypesAndConversions) {
  EXPECT_EQ(COleVariant(L"x").vt, VT_BSTR);
  // A null text still gives a string variant, not an empty one.
  EXPECT_EQ(COleVariant(static_cast<LPCTSTR>(nullptr)).vt, VT_BSTR);
  EXPECT_EQ(COleVariant(CString(L"x")).vt, VT_BSTR);
  // An int becomes VT_I4 here, the same as a long, whereas the dispatch helpers pass an int as
  // VT_INT.
  EXPECT_EQ(COleVariant(3).vt, VT_I4);
  EXPECT_EQ(COleVariant(3L).vt, VT_I4);
  EXPECT_EQ(COleVariant(static_cast<short>(3)).vt, VT_I2);
  // With VT_BOOL the short is read as a truth value, so 1 is stored as VARIANT_TRUE, which is -1.
  EXPECT_EQ(COleVariant(static_cast<short>(1), VT_BOOL).boolVal, VARIANT_TRUE);
  EXPECT_EQ(COleVariant(2.5).vt, VT_R8);
  EXPECT_EQ(COleVariant(2.5f).vt, VT_R4);
  EXPECT_EQ(COleVariant(static_cast<long>(DISP_E_PARAMNOTFOUND), VT_ERROR).scode, DISP_E_PARAMNOTFOUND);

  COleVariant v(L"12.5");
  // ChangeType converts in place and has no result to check: a failure arrives as a COleException.
  v.ChangeType(VT_R8);
  EXPECT_EQ(v.dblVal, 12.5);
  COleVariant bad(L"abc");
  try {
    bad.ChangeType(VT_R8);
    FAIL() << "no exception";
  } catch (COleException* e) {
    EXPECT_EQ(e->m_sc, DISP_E_TYPEMISMATCH);
    e->Delete();
  }
  // The failed conversion must have left the text in place, since it is copied here. The copy
  // needs a string of its own, as both destructors free theirs.
  COleVariant copy = bad;
  EXPECT_NE(copy.bstrVal, bad.bstrVal);
}

TEST(CFileException, CausesAndMessages) {
  EXPECT_EQ(CFileException::ErrnoToException(ENOENT), CFileException::fileNotFound);
  EXPECT_EQ(CFileException::ErrnoToException(EACCES), CFileException::accessDenied);
  EXPECT_EQ(CFileException::ErrnoToException(ENOSPC), CFileException::diskFull);
  // EXDEV stands for the error numbers without a cause of their own, which fall back to
  // genericException.
  EXPECT_EQ(CFileException::ErrnoToException(EXDEV), CFileException::genericException);
  try {
    AfxThrowFileException(CFileException::fileNotFound, ENOENT, L"/tmp/none.txt");
  } catch (CException* e) {
    wchar_t message[128];
    // The help context starts at 9, so the 0 below shows that it was written.
    UINT help = 9;
    EXPECT_TRUE(e->GetErrorMessage(message, 128, &help));
    EXPECT_STREQ(message, L"/tmp/none.txt was not found.");
    EXPECT_EQ(help, 0u);
    auto* file = dynamic_cast<CFileException*>(e);
    // The exception is caught through its base class, so the cast confirms its real type before
    // the system's error number is read.
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->m_lOsError, ENOENT);
    e->Delete();
  }
  // One on the stack is left alone by Delete.
  CException onStack(FALSE);
  onStack.Delete();
}

}  // namespace

// Office methods take many optional trailing arguments (Workbooks.Open 13,
// Document.SaveAs 16): a missing-argument value, one by reference and one
// left out all count as missing, through both clients.
TEST_F(OleDispatch, ManyOptionalArgumentsAreMissingWhenLeftOutOrPassedAsMissing) {
  RegisterTestServer();
  COleDispatchDriver app;
  ASSERT_TRUE(app.CreateDispatch(TEST_SERVER_PROGID));
  // Sixteen type bytes, one for each argument of the call below, which passes them all as pointers
  // to variants.
  static const BYTE k16[] = VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT
      VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT
      VTS_PVARIANT VTS_PVARIANT;
  COleVariant name(L"report.docx"), format(16L), missing(DISP_E_PARAMNOTFOUND, VT_ERROR), flag(short{1}, VT_BOOL);
  CString mask;
  // Present answers with a text of one character per parameter, '+' for given and '-' for missing.
  // Name and format give "++", the next twelve are missing, the flag in fifteenth place gives '+',
  // and the last is missing again.
  app.InvokeHelper(kDispPresent, DISPATCH_METHOD, VT_BSTR, &mask, k16, &name, &format, &missing, &missing,
                   &missing, &missing, &missing, &missing, &missing, &missing, &missing, &missing, &missing,
                   &missing, &flag, &missing);
  EXPECT_STREQ(mask, L"++------------+-");

  // The same server object is now called through the other client. The holder keeps its own
  // reference, so the driver's stays untouched.
  IDispatchPtr dispatch(app.m_lpDispatch);
  // Here the arguments are passed by value and the trailing ones may be left out. In the row with
  // 13, places 1, 3 and 13 are given, nine between them are marked as missing, and the three that
  // were never passed look the same as those.
  const struct {
    const char* name;
    std::function<_variant_t()> call;
    const wchar_t* mask;
  } cases[] = {
      {"only the first", [&] { return _com_dispatch_method(dispatch, kDispPresent, L"book.xlsx"); },
       L"+---------------"},
      {"13, as Workbooks.Open", [&] {
         return _com_dispatch_method(dispatch, kDispPresent, L"book.xlsx", vtMissing, true, vtMissing, vtMissing,
                                     vtMissing, vtMissing, vtMissing, vtMissing, vtMissing, vtMissing, vtMissing,
                                     1L);
       },
       L"+-+---------+---"},
      {"all 16 given", [&] {
         return _com_dispatch_method(dispatch, kDispPresent, 1L, 2L, 3L, 4L, 5L, 6L, 7L, 8L, 9L, 10L, 11L, 12L, 13L,
                                     14L, 15L, 16L);
       },
       L"++++++++++++++++"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const _bstr_t got(c.call());
    EXPECT_TRUE(got == c.mask) << static_cast<const wchar_t*>(got);
  }
  // The count range holds at both ends.
  const auto raised = [](const std::function<void()>& call) {
    try {
      call();
    } catch (const _com_error& e) {
      return e.Error();
    }
    return S_OK;
  };
  // The method accepts 1 to 16 arguments. None at all and the 17 below fall just outside, and both
  // give the same error.
  EXPECT_EQ(raised([&] { _com_dispatch_method(dispatch, kDispPresent); }), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(raised([&] {
              _com_dispatch_method(dispatch, kDispPresent, 1L, 2L, 3L, 4L, 5L, 6L, 7L, 8L, 9L, 10L, 11L, 12L, 13L,
                                   14L, 15L, 16L, 17L);
            }),
            DISP_E_BADPARAMCOUNT);
}
