// Apartments per thread, activation of a registered server library through
// the registry, and the registration tool.
#include <gtest/gtest.h>

#include <thread>

#include "platform/com/ComSupport.h"
#include "platform/win32/Registry.h"
#include "tests/platform/com/ServerFixture.h"
#include "tests/platform/com/server/TestServer.h"

namespace {

using zeqx_test::ShellQuote;

// The calls run in threads of their own, so the apartment of the thread that runs the tests is not
// touched. Both threads are joined before the test ends.
TEST(Apartment, CountsPerThreadAndRefusesTheOtherModel) {
  // Each thread starts outside COM and counts on its own.
  std::thread sta([] {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    // The thread is already in a single-threaded apartment, so the other model is refused. Since
    // the refusal adds nothing to the count, it must not be paired with a CoUninitialize.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);  // not counted
    // Three calls succeeded, S_OK once and S_FALSE twice, and S_FALSE counts as much as S_OK.
    // Three releases are therefore needed to bring the thread back outside COM.
    CoUninitialize();
    CoUninitialize();
    CoUninitialize();
    // Balanced: the thread is outside COM again and may choose anew.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
  });
  std::thread mta([] {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    EXPECT_EQ(CoInitialize(nullptr), RPC_E_CHANGED_MODE);
    CoUninitialize();
    CoUninitialize();
    CoUninitialize();  // one too many does nothing
    // S_OK and not S_FALSE shows that the count stands at zero. Had the extra release taken it
    // below zero, this first call would not start a new apartment cleanly.
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
  });
  sta.join();
  mta.join();
}

using Activation = ServerFixture;

TEST_F(Activation, UnregisteredClassIsReported) {
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID(TEST_SERVER_PROGID, &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromProgID(L"", &clsid), CO_E_CLASSSTRING);
  // The pointer starts as a non-null marker, so the check below proves that a failed activation
  // clears it.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(kTestServerClsid, nullptr, CLSCTX_ALL, IID_IDispatch, &object), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  IDispatchPtr app;
  // By name the failure is already in the ProgID lookup, hence CO_E_CLASSSTRING and not the
  // REGDB_E_CLASSNOTREG of the call by CLSID.
  EXPECT_EQ(app.CreateInstance(TEST_SERVER_PROGID), CO_E_CLASSSTRING);
  EXPECT_FALSE(app);
}

TEST_F(Activation, RegisteredServerIsLoadedAndCalled) {
  RegisterTestServer();
  // Per-user registration goes to HKCU's classes, with the absolute path.
  const std::string hkcu = m_servers.Hive("HKCU.reg");
  EXPECT_NE(hkcu.find("[HKEY_CURRENT_USER\\SOFTWARE\\Classes\\ZeQx.TestServer\\CLSID]"), std::string::npos) << hkcu;
  EXPECT_NE(hkcu.find("{5A1E0C01-3C5B-4E7A-9D51-0B7E2C1F4A01}\\InprocServer32]"), std::string::npos) << hkcu;
  EXPECT_NE(hkcu.find("libZeQxComTestServer.so"), std::string::npos) << hkcu;

  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID(TEST_SERVER_PROGID, &clsid), S_OK);
  EXPECT_EQ(clsid, kTestServerClsid);
  CLSID parsed;
  // The hex digits are in lower case here and in upper case in the hive, and must parse to the
  // same CLSID.
  EXPECT_EQ(CLSIDFromString(L"{5a1e0c01-3c5b-4e7a-9d51-0b7e2c1f4a01}", &parsed), S_OK);
  EXPECT_EQ(parsed, kTestServerClsid);

  // The Excel writer's way: IUnknown, OleRun, then the interface.
  IUnknown* unknown = nullptr;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  EXPECT_EQ(OleRun(unknown), S_OK);
  // The holder gets its own reference through QueryInterface. The one from CoCreateInstance still
  // belongs to this test and is given back on the next line, which leaves the holder as the sole
  // owner.
  _com_ptr_t<ITestApp> app(unknown);  // asks for ITestApp
  unknown->Release();
  ASSERT_TRUE(app);

