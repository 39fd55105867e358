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

void ShowSettings() {
  std::printf("== per-user settings\n");
  QX::SetQXKey(L"ExampleText", L"Axis layer");
  QX::SetQXKey(L"ExampleReal", 2.5);
  QX::SetQXKey(L"ExampleInt", -5);
  QX::SetQXKey(L"ExampleFlag", true);
  CString text;
  double real = 0;
  int integer = 0;
  bool flag = false;
  const bool read = QX::GetQXKey(L"ExampleText", text) && QX::GetQXKey(L"ExampleReal", real) &&
                    QX::GetQXKey(L"ExampleInt", integer) && QX::GetQXKey(L"ExampleFlag", flag);
  Print(L"read back", read ? L"yes" : L"no");
  Print(L"text", text);
  Print(L"real", QX::ftoaEx(real, 6));
  Print(L"int", QX::itoa(integer));
  Print(L"bool", flag ? L"True" : L"False");
}

// A beam's calculation data kept in the work folder: written by paths below
// "Calc", then read back from the file by the same paths.
void ShowDataPaths() {
  std::printf("== data tree by paths\n");
  CString work;
  if (!QX::GetUserWorkTempPath(work)) {
    Print(L"data file", L"(no work folder)");
    return;
  }
  const CString file = work + L"beam.xml";
  {
    CQXDataNode tree(file);
    tree.SetValue(L"Calc\\Beam\\name", L"B-1");
    tree.SetValue(L"Calc\\Beam\\span", 6000);
    tree.SetValue(L"Calc\\Beam\\load", 12.5);
    tree.SetValue(L"Calc\\Beam\\section", tagRECT{0, 0, 300, 600});
    tree.WriteToFile(L"");
  }
  CQXDataNode tree(file);
  CString name;
  int span = 0;
  double load = 0;
  tagRECT section = {};
  tree.GetValue(L"Calc\\Beam\\name", name);
  tree.GetValue(L"Calc\\Beam\\span", span);
  tree.GetValue(L"Calc\\Beam\\load", load);
  tree.GetValue(L"Calc\\Beam\\section", section);
  Print(L"data file", file);
  Print(L"Calc\\Beam\\name", name);
  Print(L"Calc\\Beam\\span", QX::itoa(span));
  Print(L"Calc\\Beam\\load", QX::ftoaEx(load, 3));
  Print(L"Calc\\Beam\\section",
        QX::CreateFormatStr(L"%d,%d,%d,%d", section.left, section.top, section.right, section.bottom));
}

}  // namespace

int main() {
  ShowProductInfo();
  ShowFormatting();
  ShowException();
  ShowSettings();
  ShowDataPaths();
  return 0;
}
