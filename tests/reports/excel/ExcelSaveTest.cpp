// QX::CExcelCal's saves, closing, quitting and page setup: the argument
// lists sent, the rule for a file that exists already, and what each leaves
// in Excel.
#include <dirent.h>

#include "platform/com/ComRuntime.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win32/LastError.h"
#include "tests/reports/excel/ExcelFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// How the journal shows an optional argument that was left out: COM passes it as an error VARIANT
// holding DISP_E_PARAMNOTFOUND.
const std::wstring kMissing = L"VT_ERROR=0x80020004";

// The names in a folder, "." and ".." left out.
std::vector<std::string> FolderNames(const std::string& folder) {
  // A folder that cannot be opened gives an empty list. The order is whatever readdir yields, so
  // callers expecting more than one name compare the count instead.
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* e = readdir(dir)) {
      // Copied at once, because the next readdir may overwrite the entry.
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

// Looks for "PK" at position 0, the start of a zip archive and so of an .xlsx file. The plain text
// the tests put in place beforehand does not pass.
bool IsZip(const std::string& path) { return zeqx_test::ReadFile(path).rfind("PK", 0) == 0; }

}  // namespace

// Each test starts with Excel running and a new workbook of two sheets, with "value" in the first
// cell of one of them. The tests save, close or quit through m_excel, then check three things: the
// calls sent, the files in the test's own folder, and what m_excel still answers afterwards.
class ExcelSave : public ExcelFixture {
 protected:
  void SetUp() override {
    ExcelFixture::SetUp();
    // The second sheet is the one the web archive test switches to.
    Start(m_excel, 2);
    m_excel.SetText(1, 1, CString(L"value"));
  }
  void TearDown() override {
    // Release is used here because some tests have already quit Excel, and a second ExitExcel
    // shows an error box.
    m_excel.Release();
    ExcelFixture::TearDown();
  }
  QX::CExcelCal m_excel;
};

TEST_F(ExcelSave, SaveKeepsAnExistingFileWithoutOverwriteAndReplacesItWith) {
  const std::string path = m_files.file("report.xlsx");
  zeqx_test::WriteFile(path, "old report");
  // With 0 as the second argument an existing file is kept, and the save gives up quietly before
  // reaching Excel.
  EXPECT_THAT(Calls([&] { m_excel.Save(WidePath(path).c_str(), 0); }), IsEmpty());
  EXPECT_EQ(zeqx_test::ReadFile(path), "old report");

  // With 1 the same path is saved over. The arguments Save fills in itself keep their types in the
  // journal: its two flags go out as VT_I2, where the HTML and text saves send VT_BOOL.
  EXPECT_THAT(Calls([&] { m_excel.Save(WidePath(path).c_str(), 1); }),
              ElementsAre(L"_Workbook.SaveAs call(VT_BSTR=" + WidePath(path) +
                          L",VT_I4=-4143,VT_BSTR=,VT_BSTR=,VT_I2=0,VT_I2=0,VT_I4=1," + kMissing + L"," + kMissing +
                          L"," + kMissing + L"," + kMissing + L")"));
  EXPECT_TRUE(IsZip(path));
  EXPECT_THAT(FolderNames(m_files.path()), ElementsAre("report.xlsx"));  // nothing left aside

  // A name beside it that is taken already is left alone.
  const std::string stranger = m_files.file(".report.xlsx.old-1");
  zeqx_test::WriteFile(stranger, "someone's file");
  m_excel.Save(WidePath(path).c_str(), 1);
  EXPECT_TRUE(IsZip(path));
  EXPECT_EQ(zeqx_test::ReadFile(stranger), "someone's file");
  // Just the report and the stranger: the save added no third file.
  EXPECT_EQ(FolderNames(m_files.path()).size(), 2u);

  // Saved where it is.
  EXPECT_THAT(Calls([&] { m_excel.Save(); }), ElementsAre(L"_Workbook.Save call()"));
}

