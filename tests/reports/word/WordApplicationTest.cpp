// CKTWordCal's application and documents: starting Word (installed, not
// installed, failing its first calls), documents created, opened, found
// and saved, the page, closing, and the answers without a document; what
// reaches Word is read from the call journal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/mfc/Exceptions.h"
#include "platform/base/TextCodec.h"
#include "tests/reports/word/WordFixture.h"

namespace word_test {
namespace {

using WordApplication = WordTest;

// InstallWord is not called here, so this test's registry holds no Word server and Run has nothing
// to start. The later calls then work on a writer without an application, and each must answer
// before it dispatches anything. Close is the exception among the answers: it gives 1 even with
// nothing to close.
TEST_F(WordApplication, WithoutWordNothingStartsAndNothingIsShown) {
  CKTWordCal word;
  const Entries calls = Record([&] {
    EXPECT_EQ(word.Run(1), 0);
    EXPECT_EQ(word.CreateDocument(L""), 0);
    EXPECT_EQ(word.OpenDocument(Path("a.docx").c_str()), 0);
    EXPECT_EQ(word.GetVisible(), 0);
    EXPECT_EQ(word.SetVisible(1), 0);
    EXPECT_EQ(word.IsDocumentOpen(L""), 0);
    EXPECT_EQ(word.WriteText(L"%d", 5), 0);
    EXPECT_EQ(word.InsertIndexes(), 0);
    EXPECT_EQ(word.InsertPictuer(Path("p.png").c_str()), 0);
    EXPECT_EQ(word.ImportDocFile(Path("a.docx").c_str()), 0);
    word.Test();
    EXPECT_EQ(word.Close(1), 1);
  });
  EXPECT_TRUE(calls.empty()) << "a call reached an object";
  EXPECT_TRUE(m_boxes.empty());
}

// Run on a writer that is already started takes a second Word and lets go of the first without
// telling it to quit. A copy made beforehand keeps the first one reachable, so both can be looked
// at side by side.
TEST_F(WordApplication, RunStartsAVisibleWordAndRunAgainStartsAnother) {
  InstallWord();
  CKTWordCal word;
  // An ASSERT inside the lambda leaves only the lambda, not the test, so the size is asserted
  // again outside before the entries are indexed.
  Entries calls = Record([&] { ASSERT_EQ(word.Run(1), 1); });
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].member, L"Documents");
  // The argument 1 of Run reaches Word as VARIANT_TRUE, which is -1; Run(0) further down sends 0.
  EXPECT_EQ(Describe(calls[1]), L"VT_BOOL -1") << "Visible";
  EXPECT_EQ(calls[2].member, L"WindowState");
  EXPECT_EQ(Describe(calls[2]), L"VT_I4 3");
  EXPECT_EQ(word.GetVisible(), 1);
  ASSERT_EQ(word.CreateDocument(L""), 1);

  // The first Word stays with its document; the copy still reaches it.
  CKTWordCal first(word);
  calls = Record([&] { ASSERT_EQ(word.Run(0), 1); });
  EXPECT_EQ(FirstCall(calls, L"Quit"), nullptr);
  // at() throws when Run recorded fewer than two calls; here the size is not asserted first as it
  // was for the first Run.
  EXPECT_EQ(Describe(calls.at(1)), L"VT_BOOL 0");
  EXPECT_EQ(word.GetVisible(), 0);
  EXPECT_EQ(word.IsDocumentOpen(L"Document1"), 0) << "the new Word has no document";
  // The copy answers for the first Word: still visible from Run(1) and still holding Document1,
  // although the writer it was copied from now shows 0 and no document.
  EXPECT_EQ(first.GetVisible(), 1);
  EXPECT_EQ(first.IsDocumentOpen(L"Document1"), 1);
  // Two Words are running by now, one behind each writer, so each writer has to close its own.
  EXPECT_EQ(first.Close(1), 1);
  EXPECT_EQ(word.Close(1), 1);
  EXPECT_TRUE(m_boxes.empty());
}

TEST_F(WordApplication, AFailingFirstCallShowsTheMessageBox) {
  // "Word.Application" names the COM tests' server, whose member 0x6 (the
  // application's Documents) answers a number, not an object.
  ASSERT_TRUE(m_servers.Register(zeqx_test::ServerRegistry::Library("libZeQxComTestServer.so")));
  // The hive is read after Register and written back whole with the new key appended, so the
  // entries Register made stay in it. Writing only the new key would leave the class id without a
  // server behind it.
  std::string hive = m_servers.Hive("HKCU.reg");
  hive += "\n[HKEY_CURRENT_USER\\SOFTWARE\\Classes\\Word.Application\\CLSID]\n"
          "@=\"{5A1E0C01-3C5B-4E7A-9D51-0B7E2C1F4A01}\"\n";
  zeqx_test::WriteFile(m_servers.path() + "/HKCU.reg", hive);
  CKTWordCal word;
  // The server starts, so this is not the case of a missing Word: Run fails at the first call on
  // the application, reports it in one message box and answers 0.
  EXPECT_EQ(word.Run(1), 0);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0], L"启动Word发生异常！");
  EXPECT_EQ(word.CreateDocument(L""), 0) << "Documents was not had";
}

