// Inner steps of the data source, reachable by its tests.
#pragma once

#include "platform/mfc/CString.h"

namespace QX::detail {

// The default database of a program: its file name with the extension
// (from the last '.' after the last separator) replaced by ".mdb", or
// ".mdb" appended when it has none.
CString DefaultDatabasePath(const CString& programFile);

}  // namespace QX::detail