TEST_F(ExcelSave, AFailedSaveGivesTheOldFileBack) {
  const std::string path = m_files.file("report.xlsx");
  zeqx_test::WriteFile(path, "old report");
  m_excel.CloseWorkBook();  // the holder keeps a closed workbook, which refuses SaveAs
  // The error comes from Excel after the old file was found, so both saves have to restore it
  // before the exception leaves them. The checks below look at its contents and at the folder,
  // where no second name may remain.
  EXPECT_THROW(m_excel.Save(WidePath(path).c_str(), 1), _com_error);
  EXPECT_THROW(m_excel.SaveCurWorkBookToHtml(WidePath(path).c_str(), 0), _com_error);
  EXPECT_EQ(zeqx_test::ReadFile(path), "old report");
  EXPECT_THAT(FolderNames(m_files.path()), ElementsAre("report.xlsx"));
}

TEST_F(ExcelSave, AFolderInThePlaceOfTheFileIsNeverSavedOver) {
  const std::string path = m_files.file("busy");
  // The folder gets a subfolder, so it is not empty and its contents can be checked at the end.
  ASSERT_EQ(zeqx_test::Run("mkdir -p " + zeqx_test::ShellQuote(path + "/inside")), 0);
  try {
    Calls([&] { m_excel.Save(WidePath(path).c_str(), 1); });
    ADD_FAILURE() << "no CFileException";
  } catch (CFileException* e) {
    e->Delete();
  }
  // Calls fills m_entries even when the work throws, so this shows that the refusal came before
  // any call to Excel.
  EXPECT_THAT(m_entries, IsEmpty());
  // Save reports the obstacle with an exception; these three return false for it. They share one
  // signature, which lets a single loop run them through member pointers.
  for (const auto save : {&QX::CExcelCal::SaveCurWorkBookToHtml, &QX::CExcelCal::SaveCurWorkBookToTxt,
                          &QX::CExcelCal::SaveCurWorkBookToMht}) {
    // Starts as true so that the false below has to come from the save itself.
    bool result = true;
    EXPECT_THAT(Calls([&] { result = (m_excel.*save)(WidePath(path).c_str(), 1); }), IsEmpty());
    EXPECT_FALSE(result);
  }
  EXPECT_TRUE(zeqx_test::FileExists(path + "/inside"));
}

TEST_F(ExcelSave, AReadOnlyFileIsNeitherReplacedNorRemoved) {
  const std::string path = m_files.file("signed.xlsx");
  zeqx_test::WriteFile(path, "signed report");
  // Removes write permission from the file alone; the folder stays writable, so a rename or
  // removal would still be possible and the save has to respect the file's own mode.
  ASSERT_EQ(zeqx_test::Run("chmod 0444 " + zeqx_test::ShellQuote(path)), 0);
  try {
    Calls([&] { m_excel.Save(WidePath(path).c_str(), 1); });
    ADD_FAILURE() << "no CFileException";
  } catch (CFileException* e) {
    // The cause tells the caller that the file is protected, and Excel has not been called by
    // then.
    EXPECT_EQ(e->m_cause, CFileException::accessDenied);
    e->Delete();
  }
  EXPECT_THAT(m_entries, IsEmpty());
  // The HTML save meets the same file with a false result and no exception, again without a call.
  EXPECT_THAT(Calls([&] { EXPECT_FALSE(m_excel.SaveCurWorkBookToHtml(WidePath(path).c_str(), 0)); }), IsEmpty());
  EXPECT_EQ(zeqx_test::ReadFile(path), "signed report");
  EXPECT_THAT(FolderNames(m_files.path()), ElementsAre("signed.xlsx"));
}

TEST_F(ExcelSave, ANullPathIsRefusedWithoutACall) {
  // The second argument asks for the workbook to be closed afterwards, yet no Close is sent: the
  // path is checked before anything else reaches Excel.
  EXPECT_THAT(Calls([&] {
                EXPECT_FALSE(m_excel.SaveCurWorkBookToHtml(nullptr, 1));
                EXPECT_FALSE(m_excel.SaveCurWorkBookToTxt(nullptr, 1));
                EXPECT_FALSE(m_excel.SaveCurWorkBookToMht(nullptr, 1));
              }),
              IsEmpty());
}

