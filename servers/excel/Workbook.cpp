// Worksheets of a workbook and the rules for their names.
#include "servers/excel/Workbook.h"

#include "platform/mfc/CString.h"
#include "platform/base/TextCodec.h"

namespace zeqx::excel {

// Keeps a workbook's list of sheets and decides which names they may bear. AddSheet, which the
// constructor also uses, and RenameSheet both pass a name through NameProblem first and throw its
// text as ModelError, so a refused name changes nothing. Names are compared without regard to case
// here, in the lookup and in the check for duplicates.
bool SameNameNoCase(const std::string& a, const std::string& b) {
  return CString(Utf8ToWide(a)).CompareNoCase(Utf8ToWide(b).c_str()) == 0;
}

Workbook::Workbook(std::string name, int sheetCount) : m_name(std::move(name)) {
  // A count of 0 leaves no sheet, and ActiveSheet needs one to be added first.
  for (int i = 1; i <= sheetCount; ++i) AddSheet("Sheet" + std::to_string(i));
}

void Workbook::SetSavedPath(std::string path) {
  m_path = std::move(path);
  // "/tmp/a.xlsx" gives the name "a.xlsx"; a path without a slash is the name itself.
  const size_t slash = m_path.rfind('/');
  m_name = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

void Workbook::SetUnsaved(std::string name) {
  m_name = std::move(name);
  m_path.clear();
}

Worksheet* Workbook::FindSheet(const std::string& name) const {
  for (const auto& sheet : m_sheets)
    if (SameNameNoCase(sheet->name(), name)) return sheet.get();
  return nullptr;
}

std::string Workbook::NameProblem(const std::string& name, const Worksheet* except) const {
  const std::wstring wide = Utf8ToWide(name);
  // Counted in wide characters, not UTF-8 bytes: 31 two-byte letters still fit.
  if (wide.empty() || wide.size() > 31) return "A worksheet name must have 1 to 31 characters";
  if (wide.find_first_of(L":\\/?*[]") != std::wstring::npos)
    return "A worksheet name cannot contain any of : \\ / ? * [ ]";
  if (wide.front() == L'\'' || wide.back() == L'\'') return "A worksheet name cannot begin or end with an apostrophe";
  if (SameNameNoCase(name, "History")) return "History is a name that Excel keeps for itself";
  const Worksheet* same = FindSheet(name);
  // A sheet may match itself, so "data" can be renamed "Data".
  if (same && same != except) return "That name is already taken by another worksheet: " + name;
  return {};
}

Worksheet& Workbook::AddSheet(std::string name) {
  const std::string problem = NameProblem(name, nullptr);
  if (!problem.empty()) throw ModelError(problem);
  // Held by pointer, so references to sheets stay valid when the vector grows.
  m_sheets.push_back(std::make_unique<Worksheet>(*this, std::move(name)));
  return *m_sheets.back();
}

size_t Workbook::IndexOf(const Worksheet& sheet) const {
  for (size_t i = 0; i < m_sheets.size(); ++i)
    if (m_sheets[i].get() == &sheet) return i;
  return 0;
}

void Workbook::RenameSheet(Worksheet& sheet, const std::string& name) {
  const std::string problem = NameProblem(name, &sheet);
  if (!problem.empty()) throw ModelError(problem);
  sheet.SetNameUnchecked(name);
}

}  // namespace zeqx::excel
