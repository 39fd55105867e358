// XML data files: whatever a file holds, the tree read from it is written in
// a form that reads back to the same tree (the second write gives the same
// bytes as the first), and a key written by a path from the input reads
// back through that path.
#include <string>
#include <string_view>

#include "datatree/QXDataNode.h"
#include "platform/base/TextCodec.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input's first line is a key path, the rest the file.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t line = bytes.find('\n');
  const std::wstring path = zeqx::Utf8ToWide(bytes.substr(0, line == std::string_view::npos ? 0 : line));
  const std::string_view file = line == std::string_view::npos ? bytes : bytes.substr(line + 1);

  const std::string in = zeqx_fuzz::ScratchFile("in.xml");
  const std::string first = zeqx_fuzz::ScratchFile("first.xml");
  const std::string second = zeqx_fuzz::ScratchFile("second.xml");
  zeqx_fuzz::WriteBytes(in, reinterpret_cast<const uint8_t*>(file.data()), file.size());
  std::remove((in + ".bak").c_str());
  {
    CQXDataNode tree(zeqx::Utf8ToWide(in).c_str());
    tree.WriteToFile(zeqx::Utf8ToWide(first).c_str());
  }
  {
    CQXDataNode tree(zeqx::Utf8ToWide(first).c_str());
    tree.WriteToFile(zeqx::Utf8ToWide(second).c_str());
    FUZZ_CHECK(zeqx_fuzz::ReadBytes(first) == zeqx_fuzz::ReadBytes(second), "a written tree is written again unchanged");
    if (path.find(L'\0') == std::wstring::npos && tree.SetValue(path.c_str(), L"fuzz value")) {
      CString read;
      FUZZ_CHECK(tree.GetValue(path.c_str(), read) && read == L"fuzz value", "a key written by path reads back");
    }
  }
  return 0;
}