TEST_F(ExcelSave, HtmlAndTextSendTheirFormatsAndReplaceAnExistingFile) {
  const struct {
    // The int asks for closing after the save. It is not an overwrite flag as in Save, so these
    // saves replace an existing file even with 0.
    bool (QX::CExcelCal::*save)(const wchar_t*, int);
    const char* name;
    // Excel's file format numbers as the journal prints them: 44 for HTML and -4158 for text.
    const wchar_t* format;
  } cases[] = {{&QX::CExcelCal::SaveCurWorkBookToHtml, "report.html", L"44"},
               {&QX::CExcelCal::SaveCurWorkBookToTxt, "report.txt", L"-4158"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = m_files.file(c.name);
    zeqx_test::WriteFile(path, "old");
    bool result = false;
    // Passing 0 leaves the workbook open, which the second case relies on for its own save. The
    // passwords are left out here, where Save sends strings.
    EXPECT_THAT(Calls([&] { result = (m_excel.*c.save)(WidePath(path).c_str(), 0); }),
                ElementsAre(L"_Workbook.SaveAs call(VT_BSTR=" + WidePath(path) + L",VT_I4=" + c.format + L"," + kMissing +
                            L"," + kMissing + L",VT_BOOL=0,VT_BOOL=0,VT_I4=1," + kMissing + L",VT_BOOL=0," +
                            kMissing + L"," + kMissing + L")"));
    EXPECT_TRUE(result);
    // The text from SetUp is in the file, so "old" was replaced by real output.
    EXPECT_NE(zeqx_test::ReadFile(path).find("value"), std::string::npos);
  }
  // One file per case and nothing set aside.
  EXPECT_EQ(FolderNames(m_files.path()).size(), 2u);
}

TEST_F(ExcelSave, HtmlWithCloseAfterClosesTheWorkbookAndKeepsExcel) {
  const std::string path = m_files.file("report.html");
  Calls([&] { EXPECT_TRUE(m_excel.SaveCurWorkBookToHtml(WidePath(path).c_str(), 1)); });
  // The workbook is closed without saving changes, since the save has just written it.
  EXPECT_THAT(CallsTo(L"_Workbook.Close"), ElementsAre(L"_Workbook.Close call(VT_BOOL=0," + kMissing + L"," + kMissing + L")"));
  EXPECT_THAT(CallsTo(L"_Application.Quit"), IsEmpty());
  // GetVisable can still ask the application, and 0 matches the hidden start made with
  // RunExcel(0).
  EXPECT_EQ(m_excel.GetVisable(), 0);        // Excel still runs
  EXPECT_THROW(m_excel.GetSheet(1), _com_error);  // the holder keeps the closed workbook
}

TEST_F(ExcelSave, TextWithCloseAfterQuitsExcelAndLeavesCom) {
  const std::string path = m_files.file("report.txt");
  // The same argument does more here than for HTML: after the workbook is closed, Excel quits too.
  Calls([&] { EXPECT_TRUE(m_excel.SaveCurWorkBookToTxt(WidePath(path).c_str(), 1)); });
  EXPECT_THAT(CallsTo(L"_Workbook.Close"), ElementsAre(L"_Workbook.Close call(VT_BOOL=0," + kMissing + L"," + kMissing + L")"));
  EXPECT_THAT(CallsTo(L"_Application.Quit"), ElementsAre(L"_Application.Quit call()"));
  // The workbook was let go, so GetSheet returns 0; after the HTML save it throws on the closed
  // workbook it still holds.
  EXPECT_EQ(m_excel.GetSheet(1), 0);  // no workbook held
  // CoInitialize returns S_OK only when COM is not yet initialised on the thread, and S_FALSE if
  // an earlier initialisation is still in force. S_OK therefore shows that the save gave up its
  // own. CoUninitialize balances this call before the result is checked.
  const HRESULT hr = CoInitialize(nullptr);
  CoUninitialize();
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(zeqx_test::ReadFile(path), "value\n");
}

TEST_F(ExcelSave, MhtPublishesTheCurrentSheetUnderItsName) {
  // The archive is made from the current sheet, so the second one is selected and given its own
  // text to tell it from "value" on the first.
  ASSERT_EQ(m_excel.GetSheet(2), 1);
  m_excel.SetText(1, 1, CString(L"second"));
  const std::string path = m_files.file("page.mht");
  Calls([&] { EXPECT_TRUE(m_excel.SaveCurWorkBookToMht(WidePath(path).c_str(), 1)); });
  // The sheet's name, Sheet2, travels as an argument; the web archive goes through PublishObjects,
  // not SaveAs.
  EXPECT_THAT(CallsTo(L"PublishObjects.Add"),
              ElementsAre(L"PublishObjects.Add call(VT_I4=1,VT_BSTR=" + WidePath(path) +
                          L",VT_BSTR=Sheet2,VT_BSTR=,VT_I4=0,VT_BSTR=,VT_BSTR=)"));
  // The -1 is how a VARIANT holds true.
  EXPECT_THAT(CallsTo(L"PublishObject.Publish"), ElementsAre(L"PublishObject.Publish call(VT_BOOL=-1)"));
  EXPECT_THAT(CallsTo(L"_Workbook.Close"), ElementsAre(L"_Workbook.Close call(VT_BOOL=0," + kMissing + L"," + kMissing + L")"));
  // Closing after this save behaves as for HTML: the workbook goes and Excel stays.
  EXPECT_THAT(CallsTo(L"_Application.Quit"), IsEmpty());
  // The page of the web archive holds the second sheet's cell.
  std::string output;
  // Walks the parts of the MIME message, decodes the HTML ones and prints how many there are and
  // whether the first contains "second". "1 True" thus means one page, made from the right sheet.
  EXPECT_EQ(zeqx_test::RunPython("import sys, email\n"
                                 "m = email.message_from_bytes(open(sys.argv[1], 'rb').read())\n"
                                 "pages = [p.get_payload(decode=True).decode('utf-8') for p in m.walk()\n"
                                 "         if p.get_content_type() == 'text/html']\n"
                                 "print(len(pages), 'second' in pages[0])\n",
                                 zeqx_test::ShellQuote(path), &output),
            0);
  EXPECT_EQ(output, "1 True\n");
}

TEST_F(ExcelSave, CloseWithOrWithoutSavingLetsGoOfTheWorkbook) {
  const std::string path = m_files.file("closed.xlsx");
  const struct {
    bool save;
    // The path is passed in both cases but reaches Excel only when saving; otherwise the argument
    // is left out.
    std::wstring filename;
  } cases[] = {{false, kMissing}, {true, L"VT_BSTR=" + WidePath(path)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.save);
    // The close at the end of a round drops the workbook, so each round needs a new one.
    m_excel.AddNewWorkbook(nullptr, 1);
    EXPECT_THAT(Calls([&] { m_excel.CloseWorkBook(c.save, WidePath(path).c_str()); }),
                ElementsAre(L"_Workbook.Close call(VT_BOOL=" + std::wstring(c.save ? L"-1" : L"0") + L"," + c.filename +
                            L"," + kMissing + L")"));
    // Zero, without an exception, means that no workbook is held, and so the second close below
    // has nothing to send.
    EXPECT_EQ(m_excel.GetSheet(1), 0);
    EXPECT_THAT(Calls([&] { m_excel.CloseWorkBook(); }), IsEmpty());
  }
  EXPECT_TRUE(IsZip(path));
}

TEST_F(ExcelSave, ASecondExitShowsItsBoxAndChangesNothing) {
  m_excel.ExitExcel();
  EXPECT_THAT(m_boxes, IsEmpty());
  m_excel.ExitExcel();
  // An assertion, so that the test stops here before m_boxes[0] is read from an empty list.
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].text, L"退出EXCEL异常！");
  // The caption was passed as a null pointer, which the fixture records apart from the text.
  EXPECT_FALSE(m_boxes[0].hasCaption);
  EXPECT_EQ(m_boxes[0].type, MB_ICONERROR);
}

