// MFC's message box: MessageBoxW with the program's name as its caption,
// as an MFC application's title is by default.
#pragma once

#include "platform/PlatformApi.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/WinTypes.h"

// The button pressed. helpContext is accepted and unused: there is no help.
ZEQX_PLATFORM_API int AfxMessageBox(const wchar_t* text, UINT type = MB_OK, UINT helpContext = 0);