  _com_dispatch_propput(app, kDispValue, 2.5);
  EXPECT_EQ(static_cast<double>(_com_dispatch_propget(app, kDispValue)), 2.5);
  EXPECT_EQ(static_cast<long>(_com_dispatch_propget(app, kDispLiveObjects)), 1);
  {
    // The result arrives in a temporary variant that ends with this statement. The child then
    // lives by the holder's reference alone and goes at the closing brace.
    _com_ptr_t<ITestChild> child = _com_dispatch_propget(app, kDispChild);
    ASSERT_TRUE(child);
    EXPECT_TRUE(_bstr_t(_com_dispatch_propget(child, kDispName)) == L"child");
    EXPECT_EQ(static_cast<long>(_com_dispatch_propget(app, kDispLiveObjects)), 2);
  }
  // The child went with its holder: nothing kept a reference.
  EXPECT_EQ(static_cast<long>(_com_dispatch_propget(app, kDispLiveObjects)), 1);

  // A second object comes from the library already loaded.
  _com_ptr_t<ITestApp> second;
  ASSERT_EQ(second.CreateInstance(TEST_SERVER_PROGID), S_OK);
  // The counter sees both objects, asked through the first one. Two copies of the library with
  // counters of their own would answer 1.
  EXPECT_EQ(static_cast<long>(_com_dispatch_propget(app, kDispLiveObjects)), 2);
}

TEST_F(Activation, MachineRegistrationAndUnregistration) {
  // Without an option the tool writes the machine hive, HKLM, while RegisterTestServer in the test
  // above wrote the user's.
  ASSERT_EQ(m_servers.Tool(ShellQuote(TestServer())), 0);
  EXPECT_NE(m_servers.Hive("HKLM.reg").find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\ZeQx.TestServer\\CLSID]"),
            std::string::npos);
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID(TEST_SERVER_PROGID, &clsid), S_OK);
  IDispatchPtr app;
  EXPECT_EQ(app.CreateInstance(clsid), S_OK);
  // The object is let go before its class is unregistered, and the empty holder is used again
  // below.
  app = nullptr;

  ASSERT_EQ(m_servers.Tool("--unregister " + ShellQuote(TestServer())), 0);
  // The search is for the bare name, so neither a ProgID key nor a library path may be left
  // behind.
  EXPECT_EQ(m_servers.Hive("HKLM.reg").find("TestServer"), std::string::npos) << m_servers.Hive("HKLM.reg");
  EXPECT_EQ(CLSIDFromProgID(TEST_SERVER_PROGID, &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(app.CreateInstance(kTestServerClsid), REGDB_E_CLASSNOTREG);
}

TEST_F(Activation, BrokenRegistrationsAndToolMisuse) {
  EXPECT_EQ(m_servers.Tool(""), 2);  // usage
  EXPECT_NE(m_servers.Tool(ShellQuote(m_servers.path() + "/missing.so")), 0);
  // A class whose library does not load.
  RegisterTestServer();
  HKEY key = nullptr;
  // This opens the per-user key that RegisterTestServer has just written. The ProgID and the CLSID
  // stay valid, so activation gets as far as loading the library.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER,
                          L"SOFTWARE\\Classes\\CLSID\\{5A1E0C01-3C5B-4E7A-9D51-0B7E2C1F4A01}\\InprocServer32", 0,
                          KEY_WRITE, &key),
            ERROR_SUCCESS);
  const std::u16string missing = u"/nonexistent/libNothing.so";
  // The null name addresses the key's default value. The size is in bytes and includes the
  // terminator: 26 characters plus one, times 2, is 54. The text is UTF-16 whatever the width of
  // wchar_t.
  ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(missing.c_str()),
                           static_cast<DWORD>((missing.size() + 1) * 2)),
            ERROR_SUCCESS);
  RegCloseKey(key);
  IDispatchPtr app;
  EXPECT_EQ(app.CreateInstance(kTestServerClsid), CO_E_DLLNOTFOUND);
  // Only in-process servers exist.
  EXPECT_EQ(app.CreateInstance(kTestServerClsid, nullptr, CLSCTX_LOCAL_SERVER), REGDB_E_CLASSNOTREG);
}

// This is a plain TEST without the server fixture, so nothing here enters an apartment. It relies
// on earlier tests having left this thread outside COM.
TEST(ActivationOutsideCom, NeedsAnApartment) {
  IDispatchPtr app;
  EXPECT_EQ(app.CreateInstance(kTestServerClsid), CO_E_NOTINITIALIZED);
}

}  // namespace
