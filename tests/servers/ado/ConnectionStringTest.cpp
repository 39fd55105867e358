// The OLE DB connection-string reader: names without regard to case,
// quoting, blanks, and the malformed texts it refuses.
#include <gtest/gtest.h>

#include "servers/ado/ConnectionString.h"

namespace {

using zeqx::ado::ConnectionString;

TEST(ConnectionString, ReadsValues) {
  struct Case {
    const wchar_t* text;
    const wchar_t* name;
    const wchar_t* value;  // nullptr: absent
  } cases[] = {
      {L"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=D:\\db\\a.mdb;Persist Security Info=False;",
       L"data source", L"D:\\db\\a.mdb"},
      {L"DATA SOURCE=/x/a.mdb", L"Data Source", L"/x/a.mdb"},
      {L"  Data Source  =  /x/a b.mdb  ; x=1", L"Data Source", L"/x/a b.mdb"},
      {L"Data Source=\"/x/a;b.mdb\";x=1", L"Data Source", L"/x/a;b.mdb"},
      {L"Data Source=\"/x/say \"\"hi\"\".mdb\"", L"Data Source", L"/x/say \"hi\".mdb"},
      {L"Data Source='/x/o''brien.mdb'", L"Data Source", L"/x/o'brien.mdb"},
      {L"Data Source=/x/o'brien.mdb", L"Data Source", L"/x/o'brien.mdb"},
      {L"Data Source=\" padded \"", L"Data Source", L" padded "},
      {L"Data Source=;Persist Security Info=False", L"Data Source", L""},
      {L"Data Source=/a.mdb;Data Source=/b.mdb", L"Data Source", L"/b.mdb"},
      {L"Jet OLEDB:Database Password=", L"jet oledb:database password", L""},
      {L"a==b=1", L"a=b", L"1"},
      {L";;x=1;;", L"x", L"1"},
      {L"Data Source=/a.mdb", L"Provider", nullptr},
      {L"", L"Data Source", nullptr},
  };
  for (const Case& c : cases) {
    ConnectionString parsed;
    std::wstring error;
    ASSERT_TRUE(parsed.Parse(c.text, &error)) << c.text << ": " << error;
    const std::wstring* value = parsed.Find(c.name);
    if (c.value == nullptr) {
      EXPECT_EQ(value, nullptr) << c.text;
    } else {
      ASSERT_NE(value, nullptr) << c.text;
      EXPECT_EQ(*value, c.value) << c.text;
    }
  }
}

TEST(ConnectionString, RefusesMalformedTextKeepingWhatItHad) {
  const wchar_t* cases[] = {
      L"Data Source=\"/x/a.mdb",      // unclosed quote
      L"Data Source=\"/x/a\".mdb;",   // text after the quote
      L"Data Source=/a.mdb;garbage",  // a pair without '='
      L"=value",                      // no name
  };
  for (const wchar_t* text : cases) {
    ConnectionString parsed;
    std::wstring error;
    ASSERT_TRUE(parsed.Parse(L"Data Source=/kept.mdb", &error));
    EXPECT_FALSE(parsed.Parse(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    ASSERT_NE(parsed.Find(L"Data Source"), nullptr);
    EXPECT_EQ(*parsed.Find(L"Data Source"), L"/kept.mdb");
  }
}

}  // namespace
