// What the Word writer's tests share: a registry of their own with the Word
// server registered in it (or not, for "Word is not installed"), the
// thread in COM, the call journal, message boxes counted instead of shown,
// and small files made for the tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/com/DispatchJournal.h"
#include "platform/win32/MessageBox.h"
#include "reports/word/KTWordCal.h"
#include "support/ServerRegistry.h"
#include "support/TestSupport.h"

namespace word_test {

using Entry = zeqx::DispatchJournalEntry;
using Entries = std::vector<Entry>;

// Every CKTWordCal enters COM on the thread and never leaves it (as the
// writer always has), so the thread may be in COM already: the fixture
// takes one more count of its own and gives it back.
class WordTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Registers the Word server in this test's registry.
  void InstallWord();
  // The journal of the calls that body makes.
  static Entries Record(const std::function<void()>& body);
  // A path in the test's scratch folder, as the writer takes it.
  std::wstring Path(const std::string& name) const;
  std::string File(const std::string& name) const { return m_temp.file(name); }

  // Runs a python3 script with the file's path as sys.argv[1]; its output,
  // and a failure of the test when the script fails.
  static std::string Python(const std::string& script, const std::string& path);

  zeqx_test::ServerRegistry m_servers;
  std::vector<std::wstring> m_boxes;  // texts of the message boxes shown
  zeqx_test::TempDir m_temp;

 private:
  zeqx::MessageBoxHandler m_oldHandler;
};

// The calls of one member, "Text" or "Selection.Text", in order.
std::vector<const Entry*> Calls(const Entries& entries, const wchar_t* member);
const Entry* FirstCall(const Entries& entries, const wchar_t* member);
// "VT_I4 1, VT_BOOL 0, ..." for the types read through and the values.
std::wstring Describe(const Entry& entry);

// Python (python-docx) that defines bookmark(paragraph, name, id, inner):
// a bookmark of that name over a new run inner (collapsed when empty) at
// the paragraph's end. Scripts that make test documents start with it.
extern const char kPythonBookmark[];

// Writes a PNG of width x height pixels at 96 dpi, or a 24-bit BMP.
void WritePng(const std::string& path, int width, int height);
void WriteBmp(const std::string& path, int width, int height);

}  // namespace word_test
