// OLE DB connection strings, read the way the OLE DB providers read them:
// "name=value" pairs separated by ';', names compared without regard to
// case, blanks around names and unquoted values ignored, a value in single
// or double quotes taken as it stands with a doubled quote standing for
// one, "==" in a name standing for '='. When a name comes twice the last
// value counts.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zeqx::ado {

class ConnectionString {
 public:
  // Parses text; false with a reason in *error when it is malformed (an
  // unclosed quote, text after a closing quote, a pair without '=' or a
  // pair without a name); the attributes read before then stay as they were.
  bool Parse(std::wstring_view text, std::wstring* error);

  // The value of the attribute, or nullptr when it is absent.
  const std::wstring* Find(std::wstring_view name) const;

 private:
  std::vector<std::pair<std::wstring, std::wstring>> m_attributes;
};

}  // namespace zeqx::ado
