// docx packages read by the Word server: whatever a file holds, a document
// read from it is written in a form that reads back to the same text,
// bookmarks and tables, and writing that again gives the same parts. An
// input that is no zip is taken for word/document.xml and packed with the
// least a package needs, so that mutations reach the XML (a zip's checksums
// would refuse nearly every mutated part).
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "platform/base/TextCodec.h"
#include "platform/base/ZipPackage.h"
#include "servers/word/Docx.h"
#include "servers/word/TextExport.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using zeqx::word::Document;

// The story as text, the bookmarks' names and the number of tables.
std::wstring Contents(const Document& document) {
  std::wstring out = zeqx::word::StoryText(document, L"\n") + L"\f";
  for (const std::wstring& name : document.BookmarkNames()) out += name + L"\n";
  return out + L"\f" + std::to_wstring(document.Tables().size());
}

// The parts of a package by name but its relationships: the order of the
// parts, and the order and declaration of relationships, may change from
// one write to the next with the same meaning.
std::map<std::string, std::string> Parts(const std::string& path) {
  zeqx::ZipPackage package;
  std::string error;
  FUZZ_CHECK(package.Read(path, &error), "a written document is a zip package");
  std::map<std::string, std::string> parts;
  for (const auto& [name, bytes] : package.Parts())
    if (name.size() < 5 || name.compare(name.size() - 5, 5, ".rels") != 0) parts[name] = bytes;
  return parts;
}

void Write(const Document& document, const std::string& path) {
  std::wstring error;
  if (zeqx::word::WriteDocx(document, path, false, &error) == 0) return;
  std::fprintf(stderr, "%s\n", zeqx::WideToUtf8(error).c_str());
  FUZZ_CHECK(false, "a document that was read is written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in = zeqx_fuzz::ScratchFile("in.docx");
  const std::string first = zeqx_fuzz::ScratchFile("first.docx");
  const std::string second = zeqx_fuzz::ScratchFile("second.docx");
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.substr(0, 4) == "PK\x03\x04") {
    zeqx_fuzz::WriteBytes(in, data, size);
  } else {
    zeqx::ZipPackage package;
    package.Set("[Content_Types].xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                "content-types\"><Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
                "relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/><Override PartName="
                "\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml."
                "document.main+xml\"/></Types>");
    package.Set("_rels/.rels",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/"
                "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
                "officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    package.Set("word/document.xml", std::string(bytes));
    std::string failed;
    FUZZ_CHECK(package.Save(in, &failed) == 0, "the input is packed");
  }
  std::wstring error;
  Document read;
  if (!zeqx::word::ReadDocx(in, read, &error)) return 0;  // refused with a reason, as it should be
  Write(read, first);
  Document again;
  FUZZ_CHECK(zeqx::word::ReadDocx(first, again, &error), "a written document reads back");
  FUZZ_CHECK(Contents(again) == Contents(read), "a written document reads back with the same text, bookmarks and tables");
  Write(again, second);
  FUZZ_CHECK(Parts(second) == Parts(first), "a document read back is written again unchanged");
  return 0;
}