// One document is followed through its life: it has no full name that matches before it is
// created, gets one by being saved, is found by that name, and is then opened by a second writer.
// The name is compared character by character, case included.
TEST_F(WordApplication, DocumentsAreCreatedOpenedAndFoundByTheirExactFullName) {
  InstallWord();
  zeqx_test::ScopedEnv printer("ZEQX_ACTIVE_PRINTER", "Office printer");
  CKTWordCal word;
  ASSERT_EQ(word.Run(0), 1);
  EXPECT_EQ(word.IsDocumentOpen(L"Document1"), 0) << "no document yet";

  Entries calls = Record([&] { ASSERT_EQ(word.CreateDocument(nullptr), 1); });
  const Entry* add = FirstCall(calls, L"Add");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(Describe(*add), L"VT_BSTR , VT_BOOL 0, VT_I4 0, VT_BOOL -1");
  // Describe shows the type inside the variant, while passed keeps how the argument was handed
  // over. Each of the four is a variant by reference, which the described text alone would not
  // show.
  for (const auto& arg : add->args) EXPECT_EQ(arg.passed, VT_BYREF | VT_VARIANT);

  const std::wstring saved = Path("报告.docx");
  ASSERT_EQ(word.SaveDocument(saved.c_str()), 1);
  EXPECT_EQ(word.IsDocumentOpen(saved.c_str()), 1);
  std::wstring otherCase = saved;
  // Only the last four characters change, so the path ends in .DOCX and differs from the saved one
  // in nothing but case.
  otherCase.replace(otherCase.size() - 4, 4, L"DOCX");
  EXPECT_EQ(word.IsDocumentOpen(otherCase.c_str()), 0) << "another file's name";

  // Opening the open path takes that document; nothing is opened again.
  calls = Record([&] { EXPECT_EQ(word.OpenDocument(saved.c_str()), 1); });
  // No Open together with an Item call shows that the document was taken from the Documents
  // collection. An answer of 1 alone could not tell this from opening the file twice.
  EXPECT_EQ(FirstCall(calls, L"Open"), nullptr);
  EXPECT_NE(FirstCall(calls, L"Item"), nullptr);

  // Saving to the full name of an open document is refused.
  calls = Record([&] { EXPECT_EQ(word.SaveDocument(saved.c_str()), 0); });
  EXPECT_EQ(FirstCall(calls, L"SaveAs"), nullptr);
  // The text save refuses the name too, although it would write another format: the check is on
  // the name of an open document, not on the kind of save.
  EXPECT_EQ(word.SaveAsTxt(saved.c_str()), 0);

  // Another writer opens the saved file with the sixteen arguments.
  word.Close(0);
  CKTWordCal other;
  ASSERT_EQ(other.Run(0), 1);
  calls = Record([&] { EXPECT_EQ(other.OpenDocument(saved.c_str()), 1); });
  const Entry* open = FirstCall(calls, L"Open");
  ASSERT_NE(open, nullptr);
  // The saved path is spliced in as the first argument; the other fifteen are fixed, so a change
  // of order or type in the writer's call shows up in this one comparison.
  EXPECT_EQ(Describe(*open), L"VT_BSTR " + saved +
                                 L", VT_BOOL 0, VT_BOOL 0, VT_BOOL 0, VT_BSTR , VT_BSTR , VT_BOOL 0, VT_BSTR , "
                                 L"VT_BSTR , VT_I4 1, VT_I4 1, VT_BOOL -1, VT_BOOL 0, VT_I4 1, VT_BOOL -1, VT_BSTR ");
  EXPECT_EQ(other.IsDocumentOpen(saved.c_str()), 1);
  other.Close(1);
}

