// The hive model and its export-format reader and writer.
#include <cwchar>

#include "platform/base/Locale.h"
#include "platform/base/TextRules.h"
#include "platform/win32/Registry.h"
#include "platform/win32/RegistryHive_p.h"

namespace zeqx {
namespace reg {
namespace {

// Converts between the export-format text of a hive and a tree of Key objects. ParseHive cuts the
// text into lines and hands them to Parser, where a key line selects the current key and the value
// lines after it change that key. WriteHive walks the tree the other way, parent before children,
// and picks for each value a form the parser turns back into the same bytes. Keys and values are
// looked up by folded name, while the spelling first given is what gets written.
const wchar_t kHeader[] = L"Windows Registry Editor Version 5.00";
const size_t kBytesPerLine = 24;  // hex data wraps like the registry editor's export

// A quoted text from s[pos] == '"'; a backslash takes the next character
// literally. pos ends after the closing quote.
bool ReadQuoted(std::wstring_view s, size_t& pos, std::wstring& out) {
  out.clear();
  for (++pos; pos < s.size(); ++pos) {
    // A backslash that ends the text escapes nothing and is kept as itself; the closing quote is
    // then missing and the read fails.
    if (s[pos] == L'\\' && pos + 1 < s.size()) {
      out += s[++pos];
    } else if (s[pos] == L'"') {
      ++pos;
      return true;
    } else {
      out += s[pos];
    }
  }
  return false;
}

bool ParseHexBytes(std::wstring_view s, std::string& out) {
  out.clear();
  s = Trim(s);
  // Empty data is valid: WriteValue writes a zero-length binary value as a bare "hex:".
  if (s.empty()) return true;
  for (;;) {
    const size_t comma = s.find(L',');
    unsigned long long byte;
    if (!ParseHexNumber(Trim(s.substr(0, comma)), 2, byte)) return false;
    out += static_cast<char>(byte);
    if (comma == std::wstring_view::npos) return true;
    s.remove_prefix(comma + 1);
  }
}

// REG_SZ data that a quoted text reproduces exactly: well-formed UTF-16 with
// one terminator at its end and no line break.
bool AsQuotableText(const std::string& data, std::wstring& text) {
  if (data.size() < 2 || data.size() % 2 != 0) return false;
  std::u16string units = Utf16LeUnits(data);
  // The parser adds exactly one terminator to a quoted text, so data without one must take the hex
  // form. The size check above keeps back() off an empty string.
  if (units.back() != 0) return false;
  units.pop_back();
  for (char16_t u : units)
    if (u == 0 || u == u'\r' || u == u'\n') return false;
  text = Utf16ToWide(units);
  // Converting back exposes units the wide text cannot carry, such as a lone surrogate; such data
  // goes out as hex(1): instead.
  return WideToUtf16(text) == units;
}

void AppendQuoted(std::wstring& out, std::wstring_view text) {
  out += L'"';
  for (wchar_t c : text) {
    if (c == L'\\' || c == L'"') out += L'\\';
    out += c;
  }
  out += L'"';
}

// Text and dword forms are used only where they lose nothing. A REG_DWORD that is not four bytes
// long falls through to hex(4): with its bytes as stored.
void WriteValue(std::wstring& out, const Value& value) {
  if (value.name.empty())
    out += L'@';
  else
    AppendQuoted(out, value.name);
  out += L'=';
  std::wstring text;
  if (value.type == REG_SZ && AsQuotableText(value.data, text)) {
    AppendQuoted(out, text);
  } else if (value.type == REG_DWORD && value.data.size() == 4) {
    DWORD n = 0;
    // The data is little-endian, so the highest byte is taken first: 10 00 00 00 becomes
    // dword:00000010. The unsigned cast keeps bytes from 80 up from being sign-extended over the
    // others.
    for (int i = 3; i >= 0; --i) n = n << 8 | static_cast<unsigned char>(value.data[static_cast<size_t>(i)]);
    wchar_t digits[16];
    std::swprintf(digits, 16, L"dword:%08x", n);
    out += digits;
  } else {
    wchar_t prefix[24];
    if (value.type == REG_BINARY)
      std::swprintf(prefix, 24, L"hex:");
    else
      std::swprintf(prefix, 24, L"hex(%x):", value.type);
    out += prefix;
    for (size_t i = 0; i < value.data.size(); ++i) {
      wchar_t byte[4];
      std::swprintf(byte, 4, L"%02x", static_cast<unsigned char>(value.data[i]));
      out += byte;
      // The last byte gets no comma and no wrap, so 24 bytes stay on one line, while with 25 the
      // break follows the 24th.
      if (i + 1 < value.data.size()) out += (i + 1) % kBytesPerLine == 0 ? L",\\\n  " : L",";
    }
  }
  out += L'\n';
}

// Values must directly follow their own key line, since the parser assigns them to the latest key.
// A key without values still gets its line, or it would vanish on the next read.
void WriteKey(std::wstring& out, const Key& key, const std::wstring& path) {
  out += L'[';
  out += path;
  out += L"]\n";
  for (const Value& value : key.values()) WriteValue(out, value);
  out += L'\n';
  for (const auto& child : key.children()) WriteKey(out, *child.second, path + L'\\' + child.second->name());
}

// The views point into text, which must outlive them. Both \n and \r\n endings are accepted, and a
// final newline adds no empty line.
std::vector<std::wstring_view> SplitLines(std::wstring_view text) {
  std::vector<std::wstring_view> lines;
  while (!text.empty()) {
    const size_t nl = text.find(L'\n');
    std::wstring_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::wstring_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

class Parser {
 public:
  Parser(std::wstring_view text, Hive& hive) : m_lines(SplitLines(text)), m_hive(hive) {}

  bool Run(std::string& error) {
    bool headerSeen = false;
    // The position is a member because ValueLine moves it past the continuation lines it consumes;
    // the loop then resumes after them.
    for (m_at = 0; m_at < m_lines.size(); ++m_at) {
      const std::wstring_view line = Trim(m_lines[m_at]);
      if (line.empty() || line.front() == L';') continue;
      const char* why = nullptr;
      if (!headerSeen) {
        headerSeen = line == kHeader;
        if (!headerSeen) why = "the first line is not \"Windows Registry Editor Version 5.00\"";
      } else if (line.front() == L'[') {
        why = KeyLine(line);
      } else if (line.front() == L'"' || line.front() == L'@') {
        why = ValueLine(line);
      } else {
        why = "neither a [key] nor a value line";
      }
      if (why) {
        error = "line " + std::to_string(m_at + 1) + ": " + why;
        return false;
      }
    }
    return true;
  }

 private:
  const char* KeyLine(std::wstring_view line) {
    if (line.back() != L']') return "a key line does not end with ']'";
    // The line starts with '[' and ends with ']', so it has at least two characters and the
    // subtraction cannot wrap.
    std::wstring_view body = line.substr(1, line.size() - 2);
    const bool remove = !body.empty() && body.front() == L'-';
    if (remove) body.remove_prefix(1);
    std::vector<std::wstring> path;
    for (;;) {
      const size_t slash = body.find(L'\\');
      path.emplace_back(body.substr(0, slash));
      if (path.back().empty()) return "a key path has an empty name";
      // The root's name is counted in path as well, hence the extra one.
      if (path.size() > kMaxDepth + 1) return "a key path is nested too deep";
      if (slash == std::wstring_view::npos) break;
      body.remove_prefix(slash + 1);
    }
    if (FoldCase(path.front()) != FoldCase(m_hive.root.name())) return "a key lies outside this hive's root";
    path.erase(path.begin());
    if (remove) {
      // An import's deletion of a key and its sub-keys; the values that
      // follow until the next key line have no key.
      m_key = nullptr;
      if (path.empty()) return "the root key cannot be deleted";
      const std::wstring last = path.back();
      path.pop_back();
      // A missing parent means there is nothing to delete, which is no error. The removal frees
      // the whole subtree, and m_key, cleared above, might have pointed into it.
      if (Key* parent = FindKey(m_hive, path)) parent->RemoveChild(last);
      return nullptr;
    }
    m_key = &m_hive.root;
    // Missing keys along the path are created and existing ones reused, so a key listed twice
    // collects the values of both places.
    for (const std::wstring& name : path) m_key = &m_key->AddChild(name);
    return nullptr;
  }

  const char* ValueLine(std::wstring_view line) {
    // This also holds after a deletion line, which leaves no current key.
    if (!m_key) return "a value line before any key line";
    std::wstring name;
    size_t pos = 0;
    if (line.front() == L'@') {
      pos = 1;
    } else if (!ReadQuoted(line, pos, name)) {
      return "a value name lacks its closing quote";
    }
    std::wstring_view rest = TrimLeft(line.substr(pos));
    if (rest.empty() || rest.front() != L'=') return "a value name is not followed by '='";
    rest = TrimLeft(rest.substr(1));

    if (rest == L"-") {
      m_key->RemoveValue(name);
      return nullptr;
    }
    if (!rest.empty() && rest.front() == L'"') {
      std::wstring text;
      pos = 0;
      if (!ReadQuoted(rest, pos, text) || pos != rest.size()) return "a text value is not one quoted text";
      // Restores the terminator that AsQuotableText removed, so "" is stored as two zero bytes.
      text += L'\0';
      m_key->SetValue(name, REG_SZ, WideToUtf16Le(text));
      return nullptr;
    }
    if (rest.substr(0, 6) == L"dword:") {
      unsigned long long n;
      if (!ParseHexNumber(rest.substr(6), 8, n)) return "a dword value is not 1 to 8 hex digits";
      std::string data;
      for (int i = 0; i < 4; ++i) data += static_cast<char>(n >> (8 * i) & 0xFF);
      m_key->SetValue(name, REG_DWORD, data);
      return nullptr;
    }
    if (rest.substr(0, 3) == L"hex") {
      unsigned long long type = REG_BINARY;
      rest.remove_prefix(3);
      if (!rest.empty() && rest.front() == L'(') {
        const size_t close = rest.find(L')');
        if (close == std::wstring_view::npos || !ParseHexNumber(rest.substr(1, close - 1), 8, type))
          return "a hex(type) has no hex type number";
        rest.remove_prefix(close + 1);
      }
      if (rest.empty() || rest.front() != L':') return "a hex value lacks its ':'";
      std::wstring bytes(rest.substr(1));
      // A line that ends with a backslash goes on in the next line.
      while (!TrimRight(bytes).empty() && TrimRight(bytes).back() == L'\\') {
        // Drops the backslash and any blanks after it: "01,\" followed by "  02" joins to "01,02".
        bytes.resize(TrimRight(bytes).size() - 1);
        if (++m_at == m_lines.size()) return "a hex value ends with a continuation";
        bytes += TrimLeft(m_lines[m_at]);
      }
      std::string data;
      if (!ParseHexBytes(bytes, data)) return "a hex value holds something other than bytes";
      m_key->SetValue(name, static_cast<DWORD>(type), data);
      return nullptr;
    }
    return "a value is neither a quoted text, dword: nor hex:";
  }

  std::vector<std::wstring_view> m_lines;
  Hive& m_hive;
  size_t m_at = 0;
  Key* m_key = nullptr;
};

}  // namespace

Key* Key::Child(std::wstring_view name) const {
  const auto it = m_children.find(FoldCase(name));
  return it == m_children.end() ? nullptr : it->second.get();
}

// A new name gets an empty slot from the map, which is how it is told from an existing one;
// created must therefore be set before the slot is filled.
Key& Key::AddChild(const std::wstring& name, bool* created) {
  auto& slot = m_children[FoldCase(name)];
  if (created) *created = !slot;
  if (!slot) slot = std::make_unique<Key>(name);
  return *slot;
}

bool Key::RemoveChild(std::wstring_view name) { return m_children.erase(FoldCase(name)) > 0; }

// The pointer leads into m_values, so adding or removing a value can invalidate it.
const Value* Key::FindValue(std::wstring_view name) const {
  const auto it = m_valueIndex.find(FoldCase(name));
  return it == m_valueIndex.end() ? nullptr : &m_values[it->second];
}

void Key::SetValue(const std::wstring& name, DWORD type, std::string data) {
  // The index entry takes the position that push_back fills next; for a known name emplace changes
  // nothing and yields the existing position.
  const auto found = m_valueIndex.emplace(FoldCase(name), m_values.size());
  if (found.second) {
    m_values.push_back(Value{name, type, std::move(data)});
  } else {
    Value& value = m_values[found.first->second];  // keeps the name it was first given
    value.type = type;
    value.data = std::move(data);
  }
}

bool Key::RemoveValue(std::wstring_view name) {
  const auto it = m_valueIndex.find(FoldCase(name));
  if (it == m_valueIndex.end()) return false;
  const size_t at = it->second;
  m_valueIndex.erase(it);
  m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(at));
  // Later values moved down one place: with A, B, C at 0, 1, 2, removing A leaves B at 0 and C at
  // 1.
  for (auto& entry : m_valueIndex)
    if (entry.second > at) --entry.second;
  return true;
}

// An empty path gives the root itself.
const Key* FindKey(const Hive& hive, const std::vector<std::wstring>& path) {
  const Key* key = &hive.root;
  for (const std::wstring& name : path)
    if (!(key = key->Child(name))) break;
  return key;
}

// On failure the hive keeps what the lines before the bad one put into it.
bool ParseHive(std::wstring_view text, Hive& hive, std::string& error) { return Parser(text, hive).Run(error); }

std::wstring WriteHive(const Hive& hive) {
  std::wstring out = kHeader;
  out += L"\n\n";
  WriteKey(out, hive.root, hive.root.name());
  return out;
}

}  // namespace reg
}  // namespace zeqx
