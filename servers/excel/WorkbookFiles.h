// The files a workbook is saved as and read from. Every save replaces its
// target through the platform's safe save (a temporary file renamed into
// place), so a failed save leaves the old file as it was. Failures throw
// ModelError with a text that names the file and the problem.
#pragma once

#include <memory>
#include <string>

#include "servers/excel/Workbook.h"

namespace zeqx::excel {

// An xlsx package (libxlsxwriter), whatever the name ends in.
void SaveXlsx(const Workbook& book, const std::string& path);
// Reads an xlsx package: sheets, values (cached values of formulas),
// styles, merges, widths, heights and page setup. The workbook is named
// after the file.
std::unique_ptr<Workbook> ReadXlsx(const std::string& path);

// One HTML file, each sheet a table with its formats as styles.
void SaveHtml(const Workbook& book, const std::string& path);
// One sheet as a static web page; as MHTML (multipart/related) when the
// name ends in .mht or .mhtml.
void PublishSheet(const Worksheet& sheet, const std::string& path);
// The sheet as tab-separated UTF-8 text, each cell as displayed, LF ends.
void SaveText(const Worksheet& sheet, const std::string& path);

// Throws ModelError for what SaveFileSafely answered, unless 0.
void CheckSaved(int error, const std::string& path);

}  // namespace zeqx::excel
