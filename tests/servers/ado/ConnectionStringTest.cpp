// The OLE DB connection-string reader: names without regard to case,
// quoting, blanks, and the malformed texts it refuses.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <utility>
#include <vector>

#include "database/QXDbSource.h"

#include "servers/ado/ConnectionString.h"

namespace {

using zeqx::ado::ConnectionString;

// Checks the connection-string reader from three sides: fixed texts with the value a lookup must
// give, malformed texts that must leave an earlier result alone, and random paths and passwords
// written by the data source and read back. Parse comes first and fills the object or an error
// text; Find then looks a name up and gives a pointer that is null when the name is absent. The
// round trip ties reader and writer together, so a change to the quoting of one needs the other to
// follow.
TEST(ConnectionString, ReadsValues) {
  // A name may hold '=' if it is doubled: a==b=1 reads as the name a=b with the value 1. When a
  // name comes twice the later pair wins, so /b.mdb is found and not /a.mdb.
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
      // An empty value is still a value: for "Data Source=;" the pointer must be set and lead to
      // an empty string.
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
    // A good text goes in first, so that there is an earlier value for the refused one to leave in
    // place.
    ASSERT_TRUE(parsed.Parse(L"Data Source=/kept.mdb", &error));
    EXPECT_FALSE(parsed.Parse(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    ASSERT_NE(parsed.Find(L"Data Source"), nullptr);
    EXPECT_EQ(*parsed.Find(L"Data Source"), L"/kept.mdb");
  }
}

// The data source writes the strings this reader reads: whatever the path
// and password, reading the written string gives both back exactly.
TEST(ConnectionString, GivesBackWhatTheDataSourceWrote) {
  const wchar_t alphabet[] = L"=;\"' \t\r\nab/.\x4e2d\x00a0";
  std::mt19937 random(20261227);
  std::uniform_int_distribution<size_t> length(0, 8);
  // The array holds 14 characters and a closing null, so its size is 15 and the last index to pick
  // is 13.
  std::uniform_int_distribution<size_t> pick(0, std::size(alphabet) - 2);
  auto text = [&] {
    std::wstring t(length(random), L' ');
    for (wchar_t& c : t) c = alphabet[pick(random)];
    return t;
  };
  std::vector<std::pair<std::wstring, std::wstring>> cases = {{L"=x.db", L""}, {L"x.db", L"==x=secret"}};
  for (int i = 0; i < 5000; ++i) cases.emplace_back(text(), text());
  for (const auto& [path, password] : cases) {
    const CString written = CQxDataSource::CreateAccessConnectStr(path.c_str(), password.c_str());
    ConnectionString parsed;
    std::wstring error;
    ASSERT_TRUE(parsed.Parse(written.GetString(), &error)) << written.GetString() << ": " << error;
    const std::wstring* source = parsed.Find(L"Data Source");
    const std::wstring* secret = parsed.Find(L"Jet OLEDB:Database Password");
    // Both names must be found even when the random text is empty, so the writer may not leave an
    // empty password out.
    ASSERT_TRUE(source && secret) << written.GetString();
    EXPECT_EQ(*source, path) << written.GetString();
    EXPECT_EQ(*secret, password) << written.GetString();
  }
}

}  // namespace
