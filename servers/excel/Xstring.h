// The escape of OOXML string items (ST_Xstring): "_xHHHH_" stands for the
// UTF-16 code unit HHHH. Excel and libxlsxwriter write control characters
// so, and Excel writes a text that itself looks like an escape with its
// first underscore escaped ("_x005F_x0041_" for "_x0041_").
#pragma once

#include <string>
#include <string_view>

namespace zeqx::excel {

// The text of a <t> element as written (UTF-8), with every escape decoded.
// An escape of a lone surrogate stays as it is written.
std::string DecodeXstring(std::string_view text);

// The text to hand libxlsxwriter for a string cell: every part that reads
// as an escape gets its underscore escaped, so that it reads back as
// written. libxlsxwriter escapes control characters itself.
std::string ProtectXstring(std::string_view text);

}  // namespace zeqx::excel
