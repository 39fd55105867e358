// What the tests know of the test server library: its class, ProgID and
// the interfaces and DISPIDs of its two objects.
#pragma once

#include "platform/com/OleAuto.h"

// {5A1E0C01-3C5B-4E7A-9D51-0B7E2C1F4A01}
inline constexpr CLSID kTestServerClsid = {0x5A1E0C01, 0x3C5B, 0x4E7A, {0x9D, 0x51, 0x0B, 0x7E, 0x2C, 0x1F, 0x4A, 0x01}};
#define TEST_SERVER_PROGID L"ZeQx.TestServer"

// The application object.
struct ITestApp : IDispatch {};
DECLARE_INTERFACE_ID(ITestApp, 0x5A1E0C02, 0x3C5B, 0x4E7A, 0x9D, 0x51, 0x0B, 0x7E, 0x2C, 0x1F, 0x4A, 0x02);
// The object that ITestApp.Child gives.
struct ITestChild : IDispatch {};
DECLARE_INTERFACE_ID(ITestChild, 0x5A1E0C03, 0x3C5B, 0x4E7A, 0x9D, 0x51, 0x0B, 0x7E, 0x2C, 0x1F, 0x4A, 0x03);

enum TestDispid : DISPID {
  kDispValue = 0x1,        // get, put: a number (VT_R8)
  kDispName = 0x2,         // get, put: a text
  kDispAdd = 0x3,          // method (a, b[, c]): the sum as VT_R8
  kDispFail = 0x4,         // method: fails with a description
  kDispChild = 0x5,        // get: a new ITestChild (VT_DISPATCH)
  kDispLiveObjects = 0x6,  // get: objects of the server alive (VT_I4)
  kDispEcho = 0x7,         // method (any 0 to 20 arguments): the first one back
  kDispAdopt = 0x8,        // method (child): the serial of a TestChild the server handed out (VT_I4)
  kDispSerial = 0x9,       // TestChild get: its serial, 1 for the first child made (VT_I4)
  kDispPresent = 0xA,      // method (1 to 16 optional arguments, as Word's SaveAs): for each of the
                           // 16 positions "+" when given, "-" when missing or left out (VT_BSTR)
};
// A TestChild's journal label is "TestChild <serial>"; the application's is
// the interface's name, "TestApp".