// --- Page setup

TEST_F(ExcelSave, PageSettersWriteOnlyWithAPrinterAndZoomWithinItsRange) {
  // The zoom limits are inclusive: 10 and 400 are written, 9 and 401 are not. The centring setters
  // pass their int on as a 16-bit VT_BOOL without turning it into -1, so 1 stays 1 and 65536
  // becomes 0.
  const struct {
    std::function<void(QX::CExcelCal&)> set;
    std::wstring put;  // empty: nothing written
  } cases[] = {
      {[](QX::CExcelCal& x) { x.SetPageZoom(9); }, L""},
      {[](QX::CExcelCal& x) { x.SetPageZoom(10); }, L"PageSetup.Zoom put(VT_I2=10)"},
      {[](QX::CExcelCal& x) { x.SetPageZoom(400); }, L"PageSetup.Zoom put(VT_I2=400)"},
      {[](QX::CExcelCal& x) { x.SetPageZoom(401); }, L""},
      {[](QX::CExcelCal& x) { x.SetPaperSize(Excel::xlPaperA3); }, L"PageSetup.PaperSize put(VT_I4=8)"},
      {[](QX::CExcelCal& x) { x.SetPageOrient(Excel::xlLandscape); }, L"PageSetup.Orientation put(VT_I4=2)"},
      {[](QX::CExcelCal& x) { x.SetCenterHorizontally(1); }, L"PageSetup.CenterHorizontally put(VT_BOOL=1)"},
      {[](QX::CExcelCal& x) { x.SetCenterVertically(65536); }, L"PageSetup.CenterVertically put(VT_BOOL=0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.put));
    const auto lines = Calls([&] { c.set(m_excel); });
    ASSERT_FALSE(lines.empty());
    // The printer is read before the value is judged, so even a zoom of 9 makes this one call. The
    // assertion above guards the access to the first line.
    EXPECT_EQ(lines[0], L"_Application.ActivePrinter get()");
    if (c.put.empty()) {
      EXPECT_EQ(lines.size(), 1u);
    } else {
      EXPECT_THAT(lines, ElementsAre(lines[0], c.put));
    }
  }
  EXPECT_THAT(Calls([&] { m_excel.SetSheetZoom(50); }), IsEmpty());

  // Without a printer each setter reads the printer and stops.
  zeqx_test::ScopedEnv noPrinter("ZEQX_ACTIVE_PRINTER", "");
  // The same table runs again, and values that were written before now stop after the printer is
  // read.
  for (const auto& c : cases) {
    EXPECT_THAT(Calls([&] { c.set(m_excel); }), ElementsAre(L"_Application.ActivePrinter get()"));
  }
}

TEST_F(ExcelSave, APageSetterNeedsExcelButNotAWorkbook) {
  // A holder of its own that has not started Excel; m_excel, with its workbook, is not used here.
  QX::CExcelCal idle;
  try {
    idle.SetPageZoom(100);
    ADD_FAILURE() << "no error";
  } catch (const _com_error& e) {
    // Without an application the printer cannot even be asked, and the setter throws E_POINTER.
    EXPECT_EQ(e.Error(), E_POINTER);
  }
  ASSERT_EQ(idle.RunExcel(0), 1);
  // Cleared first so that the code read below can only come from the setter. GetLastError has to
  // follow the setter directly, before another call can change it.
  SetLastError(0);
  // Excel now runs but idle has no workbook: the printer check passes, the write is dropped, and
  // the reason is left in the last error without an exception.
  EXPECT_NO_THROW(idle.SetPageZoom(100));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(E_POINTER));  // the dropped write says why
  EXPECT_NO_THROW(idle.SetPageOrient(Excel::xlPortrait));
  // The dropped writes did not show a message box either.
  EXPECT_THAT(m_boxes, IsEmpty());
  // The test ends the Excel it started through idle; TearDown releases m_excel alone.
  idle.ExitExcel();
}
