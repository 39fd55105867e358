// The example host: a product module that uses the library the way the
// CAD programs do, one subsystem after another, and prints what it gets.
#include <ZeQxBaseLib/ZeQxBaseLib.h>

#include <cstdio>
#include <filesystem>

#include "platform/win32/TextCodec.h"

namespace {

void Print(const wchar_t* label, const CString& text) {
  std::printf("%-24s %s\n", zeqx::WideToUtf8(label).c_str(), zeqx::WideToUtf8(text.GetString()).c_str());
}

void ShowFormatting() {
  std::printf("== numbers and text\n");
  Print(L"ftoa(2.675, 2)", QX::ftoa(2.675, 2));
  Print(L"ftoa(-0.5, 0)", QX::ftoa(-0.5, 0));
  Print(L"ftoaEx(3.10, 2)", QX::ftoaEx(3.10, 2));
  Print(L"itoa(-42)", QX::itoa(-42));
  Print(L"CreateFormatStr", QX::CreateFormatStr(L"%d-%s", 7, L"ab"));
}

void ShowException() {
  std::printf("== exception value\n");
  try {
    throw CQXException::CreateQXExpWithInfo(L"no table", L"QXDbSource", 7);
  } catch (CQXException e) {
    Print(L"caught", e.GetQuickExpReport());
  }
}

// A calculation's data file: written under the temporary folder, then read
// back by a node of its own.
void ShowDataTree() {
  std::printf("== data tree\n");
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error) / "zeqx-example";
  std::filesystem::create_directories(folder, error);
  const CString file(zeqx::Utf8ToWide((folder / "beam-calc.xml").string()));
  {
    CQXDataNode calc(file.GetString());
    const tagRECT frame = {0, 0, 6000, 3000};
    calc.SetAt(L"Project", CString(L"Beam B-12"));
    calc.SetAt(L"Span", 6.5);
    calc.SetAt(L"Bars", 4);
    calc.SetAt(L"Frame", frame);
    calc.WriteToFile(L"");
  }
  CQXDataNode calc(file.GetString());
  CString project;
  double span = 0;
  int bars = 0;
  tagRECT frame{};
  calc.GetAt(L"Project", project);
  calc.GetAt(L"Span", span);
  calc.GetAt(L"Bars", bars);
  calc.GetAt(L"Frame", frame, tagRECT{});
  Print(L"file", file);
  Print(L"Project", project);
  Print(L"Span", QX::ftoaEx(span, 3));
  Print(L"Bars", QX::itoa(bars));
  Print(L"Frame", QX::CreateFormatStr(L"%d,%d,%d,%d", frame.left, frame.top, frame.right, frame.bottom));
  Print(L"keys", QX::itoa(calc.GetKeyCount()));
}

}  // namespace

int main() {
  ShowFormatting();
  ShowException();
  ShowDataTree();
  return 0;
}
