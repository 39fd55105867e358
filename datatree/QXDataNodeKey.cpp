// CQXDataNode: the typed keys of a node, which are the attributes of its
// element, by name and by index.
#include "datatree/QXDataNode.h"

namespace {

// The section's exchange function for each value type. Storing ignores the
// default.
BOOL Exchange(CXTPPropExchangeXMLNode& section, const wchar_t* key, CString& value, const CString& def) {
  return section.ExchangeString(key, value, def);
}
// A non-const reference binds only to a variable of exactly its type, so an int and a long can
// never end up in each other's exchange function.
BOOL Exchange(CXTPPropExchangeXMLNode& section, const wchar_t* key, int& value, int def) {
  return section.ExchangeInt(key, value, def);
}
BOOL Exchange(CXTPPropExchangeXMLNode& section, const wchar_t* key, long& value, long def) {
  return section.ExchangeLong(key, value, def);
}
BOOL Exchange(CXTPPropExchangeXMLNode& section, const wchar_t* key, double& value, double def) {
  return section.ExchangeDouble(key, value, def);
}
BOOL Exchange(CXTPPropExchangeXMLNode& section, const wchar_t* key, tagRECT& value, const tagRECT& def) {
  return section.ExchangeRect(key, value, def);
}

// The attribute map of the section's element; empty when there is none.
XTPXML::IXMLDOMNamedNodeMapPtr Attributes(CXTPPropExchangeXMLNode* section) {
  // Goes to the document directly and does not depend on the section's direction. Callers must
  // test the result, which is empty for a NULL section, a section without an element or a failed
  // query.
  XTPXML::IXMLDOMNamedNodeMapPtr map;
  const XTPXML::IXMLDOMNodePtr element = section ? section->GetSectionNode() : nullptr;
  if (element && FAILED(element->get_attributes(&map))) map = nullptr;
  return map;
}

}  // namespace

// Value is taken by non-const reference because one Exchange signature serves both directions; the
// SetAt overloads pass their own by-value parameter, so a caller's variable is never reached.
template <class Value>
bool CQXDataNode::SetByName(const wchar_t* lpszKey, Value& value) {
  if (!IsNodeReady()) return false;
  // The direction decides what Exchange does: on a loading section this call would read the key
  // into value and leave the document unchanged.
  if (m_pNode->IsLoading()) m_pNode->SetLoading(FALSE);
  return Exchange(*m_pNode, lpszKey, value, Value{}) != FALSE;
}

template <class Value>
bool CQXDataNode::GetByName(const wchar_t* lpszKey, Value& value, const Value& def) {
  if (!IsNodeReady()) return false;
  // The reverse of SetByName: on a storing section the exchange would write the caller's current
  // value into the document instead of reading the key. The section stays in loading until an
  // operation needs storing or Detech restores the saved direction.
  if (!m_pNode->IsLoading()) m_pNode->SetLoading(TRUE);
  return Exchange(*m_pNode, lpszKey, value, def) != FALSE;
}

// Turns the index into the attribute's name and goes on by name. Names are unique within an
// element, so this reaches the same key; an index without a key stops at GetKey, which is why this
// form can change keys but never add one.
template <class Value>
bool CQXDataNode::SetByIndex(int nIndex, Value& value) {
  CString key;
  return GetKey(nIndex, key) && SetByName(key, value);
}

template <class Value>
bool CQXDataNode::GetByIndex(int nIndex, Value& value, const Value& def) {
  CString key;
  if (GetKey(nIndex, key)) return GetByName(key, value, def);
  // Reached for an index without a key and also for a node that is not ready, where a read by name
  // would leave value alone. In the two-argument reads def is value itself: with n = 7 and three
  // keys, GetAt(9, n) assigns 7 to itself and answers false.
  value = def;
  return false;
}

bool CQXDataNode::SetAt(const wchar_t* lpszKey, CString strValue) { return SetByName(lpszKey, strValue); }
bool CQXDataNode::SetAt(const wchar_t* lpszKey, int nValue) { return SetByName(lpszKey, nValue); }
bool CQXDataNode::SetAt(const wchar_t* lpszKey, long nValue) { return SetByName(lpszKey, nValue); }
bool CQXDataNode::SetAt(const wchar_t* lpszKey, double dValue) { return SetByName(lpszKey, dValue); }
bool CQXDataNode::SetAt(const wchar_t* lpszKey, tagRECT rcValue) { return SetByName(lpszKey, rcValue); }
// A literal 0 as first argument is an int, so it selects these index overloads and is not taken
// for a null key name.
bool CQXDataNode::SetAt(int nIndex, CString strValue) { return SetByIndex(nIndex, strValue); }
bool CQXDataNode::SetAt(int nIndex, int nValue) { return SetByIndex(nIndex, nValue); }
bool CQXDataNode::SetAt(int nIndex, long nValue) { return SetByIndex(nIndex, nValue); }
bool CQXDataNode::SetAt(int nIndex, double dValue) { return SetByIndex(nIndex, dValue); }