// Both saves go through SaveAs and differ only in the arguments, so one loop runs them from a
// table of member pointers. The files written there are read back afterwards: the .docx by its
// content types, the text by its bytes.
TEST_F(WordApplication, TheTwoSavesSendTheirSixteenArguments) {
  InstallWord();
  CKTWordCal word;
  ASSERT_EQ(word.Run(0), 1);
  const std::wstring docx = Path("report.docx"), dotx = Path("report.dotx"), text = Path("report.txt");
  struct {
    const char* name;
    int (CKTWordCal::*save)(const wchar_t*);
    std::wstring path;
    std::wstring arguments;
  } cases[] = {
      {"SaveDocument", &CKTWordCal::SaveDocument, docx,
       L"VT_BSTR " + docx +
           L", VT_I4 1, VT_BOOL 0, VT_BSTR , VT_BOOL -1, VT_BSTR , VT_BOOL 0, VT_BOOL 0, VT_BOOL 0, VT_BOOL 0, "
           L"VT_BOOL 0, VT_I4 1, VT_I4 1, VT_BOOL 0, VT_I4 1, VT_BOOL 0"},
      {"SaveAsTxt", &CKTWordCal::SaveAsTxt, text,
       L"VT_BSTR " + text +
           L", VT_I4 2, VT_BOOL 0, VT_BSTR , VT_BOOL -1, VT_BSTR , VT_BOOL 0, VT_BOOL 0, VT_BOOL 0, VT_BOOL 0, "
           L"VT_BOOL 0, VT_I4 936, VT_BOOL 0, VT_BOOL -1, VT_I4 2, VT_BOOL 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each save renames the document; a fresh one is current for the next.
    ASSERT_EQ(word.CreateDocument(L""), 1);
    // Two lines are written so that the text export has a line end to check further down.
    ASSERT_EQ(word.WriteText(L"第一行\n第二行"), 1);
    // The parentheses around word.*c.save are needed, since a call binds tighter than the .*
    // operator.
    const Entries calls = Record([&] { EXPECT_EQ((word.*c.save)(c.path.c_str()), 1); });
    const Entry* saveAs = FirstCall(calls, L"SaveAs");
    ASSERT_NE(saveAs, nullptr);
    EXPECT_EQ(Describe(*saveAs), c.arguments);
    for (const auto& arg : saveAs->args) EXPECT_EQ(arg.passed, VT_BYREF | VT_VARIANT);
  }
  // Format 1 is a document for a .docx name and a template for a .dotx one.
  ASSERT_EQ(word.CreateDocument(L""), 1);
  ASSERT_EQ(word.SaveDocument(dotx.c_str()), 1);
  // A Word file is a zip archive whose [Content_Types].xml names the type of the main part. That
  // type tells a document from a template whatever the file is called.
  const std::string types = R"(
import sys, zipfile
print(zipfile.ZipFile(sys.argv[1]).read('[Content_Types].xml').decode())
)";
  EXPECT_NE(Python(types, zeqx::WideToUtf8(docx)).find("document.main+xml"), std::string::npos);
  EXPECT_NE(Python(types, zeqx::WideToUtf8(dotx)).find("template.main+xml"), std::string::npos);
  // The text export: code page 936, LF alone.
  const std::string bytes = zeqx_test::ReadFile(zeqx::WideToUtf8(text));
  EXPECT_EQ(bytes.find('\r'), std::string::npos);
  // The expected bytes are the two lines written in the loop, two bytes to a character: six bytes,
  // one LF, six bytes.
  EXPECT_NE(bytes.find("\xB5\xDA\xD2\xBB\xD0\xD0\n\xB5\xDA\xB6\xFE\xD0\xD0"), std::string::npos) << bytes;
  word.Close(1);
}

