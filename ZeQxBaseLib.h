// ZeQxBaseLib: the shared base library of the ZeQx family of CAD design
// programs. Including this header gives a host every exported class and
// function of the library.
#pragma once

// Environment and services
#include "foundation/QXBaseLibServ.h"
#include "foundation/QXException.h"
#include "foundation/QXFormat.h"
#include "foundation/QXKey.h"
#include "foundation/ZeQxAppInfo.h"

// XML data tree
#include "datatree/QXDataNode.h"

// Word reports
#include "reports/word/KTWordCal.h"

// Database access
#include "database/QXDbSource.h"
