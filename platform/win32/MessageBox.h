// Message boxes for processes that have no user in front of them: a box is
// one line on stderr, "caption: text" (just the text without a caption),
// and is answered with its default button at once. A host with a user
// interface, or a test, installs its own handler instead.
#pragma once

#include <functional>

#include "platform/PlatformApi.h"
#include "platform/win32/WinTypes.h"

// Buttons
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_CANCELTRYCONTINUE 0x00000006u
// Icons
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
// Default button
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFBUTTON4 0x00000300u
// Modality
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u

#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONMASK 0x000000F0u
#define MB_DEFMASK 0x00000F00u

// Answers
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDTRYAGAIN 10
#define IDCONTINUE 11

extern "C" {
// Shows the box through the installed handler, or else on stderr; returns
// the button pressed (the default one on stderr).
ZEQX_PLATFORM_API int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
}

namespace zeqx {

// text and caption may be NULL.
using MessageBoxHandler = std::function<int(const wchar_t* text, const wchar_t* caption, UINT type)>;

// Installs handler for every later box (an empty one restores stderr) and
// returns the one it replaces.
ZEQX_PLATFORM_API MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The button that a box of this type answers by default: the one that
// MB_DEFBUTTONn names, or the first when the box has fewer buttons.
ZEQX_PLATFORM_API int DefaultMessageBoxButton(UINT type);

}  // namespace zeqx
