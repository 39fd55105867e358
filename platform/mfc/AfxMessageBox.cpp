// AfxMessageBox through the message-box layer.
#include "platform/mfc/AfxMessageBox.h"

#include <string>

#include "platform/base/FileSystem.h"
#include "platform/win32/Module.h"

namespace {

// The running program's file name without folder and extension.
std::wstring ProgramName() {
  wchar_t path[MAX_PATH * 4];
  if (GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]) == 0) return std::wstring();
  std::wstring name(path);
  name.erase(0, name.find_last_of(PATH_SEPARATOR) + 1);
  const size_t dot = name.find_last_of(L'.');
  if (dot != std::wstring::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace

int AfxMessageBox(const wchar_t* text, UINT type, UINT) {
  static const std::wstring caption = ProgramName();
  return MessageBoxW(nullptr, text, caption.c_str(), type);
}