// Paper sizes are given in centimetres and reach Word in points, at about 28.345 points to the
// centimetre: 21.0 gives 595.24 and 29.7 gives 841.84. The exact 72 / 2.54 would give 595.28 and
// miss the tolerance of 0.01, so the test pins the writer's own factor.
TEST_F(WordApplication, ThePageIsSetInPointsWhenThereIsAPrinter) {
  InstallWord();
  CKTWordCal word;
  ASSERT_EQ(word.Run(0), 1);
  ASSERT_EQ(word.CreateDocument(L""), 1);
  {
    // The inner block ends this setting before the one without a printer is made below.
    zeqx_test::ScopedEnv printer("ZEQX_ACTIVE_PRINTER", "Office printer");
    const Entries calls = Record([&] {
      EXPECT_EQ(word.SetPaperSize(21.0, 29.7), 1);
      EXPECT_EQ(word.SetPaperSize(9L), 1);
      EXPECT_EQ(word.SetPageOrient(1L), 1);
    });
    const Entry* width = FirstCall(calls, L"PageWidth");
    const Entry* height = FirstCall(calls, L"PageHeight");
    ASSERT_NE(width, nullptr);
    ASSERT_NE(height, nullptr);
    // The sizes go as plain floats, not as variants by reference. The journal keeps values as
    // text, hence the conversion before the comparison with a tolerance.
    EXPECT_EQ(width->args.at(0).passed, VT_R4);
    EXPECT_NEAR(std::wcstod(width->args[0].value.c_str(), nullptr), 595.24, 0.01);
    EXPECT_EQ(height->args.at(0).passed, VT_R4);
    EXPECT_NEAR(std::wcstod(height->args[0].value.c_str(), nullptr), 841.84, 0.01);
    ASSERT_NE(FirstCall(calls, L"PaperSize"), nullptr);
    EXPECT_EQ(Describe(*FirstCall(calls, L"PaperSize")), L"VT_I4 9");
    EXPECT_EQ(Describe(*FirstCall(calls, L"Orientation")), L"VT_I4 1");
  }
  zeqx_test::ScopedEnv noPrinter("ZEQX_ACTIVE_PRINTER", "");
  const Entries calls = Record([&] {
    EXPECT_EQ(word.SetPaperSize(10.0, 10.0), 0);
    EXPECT_EQ(word.SetPaperSize(9L), 0);
    EXPECT_EQ(word.SetPageOrient(0L), 0);
  });
  // Each of the three calls asks for the printer once and then stops, so none of the page
  // properties below is set.
  EXPECT_EQ(Calls(calls, L"ActivePrinter").size(), 3u);
  EXPECT_EQ(FirstCall(calls, L"PageWidth"), nullptr);
  EXPECT_EQ(FirstCall(calls, L"PaperSize"), nullptr);
  EXPECT_EQ(FirstCall(calls, L"Orientation"), nullptr);
  word.Close(1);
}

// Mended: without a current document these answer 0, where they used to
// report a save or a page change that reached nothing.
TEST_F(WordApplication, WithoutADocumentSavesAndPageChangesAnswerZero) {
  InstallWord();
  // With a printer present, the zeros below can come only from the missing document and not from
  // the printer check.
  zeqx_test::ScopedEnv printer("ZEQX_ACTIVE_PRINTER", "Office printer");
  CKTWordCal word;
  ASSERT_EQ(word.Run(0), 1);
  const Entries calls = Record([&] {
    EXPECT_EQ(word.SaveDocument(Path("a.docx").c_str()), 0);
    EXPECT_EQ(word.SaveAsTxt(Path("a.txt").c_str()), 0);
    EXPECT_EQ(word.SetPaperSize(21.0, 29.7), 0);
    EXPECT_EQ(word.SetPaperSize(9L), 0);
    EXPECT_EQ(word.SetPageOrient(1L), 0);
    EXPECT_EQ(word.IsDocumentOpen(Path("a.docx").c_str()), 0);
    EXPECT_EQ(word.WriteText(L"x"), 0) << "no selection without a document";
  });
  EXPECT_EQ(FirstCall(calls, L"SaveAs"), nullptr);
  // The document is checked before the printer: the page calls answer 0 without asking for
  // ActivePrinter at all.
  EXPECT_EQ(FirstCall(calls, L"ActivePrinter"), nullptr);
  EXPECT_FALSE(zeqx_test::FileExists(File("a.docx")));
  word.Close(1);
}

// The argument of Close decides whether Quit is sent; in both cases the writer lets go of what it
// holds. A copy keeps Word alive across Close(0), so that the difference can be seen.
TEST_F(WordApplication, CloseQuitsWordOnlyWhenAsked) {
  InstallWord();
  CKTWordCal word;
  ASSERT_EQ(word.Run(0), 1);
  ASSERT_EQ(word.CreateDocument(L""), 1);
  CKTWordCal kept(word);  // holds the same Word
  Entries calls = Record([&] { EXPECT_EQ(word.Close(0), 1); });
  // Close(0) sends nothing to Word, it only releases; GetVisible on the same writer then answers 0
  // because it has no application left.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(kept.IsDocumentOpen(L"Document1"), 1) << "Word runs on with its document";
  EXPECT_EQ(word.GetVisible(), 0);

  calls = Record([&] { EXPECT_EQ(kept.Close(1), 1); });
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].member, L"Quit");
  // The first argument is SaveChanges, sent as false, so Word quits without saving the unsaved
  // document or asking about it.
  EXPECT_EQ(Describe(calls[0]), L"VT_BOOL 0, VT_I4 1, VT_BOOL 0");
  EXPECT_EQ(kept.CreateDocument(L""), 0) << "all released";
  // A closed writer is not used up: Run gives it a Word again, which then needs a Close of its
  // own.
  EXPECT_EQ(kept.Run(0), 1) << "and it may start again";
  kept.Close(1);
}

}  // namespace
}  // namespace word_test
