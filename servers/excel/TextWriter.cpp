// A sheet as tab-separated UTF-8 text: its used range, each cell as it is
// displayed, LF line ends. A field holding a tab, a line end or a quote is
// quoted, its quotes doubled, as Excel writes it.
#include "platform/base/SafeSave.h"
#include "servers/excel/CellText.h"
#include "servers/excel/WorkbookFiles.h"

namespace zeqx::excel {

void SaveText(const Worksheet& sheet, const std::string& path) {
  const Rect area = sheet.UsedRange();
  std::string text;
  for (uint32_t r = area.r1; r <= area.r2; ++r) {
    for (uint32_t c = area.c1; c <= area.c2; ++c) {
      if (c > area.c1) text += '\t';
      const std::string field = DisplayText(sheet.Find(r, c), sheet.Resolved(r, c).numberFormat);
      if (field.find_first_of("\t\r\n\"") == std::string::npos) {
        text += field;
        continue;
      }
      text += '"';
      for (char ch : field) text += ch == '"' ? std::string("\"\"") : std::string(1, ch);
      text += '"';
    }
    text += '\n';
  }
  CheckSaved(WriteFileSafely(path, text), path);
}

}  // namespace zeqx::excel
