// ZeQxBaseLib: the shared base library of the ZeQx family of CAD design
// programs. Including this header gives a host every exported class and
// function of the library, and every type that their signatures name
// (CString, HKEY, CXTPPropExchangeXMLNode, Zelkor::CADORecordset, ...),
// with GetLastError for the failures that a void or 0 cannot tell.
#pragma once

#if __cplusplus < 201703L
#error "ZeQxBaseLib needs C++17 or later: compile with -std=c++17 (CMake: the target ZeQxBaseLib::ZeQxBaseLib asks for it)"
#endif

// Text: zeqx::WideToUtf8 turns the library's wide text into UTF-8 for
// printing (std::printf("%s\n", zeqx::WideToUtf8(text.GetString()).c_str())).
#include "platform/base/TextCodec.h"

// Environment and services
#include "foundation/QXBaseLibServ.h"
#include "foundation/QXException.h"
#include "foundation/QXFormat.h"
#include "foundation/QXKey.h"
#include "foundation/ZeQxAppInfo.h"

// XML data tree
#include "datatree/QXDataNode.h"

// Office report output
#include "reports/excel/ExcelCal.h"
#include "reports/word/KTWordCal.h"

// Database access
#include "database/QXDbSource.h"
#include "platform/zevfc/ADODatabase.h"  // Zelkor::CADORecordset, which ExecuteSQL fills
