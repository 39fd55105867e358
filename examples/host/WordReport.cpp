// The example host's Word report: a beam calculation written through
// CKTWordCal from the template that the product installs in its Resource
// folder, saved as a document and as text beside the other example files.
#include <ZeQxBaseLib/ZeQxBaseLib.h>

#include "Example.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>


namespace {

std::string Utf8(const CString& text) { return zeqx::WideToUtf8(text.GetString()); }

}  // namespace

void ShowWordReport() {
  std::printf("== Word report\n");
  const CString resources = CQXBaseLibServ::GetInstance().GetQXProductInfo().GetResPath();
  const CString templatePath = resources + L"report-template.docx";
  const CString picture = resources + L"beam.png";
  // Beside the workbook, under names of their own: the workbook's text
  // export is beam-report.txt.
  const std::filesystem::path folder = ExampleFolder();
  const CString docx(zeqx::Utf8ToWide((folder / "beam-note.docx").string()));
  const CString text(zeqx::Utf8ToWide((folder / "beam-note.txt").string()));
  std::error_code error;
  std::filesystem::remove(folder / "beam-note.docx", error);
  std::filesystem::remove(folder / "beam-note.txt", error);

  CKTWordCal word;
  if (!word.Run(0)) {
    std::printf("Word did not start (is the Word server registered?)\n");
    return;
  }
  if (!word.CreateDocument(templatePath)) {
    std::printf("no document from %s\n", Utf8(templatePath).c_str());
    word.Close(1);
    return;
  }
  word.WriteText(L"ProjectName", CString(L"办公楼 B 区"));
  word.WriteNewLine();  // after the template's last paragraph
  // A heading in its own paragraph; what follows is body text.
  auto heading = [&word](const wchar_t* text) {
    word.SetStyle(L"标题 1", 0);
    word.WriteText(text);  // no "%" in a heading
    word.WriteNewLine();
    word.SetStyle(L"正文", 0);
  };

  heading(L"1 设计条件");
  word.WriteText(L"跨度 L = %.1f m，恒载 g = %.1f kN/m，活载 q = %.1f kN/m。", 6.0, 12.5, 5.0);
  word.WriteNewLine();
  // Typed text stays selected, so each setter applies to the text before it.
  word.WriteText(L"荷载组合按 1.3G + 1.5Q 取用。");
  word.SetFont(6);  // red
  word.WriteNewLine();
  word.SetFont(0);  // the automatic colour from here on
  word.WriteText(L"截面抵抗矩 W");
  word.WriteText(L"x");
  word.SetSubscriptOrSuperscript(1, 1);
  word.WriteText(L" = bh");
  word.SetSubscriptOrSuperscript(1, 0);
  word.WriteText(L"2");
  word.SetSubscriptOrSuperscript(0, 1);
  word.WriteText(L"/6");
  word.SetSubscriptOrSuperscript(0, 0);
  word.WriteNewLine();

  heading(L"2 计算结果");
  KTWord::Table table;
  const wchar_t* heads[] = {L"构件", L"弯矩 (kN·m)", L"剪力 (kN)", L"结论"};
  const struct {
    const wchar_t* name;
    double moment, shear;
  } rows[] = {{L"B1", 106.9, 71.3}, {L"B2", 82.1, 58.6}, {L"B3", 64.0, 49.5}};
  if (word.WriteTable(4, 4, table)) {
    for (long c = 0; c < 4; ++c) word.WriteTableCellText(table, 1, c + 1, L"%s", heads[c]);
    for (long r = 0; r < 3; ++r) {
      word.WriteTableCellText(table, r + 2, 1, L"%s", rows[r].name);
      word.WriteTableCellText(table, r + 2, 2, L"%.1f", rows[r].moment);
      word.WriteTableCellText(table, r + 2, 3, L"%.1f", rows[r].shear);
      word.WriteTableCellText(table, r + 2, 4, L"%s", rows[r].moment < 100 ? L"满足" : L"不满足");
    }
    word.SetOutsideLineStyle(table, 1);
    word.SetInsideLineStyle(table, 1);
    word.SetTabRowGroundColor(table, 1, 16);  // grey heading row
  }
  word.MoveSelectionMarkEnd();
  word.WriteNewLine();
  heading(L"3 计算简图");
  word.InsertPictuer(picture);
  word.InsertIndexes();

  word.SetPaperSize(21.0, 29.7);
  word.SetPageOrient(0);
  const int saved = word.SaveDocument(docx);
  const int exported = word.SaveAsTxt(text);
  std::printf("%-24s %s\n", "report", saved ? Utf8(docx).c_str() : "(not saved)");
  std::printf("%-24s %s\n", "report as text", exported ? Utf8(text).c_str() : "(not saved)");
  word.Close(1);
}
