// The Word writer tests' fixture and helpers.
#include "tests/reports/word/WordFixture.h"

#include "platform/base/TextCodec.h"
#include "platform/com/ComRuntime.h"

namespace word_test {

// The start and end marks are paired by id, so each bookmark in one document needs an id of its
// own. They are appended around the run, in the order start, run, end, which is what puts the run
// inside the bookmark. The text ends in a newline, so a script can be joined straight on to it.
const char kPythonBookmark[] = R"(
import sys, docx
from docx.oxml import OxmlElement
from docx.oxml.ns import qn
def bookmark(paragraph, name, id, inner):
    start = OxmlElement('w:bookmarkStart'); start.set(qn('w:id'), id); start.set(qn('w:name'), name)
    end = OxmlElement('w:bookmarkEnd'); end.set(qn('w:id'), id)
    paragraph._p.append(start)
    if inner: paragraph.add_run(inner)
    paragraph._p.append(end)
)";

// SUCCEEDED also lets S_FALSE through, the answer when the thread is already in COM; that call
// counts as well and is matched in TearDown.
void WordTest::SetUp() {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  // The handler holds this fixture by pointer, so it must be taken out again before the fixture
  // goes. It answers IDOK at once, so no test waits for a user.
  m_oldHandler = zeqx::SetMessageBoxHandler([this](const wchar_t* text, const wchar_t*, UINT) {
    m_boxes.push_back(text != nullptr ? text : L"");
    return IDOK;
  });
}

void WordTest::TearDown() {
  // Stopping here ends recording whatever way the test body was left, before the old handler
  // returns and the COM count is given back.
  zeqx::DispatchJournal::Instance().Stop();
  zeqx::SetMessageBoxHandler(m_oldHandler);
  CoUninitialize();
}

void WordTest::InstallWord() {
  // A failed ASSERT here leaves only InstallWord; the test runs on and fails at its Run.
  ASSERT_TRUE(m_servers.Register(zeqx_test::ServerRegistry::Library("libZeQxWordServer.so")));
}

// The catch takes everything because MFC exceptions are thrown as pointers and share no base with
// the standard ones. The journal is stopped and the exception goes on to the test.
Entries WordTest::Record(const std::function<void()>& body) {
  auto& journal = zeqx::DispatchJournal::Instance();
  journal.Start();
  try {
    body();
  } catch (...) {
    journal.Stop();
    throw;
  }
  journal.Stop();
  return journal.Entries();
}

std::wstring WordTest::Path(const std::string& name) const { return zeqx::Utf8ToWide(m_temp.file(name)); }

std::string WordTest::Python(const std::string& script, const std::string& path) {
  std::string output;
  // Standard error is joined to the output, so a Python traceback ends up in the failure message.
  const int status = zeqx_test::RunPython(script, zeqx_test::ShellQuote(path) + " 2>&1", &output);
  EXPECT_EQ(status, 0) << output;
  return output;
}

// A name with a dot is compared with object and member together, one without a dot with the member
// alone: "Text" finds the calls of both Range and Selection, "Range.Text" only the first. The
// pointers lead into entries, which must outlive them.
std::vector<const Entry*> Calls(const Entries& entries, const wchar_t* member) {
  std::vector<const Entry*> found;
  const std::wstring name(member);
  const bool qualified = name.find(L'.') != std::wstring::npos;
  for (const Entry& entry : entries) {
    if ((qualified ? entry.object + L"." + entry.member : entry.member) == name) found.push_back(&entry);
  }
  return found;
}

const Entry* FirstCall(const Entries& entries, const wchar_t* member) {
  const auto found = Calls(entries, member);
  return found.empty() ? nullptr : found.front();
}

std::wstring Describe(const Entry& entry) {
  std::wstring text;
  for (const auto& arg : entry.args) {
    if (!text.empty()) text += L", ";
    text += zeqx::VarTypeName(arg.type) + L" " + arg.value;
  }
  return text;
}

// The pHYs chunk gives 3780 pixels to the metre, and 3780 x 0.0254 is 96 dpi. Each row starts with
// a zero byte, the filter type "none".
void WritePng(const std::string& path, int width, int height) {
  const std::string script = R"(
import struct, sys, zlib
w, h = int(sys.argv[2]), int(sys.argv[3])
raw = b''.join(b'\x00' + bytes([200, 40, 40]) * w for _ in range(h))
def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
open(sys.argv[1], 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
    + chunk(b'pHYs', struct.pack('>IIB', 3780, 3780, 1)) + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
)";
  ASSERT_EQ(zeqx_test::RunPython(script, zeqx_test::ShellQuote(path) + " " + std::to_string(width) + " " +
                                             std::to_string(height)),
            0);
}

// Rows are padded to a multiple of four bytes: 30 pixels take 90 bytes and get 2 more. The pixels
// begin at 54, after 14 bytes of file header and 40 of info header.
void WriteBmp(const std::string& path, int width, int height) {
  const std::string script = R"(
import struct, sys
w, h = int(sys.argv[2]), int(sys.argv[3])
row = bytes([40, 160, 40]) * w + b'\x00' * ((4 - w * 3 % 4) % 4)
pixels = row * h
header = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(pixels), 3780, 3780, 0, 0)
open(sys.argv[1], 'wb').write(header + info + pixels)
)";
  ASSERT_EQ(zeqx_test::RunPython(script, zeqx_test::ShellQuote(path) + " " + std::to_string(width) + " " +
                                             std::to_string(height)),
            0);
}

}  // namespace word_test