// Value is deduced from both the target and the default, so the two must have the same type in
// each of these overloads.
bool CQXDataNode::GetAt(const wchar_t* lpszKey, CString& strValue, CString strDefault) {
  return GetByName(lpszKey, strValue, strDefault);
}
bool CQXDataNode::GetAt(const wchar_t* lpszKey, int& nValue, int nDefault) { return GetByName(lpszKey, nValue, nDefault); }
bool CQXDataNode::GetAt(const wchar_t* lpszKey, long& nValue, long nDefault) { return GetByName(lpszKey, nValue, nDefault); }
bool CQXDataNode::GetAt(const wchar_t* lpszKey, double& dValue, double dDefault) {
  return GetByName(lpszKey, dValue, dDefault);
}
bool CQXDataNode::GetAt(const wchar_t* lpszKey, tagRECT& rcValue, tagRECT rcDefault) {
  return GetByName(lpszKey, rcValue, rcDefault);
}
// The two-argument reads take the value's current content as the default,
// so a missing key leaves it as it was. The value serves as its own
// default: the exchange functions copy the default before they assign.
bool CQXDataNode::GetAt(const wchar_t* lpszKey, CString& strValue) { return GetByName(lpszKey, strValue, strValue); }
bool CQXDataNode::GetAt(const wchar_t* lpszKey, int& nValue) { return GetByName(lpszKey, nValue, nValue); }
bool CQXDataNode::GetAt(const wchar_t* lpszKey, long& nValue) { return GetByName(lpszKey, nValue, nValue); }
bool CQXDataNode::GetAt(const wchar_t* lpszKey, double& dValue) { return GetByName(lpszKey, dValue, dValue); }

bool CQXDataNode::GetAt(int nIndex, CString& strValue, CString strDefault) {
  return GetByIndex(nIndex, strValue, strDefault);
}
bool CQXDataNode::GetAt(int nIndex, int& nValue, int nDefault) { return GetByIndex(nIndex, nValue, nDefault); }
bool CQXDataNode::GetAt(int nIndex, long& nValue, long nDefault) { return GetByIndex(nIndex, nValue, nDefault); }
bool CQXDataNode::GetAt(int nIndex, double& dValue, double dDefault) { return GetByIndex(nIndex, dValue, dDefault); }
bool CQXDataNode::GetAt(int nIndex, CString& strValue) { return GetByIndex(nIndex, strValue, strValue); }
bool CQXDataNode::GetAt(int nIndex, int& nValue) { return GetByIndex(nIndex, nValue, nValue); }
bool CQXDataNode::GetAt(int nIndex, long& nValue) { return GetByIndex(nIndex, nValue, nValue); }
bool CQXDataNode::GetAt(int nIndex, double& dValue) { return GetByIndex(nIndex, dValue, dValue); }

int CQXDataNode::GetKeyCount() {
  if (!IsNodeReady()) return 0;
  const XTPXML::IXMLDOMNamedNodeMapPtr map = Attributes(m_pNode);
  long length = 0;
  // The whole && expression is the condition, so a missing map or a failed count gives 0.
  return map && SUCCEEDED(map->get_length(&length)) ? static_cast<int>(length) : 0;
}

bool CQXDataNode::GetKey(int nIndex, CString& strKey) {
  if (!IsNodeReady()) return false;
  const XTPXML::IXMLDOMNamedNodeMapPtr map = Attributes(m_pNode);
  long length = 0;
  XTPXML::IXMLDOMNodePtr item;
  CString name;
  // With three attributes the indexes 0 to 2 are served, and 3 is refused before get_item is
  // asked.
  if (!map || FAILED(map->get_length(&length)) || nIndex >= length || FAILED(map->get_item(nIndex, &item)) ||
      !item || FAILED(item->get_nodeName(&name))) {
    return false;
  }
  // Assigned only after every step has succeeded, which is what keeps strKey untouched on failure.
  strKey = name;
  return true;
}

// The keys behind the removed one move down: after RemoveKey(0) on a, b, c, key b has index 0 and
// c has index 1. A loop that removes by index should therefore run from the last key to the first.
bool CQXDataNode::RemoveKey(int nIndex) {
  CString key;
  return GetKey(nIndex, key) && RemoveKey(key);
}

bool CQXDataNode::RemoveKey(const wchar_t* lpszKey) {
  const XTPXML::IXMLDOMNamedNodeMapPtr map = Attributes(m_pNode);
  // Compared with S_OK and not tested with SUCCEEDED, because removing a name that is not there
  // returns S_FALSE, which is a success code.
  return map && map->removeNamedItem(lpszKey, nullptr) == S_OK;
}

bool CQXDataNode::RemoveAllKey() {
  const XTPXML::IXMLDOMNamedNodeMapPtr map = Attributes(m_pNode);
  long length = 0;
  // An element without attributes passes this test, skips the loop and gives true. The count is
  // taken once and serves as the loop counter: for a, b, c it runs 3, 2, 1, and each pass removes
  // what is then at index 0.
  if (!map || FAILED(map->get_length(&length))) return false;
  // Always the first: each removal moves the others down.
  for (; length > 0; --length) {
    XTPXML::IXMLDOMNodePtr item;
    CString name;
    if (FAILED(map->get_item(0, &item)) || !item || FAILED(item->get_nodeName(&name)) ||
        map->removeNamedItem(name, nullptr) != S_OK) {
      // Stops at the first failure; the keys removed in earlier passes are not put back.
      return false;
    }
  }
  return true;
}
