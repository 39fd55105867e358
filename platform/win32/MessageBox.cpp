// Message boxes: the installed handler, or one line on stderr.
#include "platform/win32/MessageBox.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/base/TextCodec.h"

namespace {

std::mutex g_handlerMutex;
zeqx::MessageBoxHandler g_handler;

// Newlines would split the box over lines that a log reader takes apart.
std::wstring OneLine(const wchar_t* text) {
  std::wstring line = text ? text : L"";
  for (wchar_t& c : line)
    if (c == L'\n' || c == L'\r') c = L' ';
  return line;
}

}  // namespace

namespace zeqx {

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(g_handlerMutex);
  g_handler.swap(handler);
  return handler;
}

int DefaultMessageBoxButton(UINT type) {
  static const int kButtons[][3] = {
      {IDOK, 0, 0},         {IDOK, IDCANCEL, 0},     {IDABORT, IDRETRY, IDIGNORE},       {IDYES, IDNO, IDCANCEL},
      {IDYES, IDNO, 0},     {IDRETRY, IDCANCEL, 0},  {IDCANCEL, IDTRYAGAIN, IDCONTINUE},
  };
  const UINT kind = type & MB_TYPEMASK;
  const int* buttons = kButtons[kind < sizeof kButtons / sizeof kButtons[0] ? kind : 0];
  const UINT index = (type & MB_DEFMASK) >> 8;
  return index < 3 && buttons[index] != 0 ? buttons[index] : buttons[0];
}

}  // namespace zeqx

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
  zeqx::MessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    handler = g_handler;
  }
  if (handler) return handler(text, caption, type);

  std::wstring line = caption && *caption ? OneLine(caption) + L": " : std::wstring();
  line += OneLine(text);
  line += L'\n';
  // One write, so that boxes from several threads do not interleave.
  std::fputs(zeqx::WideToUtf8(line).c_str(), stderr);
  std::fflush(stderr);
  return zeqx::DefaultMessageBoxButton(type);
}
