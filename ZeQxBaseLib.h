// ZeQxBaseLib: the shared base library of the ZeQx family of CAD design
// programs. Including this header gives a host every exported class and
// function of the library.
#pragma once

#include "foundation/QXException.h"
#include "foundation/QXFormat.h"
#include "foundation/QXBaseLibServ.h"
#include "foundation/ZeQxAppInfo.h"
#include "database/QXDbSource.h"
