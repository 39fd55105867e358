// xlsx packages read by the Excel server: whatever a file holds, a workbook
// read from it is saved in a form that reads back to the same sheets with
// the same cells (as the text file shows them), and saving that again gives
// the same parts. An input that is no zip is taken for the only worksheet
// and packed with the least a workbook needs, so that mutations reach the
// XML (a zip's checksums would refuse nearly every mutated part).
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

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
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.substr(0, 4) == "PK\x03\x04") {
    zeqx_fuzz::WriteBytes(in, data, size);
  } else {
    const std::string rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    zeqx::ZipPackage package;
    package.Set("[Content_Types].xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                "content-types\"><Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
                "relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/><Override PartName="
                "\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet."
                "main+xml\"/></Types>");
    package.Set("_rels/.rels", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas."
                               "openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
                                   rels + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    package.Set("xl/workbook.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas."
                                   "openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" +
                                       rels + "\"><sheets><sheet name=\"S1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    package.Set("xl/_rels/workbook.xml.rels", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://"
                                              "schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
                                              "Id=\"rId1\" Type=\"" +
                                                  rels + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    package.Set("xl/worksheets/sheet1.xml", std::string(bytes));
    std::string failed;
    FUZZ_CHECK(package.Save(in, &failed) == 0, "the input is packed");
  }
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
