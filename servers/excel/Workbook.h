// A workbook of the model: its worksheets (names unique without regard to
// case), the styles they share, the active sheet, and where it was last
// saved. Files are read and written by the functions of WorkbookFiles.h.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "servers/excel/Style.h"
#include "servers/excel/Worksheet.h"

namespace zeqx::excel {

// A refusal that Excel reports as a run-time error of the object model; the
// text names the problem.
class ModelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Workbook {
 public:
  // A workbook of sheetCount sheets named Sheet1, Sheet2, ...
  Workbook(std::string name, int sheetCount);
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  const std::string& name() const { return m_name; }
  // The path of the file it was read from or last saved as a workbook; empty before.
  const std::string& path() const { return m_path; }
  void SetSavedPath(std::string path);
  // A new workbook made from a template: named name, saved nowhere yet.
  void SetUnsaved(std::string name);

  size_t SheetCount() const { return m_sheets.size(); }
  Worksheet& Sheet(size_t index) const { return *m_sheets[index]; }  // 0-based
  Worksheet* FindSheet(const std::string& name) const;                // case ignored
  Worksheet& AddSheet(std::string name);  // at the end; name checked
  size_t IndexOf(const Worksheet& sheet) const;
  // Renames, or throws ModelError naming the fault and keeps the old name.
  void RenameSheet(Worksheet& sheet, const std::string& name);
  // Empty when the name is a valid new worksheet name, else why not.
  std::string NameProblem(const std::string& name, const Worksheet* except) const;

  Worksheet& ActiveSheet() const { return *m_sheets[m_active]; }
  void Activate(const Worksheet& sheet) { m_active = IndexOf(sheet); }

  StyleTable& styles() const { return m_styles; }

 private:
  std::string m_name;
  std::string m_path;
  std::vector<std::unique_ptr<Worksheet>> m_sheets;
  size_t m_active = 0;
  mutable StyleTable m_styles;  // the resolution cache fills on reads
};

// Whether two UTF-8 names are equal without regard to case (full Unicode
// case mapping).
bool SameNameNoCase(const std::string& a, const std::string& b);

}  // namespace zeqx::excel
