// One registry hive in memory, with its reader and writer for the
// "Windows Registry Editor Version 5.00" export format.
//
// Value data is kept as the bytes the caller stored (REG_SZ as UTF-16LE with
// whatever terminator it was given), so a round trip through the file gives
// back exactly those bytes: data that has no faithful text form is written
// in the hex(n): form.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/TextCodec.h"
#include "platform/win32/WinTypes.h"

namespace zeqx {
namespace reg {

// Keys nest at most this deep, in a file as through the functions, so that
// the recursive writer and destructor stay within the stack.
const size_t kMaxDepth = 512;

struct Value {
  std::wstring name;  // empty for the default value
  DWORD type = 0;
  std::string data;
};

class Key {
 public:
  explicit Key(std::wstring name) : m_name(std::move(name)) {}

  const std::wstring& name() const { return m_name; }

  // Sub-keys in the order of their folded names, which is the order of
  // enumeration and of the file.
  const std::map<std::wstring, std::unique_ptr<Key>>& children() const { return m_children; }
  Key* Child(std::wstring_view name) const;
  Key& AddChild(const std::wstring& name, bool* created = nullptr);
  bool RemoveChild(std::wstring_view name);

  // Values in the order they were first set.
  const std::vector<Value>& values() const { return m_values; }
  const Value* FindValue(std::wstring_view name) const;
  void SetValue(const std::wstring& name, DWORD type, std::string data);
  bool RemoveValue(std::wstring_view name);

 private:
  std::wstring m_name;
  std::map<std::wstring, std::unique_ptr<Key>> m_children;
  std::vector<Value> m_values;
  std::unordered_map<std::wstring, size_t> m_valueIndex;  // folded name -> position
};

struct Hive {
  explicit Hive(std::wstring rootName) : root(std::move(rootName)) {}
  Key root;  // named HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER
  TextEncoding encoding = TextEncoding::Utf8;
};

// The key at path below the root, or null.
const Key* FindKey(const Hive& hive, const std::vector<std::wstring>& path);
inline Key* FindKey(Hive& hive, const std::vector<std::wstring>& path) {
  return const_cast<Key*>(FindKey(static_cast<const Hive&>(hive), path));
}

// Fills hive (which must be empty) from the file's text. On failure error
// tells the line and the reason.
bool ParseHive(std::wstring_view text, Hive& hive, std::string& error);
std::wstring WriteHive(const Hive& hive);

}  // namespace reg
}  // namespace zeqx
