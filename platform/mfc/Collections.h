// MFC's collection classes that the library's interfaces use: CArray,
// CStringArray, CMapStringToPtr and CMapStringToString, over the standard
// containers. Indexes are int (INT_PTR in MFC); map keys are compared
// exactly, case included, as MFC hashes them.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/mfc/CString.h"

// An iteration position of a map; NULL ends the iteration.
struct ZeqxPositionTag;
typedef ZeqxPositionTag* POSITION;

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
 public:
  CArray() = default;

  INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  bool IsEmpty() const { return m_items.empty(); }
  INT_PTR GetUpperBound() const { return GetSize() - 1; }
  // Grows or shrinks to size; new elements are value-initialised.
  void SetSize(INT_PTR size, INT_PTR /*growBy*/ = -1) { m_items.resize(size < 0 ? 0 : static_cast<size_t>(size)); }

  const TYPE& GetAt(INT_PTR index) const { return m_items.at(static_cast<size_t>(index)); }
  TYPE& ElementAt(INT_PTR index) { return m_items.at(static_cast<size_t>(index)); }
  void SetAt(INT_PTR index, ARG_TYPE item) { m_items.at(static_cast<size_t>(index)) = item; }
  const TYPE& operator[](INT_PTR index) const { return GetAt(index); }
  TYPE& operator[](INT_PTR index) { return ElementAt(index); }
  const TYPE* GetData() const { return m_items.data(); }
  TYPE* GetData() { return m_items.data(); }

  // The index of the new element.
  INT_PTR Add(ARG_TYPE item) {
    m_items.push_back(item);
    return GetUpperBound();
  }
  INT_PTR Append(const CArray& other) {
    const INT_PTR first = GetSize();
    m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
    return first;
  }
  void Copy(const CArray& other) { m_items = other.m_items; }
  void InsertAt(INT_PTR index, ARG_TYPE item, INT_PTR count = 1) {
    if (index > GetSize()) SetSize(index);
    m_items.insert(m_items.begin() + index, static_cast<size_t>(count), item);
  }
  void RemoveAt(INT_PTR index, INT_PTR count = 1) {
    m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
  }
  void RemoveAll() { m_items.clear(); }

 private:
  std::vector<TYPE> m_items;
};

class CStringArray : public CArray<CString, const wchar_t*> {};

namespace zeqx {

// The map behind CMapStringToPtr and CMapStringToString: entries in a
// vector, so that a POSITION is an index and iteration needs no node
// allocation; removal moves the last entry into the hole.
template <class VALUE>
class StringMap {
 public:
  explicit StringMap(INT_PTR /*blockSize*/ = 10) {}

  INT_PTR GetCount() const { return static_cast<INT_PTR>(m_entries.size()); }
  INT_PTR GetSize() const { return GetCount(); }
  bool IsEmpty() const { return m_entries.empty(); }
  void InitHashTable(UINT size, bool /*allocNow*/ = true) { m_index.reserve(size); }

  bool Lookup(const wchar_t* key, VALUE& value) const {
    const auto it = m_index.find(Key(key));
    if (it == m_index.end()) return false;
    value = m_entries[it->second].second;
    return true;
  }
  void SetAt(const wchar_t* key, VALUE value) { (*this)[key] = std::move(value); }
  VALUE& operator[](const wchar_t* key) {
    const auto [it, added] = m_index.emplace(Key(key), m_entries.size());
    if (added) m_entries.emplace_back(CString(key), VALUE());
    return m_entries[it->second].second;
  }
  bool RemoveKey(const wchar_t* key) {
    const auto it = m_index.find(Key(key));
    if (it == m_index.end()) return false;
    const size_t hole = it->second;
    m_index.erase(it);
    if (hole + 1 != m_entries.size()) {
      m_entries[hole] = std::move(m_entries.back());
      m_index[m_entries[hole].first.str()] = hole;
    }
    m_entries.pop_back();
    return true;
  }
  void RemoveAll() {
    m_entries.clear();
    m_index.clear();
  }

  POSITION GetStartPosition() const { return m_entries.empty() ? nullptr : ToPosition(0); }
  void GetNextAssoc(POSITION& pos, CString& key, VALUE& value) const {
    const size_t i = reinterpret_cast<size_t>(pos) - 1;
    key = m_entries[i].first;
    value = m_entries[i].second;
    pos = i + 1 < m_entries.size() ? ToPosition(i + 1) : nullptr;
  }

 private:
  static std::wstring Key(const wchar_t* key) { return key ? std::wstring(key) : std::wstring(); }
  static POSITION ToPosition(size_t i) { return reinterpret_cast<POSITION>(i + 1); }

  std::vector<std::pair<CString, VALUE>> m_entries;
  std::unordered_map<std::wstring, size_t> m_index;
};

}  // namespace zeqx

class CMapStringToPtr : public zeqx::StringMap<void*> {
 public:
  using StringMap::StringMap;
};

class CMapStringToString : public zeqx::StringMap<CString> {
 public:
  using StringMap::StringMap;
};
