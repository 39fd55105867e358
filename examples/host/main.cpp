// The example host: a product module that uses the library the way the
// CAD programs do, one subsystem after another, and prints what it gets.
#include <ZeQxBaseLib/ZeQxBaseLib.h>

#include "Example.h"

#include <cstdio>
#include <filesystem>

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

// A calculation's data file: written into the user's work folder (the
// temporary folder when the product has no project root), its own keys by
// name and the beam's below it by paths, then read back by a node of its own.
void ShowDataTree() {
  std::printf("== data tree\n");
  const CString file(zeqx::Utf8ToWide((ExampleFolder() / "beam-calc.xml").string()));
  {
    CQXDataNode calc(file.GetString());
    const tagRECT frame = {0, 0, 6000, 3000};
    calc.SetAt(L"Project", CString(L"Beam B-12"));
    calc.SetAt(L"Span", 6.5);
    calc.SetAt(L"Bars", 4);
    calc.SetAt(L"Frame", frame);
    calc.SetValue(L"Beam\\Section\\Width", 300);
    calc.SetValue(L"Beam\\Section\\Height", 600);
    calc.SetValue(L"Beam\\Load\\Dead", 12.5);
    calc.SetValue(L"Beam\\Load\\Case", L"1.3D+1.5L");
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
  int width = 0, height = 0;
  double dead = 0;
  CString loadCase;
  calc.GetValue(L"Beam\\Section\\Width", width);
  calc.GetValue(L"Beam\\Section\\Height", height);
  calc.GetValue(L"Beam\\Load\\Dead", dead);
  calc.GetValue(L"Beam\\Load\\Case", loadCase);
  Print(L"Beam\\Section", QX::CreateFormatStr(L"%d x %d", width, height));
  Print(L"Beam\\Load\\Dead", QX::ftoaEx(dead, 3));
  Print(L"Beam\\Load\\Case", loadCase);
}

// Stores a few beam results in the database beside this program and reads
// them back through a recordset.
void ShowDatabase() {
  std::printf("== database\n");
  CQxDataSource source;
  if (!source.Open(NULL, CQxDataSource::QXDB_ACCESS)) {
    std::printf("the default database did not open (is the ADO server registered?)\n");
    return;
  }
  source.ExecuteSQL(L"DROP TABLE IF EXISTS beam");
  source.ExecuteSQL(L"CREATE TABLE beam(name TEXT, span REAL, load REAL, moment REAL, ok YESNO)");
  const struct {
    const wchar_t* name;
    double span, load;
  } beams[] = {{L"B1", 6.0, 12.5}, {L"B2", 7.2, 10.0}, {L"B3", 4.5, 22.0}};
  for (const auto& b : beams) {
    const double moment = b.load * b.span * b.span / 8;  // simply supported, uniform load
    source.ExecuteSQL(QX::CreateFormatStr(L"INSERT INTO beam VALUES('%s', %f, %f, %f, %d)", b.name, b.span, b.load,
                                          moment, moment < 60 ? 1 : 0));
  }
  Zelkor::CADORecordset rows;
  if (!source.ExecuteSQL(L"SELECT name, moment, ok FROM beam ORDER BY moment DESC", rows)) return;
  Print(L"rows", QX::itoa(static_cast<int>(rows.GetRecordCount())));
  for (; !rows.IsEOF(); rows.MoveNext()) {
    CString name;
    double moment = 0;
    bool ok = false;
    rows.GetFieldValue(L"name", name);
    rows.GetFieldValue(L"moment", moment);
    rows.GetFieldValue(L"ok", ok);
    Print(name, QX::ftoa(moment, 2) + (ok ? L" kN·m  ok" : L" kN·m  too high"));
  }
}

// A database call that fails answers 0, and the reason is beside it: one
// line on stderr and the thread's last error. The host tells the user and
// carries on, here by running the statement again spelt right.
void ShowRecoveringFromAFailedCall() {
  std::printf("== recovering from a failed database call\n");
  CQxDataSource source;
  Zelkor::CADORecordset rows;
  std::fflush(stdout);  // keep this output in order with the library's line on stderr
  if (!source.Open(NULL, CQxDataSource::QXDB_ACCESS)) {
    std::printf("the database did not open (last error 0x%08X); see the line above\n", GetLastError());
    return;
  }
  const wchar_t* query = L"SELEC count(*) FROM beam";
  if (!source.ExecuteSQL(query, rows)) {
    std::fflush(stderr);
    std::printf("the query failed (last error 0x%08X), the reason is on the line above; running it spelt right\n",
                GetLastError());
    query = L"SELECT count(*) FROM beam";
  }
  int count = 0;
  if (source.ExecuteSQL(query, rows) && rows.GetFieldValue(0, count))
    std::printf("recovered: %d beams in the database\n", count);
}

}  // namespace

std::filesystem::path ExampleFolder() {
  std::error_code error;
  CString work;
  const std::filesystem::path folder = QX::GetUserWorkTempPath(work)
                                           ? std::filesystem::path(zeqx::WideToUtf8(work.GetString()))
                                           : std::filesystem::temp_directory_path(error) / "zeqx-example";
  std::filesystem::create_directories(folder, error);
  return folder;
}

int main() {
  ShowProductInfo();
  ShowFormatting();
  ShowException();
  ShowSettings();
  ShowDataTree();
  ShowDatabase();
  ShowExcelReport();
  ShowWordReport();
  ShowRecoveringFromAFailedCall();  // last, so its lines end the output
  return 0;
}
