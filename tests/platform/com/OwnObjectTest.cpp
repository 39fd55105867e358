// A server getting its own objects back as arguments, refusing everything
// else, and the journal's object labels and returned values, through the
// test server loaded by activation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/DispatchJournal.h"
#include "platform/com/DispatchObject.h"
#include "tests/platform/com/ServerFixture.h"
#include "tests/platform/com/server/TestServer.h"

// Interfaces name their IIDs at namespace scope.
struct ILocal : IDispatch {};
DECLARE_INTERFACE_ID(ILocal, 0x7C0FFEE3, 0x0001, 0x0002, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A);

namespace {

// An IDispatch of some other implementation: it must never be cast.
class Foreign final : public zeqx::ComObject<IDispatch> {
 public:
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
};

// A DispatchObject of this program: the private interface answers, but it
// is no class of the server's.
class Local final : public zeqx::DispatchObject {
 public:
  Local() : DispatchObject(Table(), UUIDOF(ILocal)) {}
  static const zeqx::DispatchTable& Table() {
    static const zeqx::DispatchTable table(L"Local", {});
    return table;
  }
};

class OwnObjects : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    RegisterTestServer();
    m_app.CreateInstance(TEST_SERVER_PROGID);
    ASSERT_TRUE(m_app);
  }
  // Invokes Adopt with the given arguments (natural order); its HRESULT.
  HRESULT Adopt(std::vector<_variant_t> args, _variant_t* result, UINT* argError) {
    std::reverse(args.begin(), args.end());
    DISPPARAMS params = {args.empty() ? nullptr : &args[0], nullptr, static_cast<UINT>(args.size()), 0};
    return m_app->Invoke(kDispAdopt, IID_NULL, 0, DISPATCH_METHOD, &params, result, nullptr, argError);
  }
  IDispatchPtr m_app;
};

TEST_F(OwnObjects, AServerGetsItsOwnObjectBack) {
  const IDispatchPtr child = _com_dispatch_propget(m_app, kDispChild);
  const long serial = _com_dispatch_propget(child, kDispSerial);
  EXPECT_EQ(static_cast<long>(_com_dispatch_method(m_app, kDispAdopt, static_cast<IDispatch*>(child))), serial);
  // By reference too, as a VARIANT* argument goes.
  _variant_t held(static_cast<IDispatch*>(child));
  EXPECT_EQ(static_cast<long>(_com_dispatch_method(m_app, kDispAdopt, &held)), serial);
  // A child still has exactly the references it had.
  EXPECT_EQ(static_cast<long>(_com_dispatch_propget(m_app, kDispLiveObjects)), 2);
}

TEST_F(OwnObjects, EverythingElseIsRefusedAndNamed) {
  const IDispatchPtr foreign(new Foreign(), false);
  const IDispatchPtr local(new Local(), false);
  const struct {
    const char* name;
    _variant_t arg;
    HRESULT hr;
  } cases[] = {
      {"a foreign IDispatch", static_cast<IDispatch*>(foreign), DISP_E_TYPEMISMATCH},
      {"another program's DispatchObject", static_cast<IDispatch*>(local), DISP_E_TYPEMISMATCH},
      {"the server's object of another class", static_cast<IDispatch*>(m_app), DISP_E_TYPEMISMATCH},
      {"a null object", static_cast<IDispatch*>(nullptr), DISP_E_TYPEMISMATCH},
      {"a number", 3L, DISP_E_TYPEMISMATCH},
      {"the missing-argument value", vtMissing, DISP_E_PARAMNOTFOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    _variant_t result;
    UINT argError = 99;
    EXPECT_EQ(Adopt({c.arg}, &result, &argError), c.hr);
    EXPECT_EQ(argError, 0u);
    EXPECT_EQ(result.vt, VT_EMPTY);
  }
  _variant_t result;
  EXPECT_EQ(Adopt({}, &result, nullptr), DISP_E_PARAMNOTFOUND);  // left out altogether
}

TEST_F(OwnObjects, JournalCarriesLabelsAndReturnedValues) {
  zeqx::DispatchJournal& journal = zeqx::DispatchJournal::Instance();
  journal.Start();
  const IDispatchPtr child = _com_dispatch_propget(m_app, kDispChild);
  const long serial = _com_dispatch_propget(child, kDispSerial);
  _com_dispatch_propput(m_app, kDispValue, 2.5);
  _com_dispatch_method(m_app, kDispAdd, 1L, 2L);
  EXPECT_THROW(_com_dispatch_method(m_app, kDispFail), _com_error);
  journal.Stop();
  const auto entries = journal.Entries();
  ASSERT_EQ(entries.size(), 5u);

  const struct {
    const wchar_t* label;
    const wchar_t* member;
    VARTYPE returned;
    const wchar_t* value;
  } expected[] = {
      {L"TestApp", L"Child", VT_DISPATCH, L"(object)"},
      {nullptr, L"Serial", VT_I4, nullptr},  // the child's label and serial: checked below
      {L"TestApp", L"Value", VT_EMPTY, L""},  // a put returns nothing
      {L"TestApp", L"Add", VT_R8, L"3"},
      {L"TestApp", L"Fail", VT_EMPTY, L""},
  };
  for (size_t k = 0; k < entries.size(); ++k) {
    SCOPED_TRACE(k);
    if (expected[k].label != nullptr) {
      EXPECT_EQ(entries[k].label, expected[k].label);
    }
    EXPECT_EQ(entries[k].member, expected[k].member);
    EXPECT_EQ(entries[k].returned.passed, expected[k].returned);
    EXPECT_EQ(entries[k].returned.type, expected[k].returned);
    if (expected[k].value != nullptr) {
      EXPECT_EQ(entries[k].returned.value, expected[k].value);
    }
  }
  EXPECT_EQ(entries[1].object, L"TestChild");
  EXPECT_EQ(entries[1].label, L"TestChild " + std::to_wstring(serial));
  EXPECT_EQ(entries[1].returned.value, std::to_wstring(serial));
  EXPECT_EQ(entries[4].result, DISP_E_EXCEPTION);
}

}  // namespace
