// The Excel writer's tests: the "Excel.Application" server registered in a
// registry folder of the test's own, message boxes captured, and the calls
// the server receives read back from the dispatch journal as one line each.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/TextCodec.h"
#include "platform/com/DispatchJournal.h"
#include "platform/win32/MessageBox.h"
#include "reports/excel/ExcelCal.h"
#include "support/ServerRegistry.h"
#include "support/TestSupport.h"

struct CapturedBox {
  std::wstring text;
  bool hasCaption;
  UINT type;
};

class ExcelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_servers.Register(zeqx_test::ServerRegistry::Library("libZeQxExcelServer.so")));
    m_oldHandler = zeqx::SetMessageBoxHandler([this](const wchar_t* text, const wchar_t* caption, UINT type) {
      m_boxes.push_back({text != nullptr ? text : L"", caption != nullptr, type});
      return IDOK;
    });
  }
  void TearDown() override {
    zeqx::DispatchJournal::Instance().Stop();
    zeqx::SetMessageBoxHandler(m_oldHandler);
  }

  // Starts Excel with a new workbook of sheets worksheets.
  void Start(QX::CExcelCal& excel, long sheets = 1) {
    ASSERT_EQ(excel.RunExcel(0), 1);
    excel.AddNewWorkbook(nullptr, sheets);
  }

  // The calls that work makes, one line each, "Object.Member kind(args)"
  // with each argument as "VT_TYPE=value" (values left out when
  // withValues is false).
  // When work throws, m_entries still holds the calls made up to then.
  std::vector<std::wstring> Calls(const std::function<void()>& work, bool withValues = true) {
    auto& journal = zeqx::DispatchJournal::Instance();
    journal.Start();
    try {
      work();
    } catch (...) {
      journal.Stop();
      m_entries = journal.Entries();
      throw;
    }
    journal.Stop();
    m_entries = journal.Entries();
    std::vector<std::wstring> lines;
    for (const auto& e : m_entries) lines.push_back(Line(e, withValues));
    return lines;
  }
  static std::wstring Line(const zeqx::DispatchJournalEntry& e, bool withValues = true) {
    std::wstring line = e.object + L"." + e.member;
    line += e.kind == DISPATCH_PROPERTYGET ? L" get(" : e.kind == DISPATCH_PROPERTYPUT ? L" put(" : L" call(";
    for (size_t i = 0; i < e.args.size(); ++i) {
      if (i > 0) line += L",";
      line += zeqx::VarTypeName(e.args[i].passed);
      if (withValues) line += L"=" + e.args[i].value;
    }
    return line + L")";
  }
  // The lines of the calls to one member ("Borders.Item get(...)").
  std::vector<std::wstring> CallsTo(const std::wstring& objectAndMember) const {
    std::vector<std::wstring> lines;
    for (const auto& e : m_entries) {
      if (e.object + L"." + e.member == objectAndMember) lines.push_back(Line(e));
    }
    return lines;
  }

  zeqx_test::ServerRegistry m_servers;
  zeqx_test::ScopedEnv m_printer{"ZEQX_ACTIVE_PRINTER", "Test Printer"};
  zeqx_test::TempDir m_files;  // the workbooks and pages a test saves
  std::vector<CapturedBox> m_boxes;
  std::vector<zeqx::DispatchJournalEntry> m_entries;  // of the last Calls

 private:
  zeqx::MessageBoxHandler m_oldHandler;
};

inline std::wstring WidePath(const std::string& native) { return zeqx::Utf8ToWide(native); }
