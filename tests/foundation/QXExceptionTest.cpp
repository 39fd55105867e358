// The exception value: factories, report text and copies caught by value.
#include <gtest/gtest.h>

#include "foundation/QXException.h"

namespace {

TEST(QXException, ReportText) {
  struct Case {
    CQXException value;
    const wchar_t* report;
  } cases[] = {
      {CQXException::CreateQXExp(L"QXDbSource", 42), L"Exception:  LINE: 42 FILE: QXDbSource"},
      {CQXException::CreateQXExpWithInfo(L"no table", L"QXDbSource", 7), L"Exception: no table LINE: 7 FILE: QXDbSource"},
      {CQXException::CreateQXExp(L"f", 4294967295u), L"Exception:  LINE: -1 FILE: f"},
      {CQXException(), L"Exception:  LINE: 0 FILE: "},
  };
  for (auto& c : cases) EXPECT_STREQ(c.value.GetQuickExpReport(), c.report);
}

TEST(QXException, CopyCaughtByValueKeepsEveryField) {
  CQXException original = CQXException::CreateQXExpWithInfo(L"info", L"file", 9);
  original.SetExpFlag(0xDEADBEEFul);
  try {
    // The throw copies original and the handler's by-value parameter is a second copy, so a field
    // missed by the copy constructor would show here.
    throw original;
  } catch (CQXException caught) {
    EXPECT_STREQ(caught.GetExpInfo(), L"info");
    EXPECT_STREQ(caught.GetExpFile(), L"file");
    EXPECT_EQ(caught.GetExpLine(), 9u);
    EXPECT_EQ(caught.GetExpFlag(), 0xDEADBEEFul);
  }
  CQXException assigned;
  assigned = original;
  EXPECT_EQ(assigned.GetExpFlag(), 0xDEADBEEFul);
  // A factory result starts with flag 0.
  EXPECT_EQ(CQXException::CreateQXExp(L"f", 1).GetExpFlag(), 0ul);
}

TEST(QXException, GettersReferToTheFields) {
  CQXException e;
  // A reference taken before SetExpLine must see the 5 set afterwards, so the getter may not
  // return a copy.
  const unsigned int& line = e.GetExpLine();
  e.SetExpLine(5);
  EXPECT_EQ(line, 5u);
  EXPECT_EQ(&e.GetExpInfo(), &e.GetExpInfo());
}

}  // namespace
