// xlsx packages read by the Excel server: whatever a file holds, a workbook
// read from it is saved in a form that reads back to the same sheets with
// the same cells (as the text file shows them), and saving that again gives
// the same parts.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/base/ZipPackage.h"
#include "servers/excel/WorkbookFiles.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using zeqx::excel::Workbook;

// Every sheet's name and cells, as a text file of it gives them.
std::string Contents(const Workbook& book) {
  const std::string text = zeqx_fuzz::ScratchFile("sheet.txt");
  std::string out;
  for (size_t i = 0; i < book.SheetCount(); ++i) {
    zeqx::excel::SaveText(book.Sheet(i), text);
    out += book.Sheet(i).name() + "\n" + zeqx_fuzz::ReadBytes(text) + "\f";
  }
  return out;
}

// The parts of a package but its core properties, which carry the time of
// the save.
std::string Parts(const std::string& path) {
  zeqx::ZipPackage package;
  std::string error;
  FUZZ_CHECK(package.Read(path, &error), "a saved workbook is a zip package");
  std::string out;
  for (const auto& part : package.Parts())
    if (part.first != "docProps/core.xml") out += part.first + "\n" + part.second + "\f";
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in = zeqx_fuzz::ScratchFile("in.xlsx");
  const std::string first = zeqx_fuzz::ScratchFile("first.xlsx");
  const std::string second = zeqx_fuzz::ScratchFile("second.xlsx");
  zeqx_fuzz::WriteBytes(in, data, size);
  std::unique_ptr<Workbook> read;
  try {
    read = zeqx::excel::ReadXlsx(in);
  } catch (const zeqx::excel::ModelError&) {
    return 0;  // no workbook: refused with a reason, as it should be
  }
  std::unique_ptr<Workbook> again;
  try {
    zeqx::excel::SaveXlsx(*read, first);
    again = zeqx::excel::ReadXlsx(first);
    zeqx::excel::SaveXlsx(*again, second);
  } catch (const zeqx::excel::ModelError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    FUZZ_CHECK(false, "a workbook that was read is saved and read back");
  }
  FUZZ_CHECK(Contents(*again) == Contents(*read), "a saved workbook reads back with the same sheets and cells");
  FUZZ_CHECK(Parts(second) == Parts(first), "a workbook read back is saved again unchanged");
  return 0;
}
