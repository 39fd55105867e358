// Connection strings: any text is read without harm, and for any path and
// password the string the data source builds reads back as exactly that
// path and password.
#include <string>
#include <string_view>

#include "database/QXDbSource.h"
#include "platform/base/TextCodec.h"
#include "servers/ado/ConnectionString.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = zeqx::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
  zeqx::ado::ConnectionString parsed;
  std::wstring error;
  parsed.Parse(text, &error);

  // Texts hold no NUL: the first one divides the path from the password.
  const size_t cut = text.find(L'\0');
  const std::wstring path = text.substr(0, cut);
  const std::wstring password = cut == std::wstring::npos ? L"" : text.substr(cut + 1, text.find(L'\0', cut + 1) - cut - 1);
  const CString built = CQxDataSource::CreateAccessConnectStr(path.c_str(), password.c_str());
  zeqx::ado::ConnectionString own;
  FUZZ_CHECK(own.Parse(built.GetString(), &error), "a built string parses");
  FUZZ_CHECK(own.Find(L"Data Source") && *own.Find(L"Data Source") == path, "the path reads back");
  const std::wstring* secret = own.Find(L"Jet OLEDB:Database Password");
  FUZZ_CHECK(secret && *secret == password, "the password reads back");
  return 0;
}
