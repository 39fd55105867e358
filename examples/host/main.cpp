// The example host: a product module that uses the library the way the
// CAD programs do, one subsystem after another, and prints what it gets.
#include <ZeQxBaseLib/ZeQxBaseLib.h>

#include <cstdio>

#include "platform/win32/TextCodec.h"

namespace {

void Print(const wchar_t* label, const CString& text) {
  std::printf("%-24s %s\n", zeqx::WideToUtf8(label).c_str(), zeqx::WideToUtf8(text.GetString()).c_str());
}

void ShowProductInfo() {
  std::printf("== product information\n");
  CZeQxProductInfo& info = CQXBaseLibServ::GetInstance().GetQXProductInfo();
  Print(L"product name", info.ProductName());
  Print(L"product id", QX::itoa(info.ProductId()));
  Print(L"install folder", info.GetQxInsDir());
  const struct {
    const wchar_t* label;
    CString (CZeQxProductInfo::*folder)() const;
  } folders[] = {
      {L"BinR15", &CZeQxProductInfo::GetR15Path},  {L"BinR16", &CZeQxProductInfo::GetR16Path},
      {L"BinR17", &CZeQxProductInfo::GetR17Path},  {L"User", &CZeQxProductInfo::GetUserPath},
      {L"Dwg", &CZeQxProductInfo::GetDwgPath},     {L"Lsp", &CZeQxProductInfo::GetLispPath},
      {L"Font", &CZeQxProductInfo::GetFontPath},   {L"Database", &CZeQxProductInfo::GetDbPath},
      {L"Sys", &CZeQxProductInfo::GetSysPath},     {L"Sld", &CZeQxProductInfo::GetSldPath},
      {L"Resource", &CZeQxProductInfo::GetResPath}, {L"Help", &CZeQxProductInfo::GetHelpPath},
  };
  for (const auto& f : folders) Print(f.label, (info.*f.folder)());
  Print(L"software type", QX::itoa(info.GetSoftWareType()));
  Print(L"user data folder", info.GetUserDataFloder());
  CString work;
  Print(L"work folder", QX::GetUserWorkTempPath(work) ? work : CString(L"(no project root folder)"));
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

}  // namespace

int main() {
  ShowProductInfo();
  ShowFormatting();
  ShowException();
  return 0;
}
