// Path addressing of CQXDataNode: "node\node\key" read and written in one
// call. The walk creates the nodes that are missing, for reads as well as
// for writes; the addressed node lives only for the one key access.
#include "datatree/QXDataNode.h"

namespace {

// Trims backslashes and spaces at both ends, splits at the last backslash
// and runs keyOp(node, key) on this node or on the node that the part
// before it names.
template <class KeyOp>
bool AtPath(CQXDataNode& node, const wchar_t* path, KeyOp keyOp) {
  CString text(path);
  text.TrimRight(L"\\ ");
  text.TrimLeft(L"\\ ");
  const int last = text.ReverseFind(L'\\');
  if (last < 0) return keyOp(node, text);
  const CString key = text.Mid(last + 1);
  text.Delete(last, text.GetLength() - last);  // leaves the node path
  CQXDataNodePtr addressed = node.GetNode(text);
  // A node on the way that could not be had ends the walk.
  if (addressed.get() == nullptr) return false;
  return keyOp(*addressed.get(), key);
}

}  // namespace

CQXDataNodePtr CQXDataNode::GetNode(const wchar_t* path) {
  CStringArray names;
  SplitPath(path, names);
  if (names.IsEmpty()) return CQXDataNodePtr();
  CQXDataNodePtr node = GetChild(names[0]);
  for (INT_PTR i = 1; i < names.GetSize() && node.get() != nullptr; ++i) node = node->GetChild(names[i]);
  return node;
}

// The splitter skips the backslashes at both ends of the path itself.
bool CQXDataNode::SplitPath(const wchar_t* path, CStringArray& names) {
  SeparateString(path, L'\\', names, false);
  return true;
}

bool CQXDataNode::GetValue(const wchar_t* path, CString& value, CString def) {
  return AtPath(*this, path, [&](CQXDataNode& n, const CString& key) { return n.GetAt(key, value, def); });
}
bool CQXDataNode::GetValue(const wchar_t* path, int& value, int def) {
  return AtPath(*this, path, [&](CQXDataNode& n, const CString& key) { return n.GetAt(key, value, def); });
}
bool CQXDataNode::GetValue(const wchar_t* path, long& value, long def) {
  return AtPath(*this, path, [&](CQXDataNode& n, const CString& key) { return n.GetAt(key, value, def); });
}
bool CQXDataNode::GetValue(const wchar_t* path, double& value, double def) {
  return AtPath(*this, path, [&](CQXDataNode& n, const CString& key) { return n.GetAt(key, value, def); });
}
bool CQXDataNode::GetValue(const wchar_t* path, tagRECT& value, tagRECT def) {
  return AtPath(*this, path, [&](CQXDataNode& n, const CString& key) { return n.GetAt(key, value, def); });
}

// The two-argument reads keep the value as it is when the key is missing.
bool CQXDataNode::GetValue(const wchar_t* path, CString& value) { return GetValue(path, value, CString(value)); }
bool CQXDataNode::GetValue(const wchar_t* path, int& value) { return GetValue(path, value, value); }
bool CQXDataNode::GetValue(const wchar_t* path, long& value) { return GetValue(path, value, value); }
bool CQXDataNode::GetValue(const wchar_t* path, double& value) { return GetValue(path, value, value); }
bool CQXDataNode::GetValue(const wchar_t* path, tagRECT& value) { return GetValue(path, value, tagRECT(value)); }

bool CQXDataNode::SetValue(const wchar_t* path, const wchar_t* value) {
  return AtPath(*this, path, [&](CQXDataNode& n, const CString& key) { return n.SetAt(key, CString(value)); });
}
bool CQXDataNode::SetValue(const wchar_t* path, int value) {
  return AtPath(*this, path, [&](CQXDataNode& n, const CString& key) { return n.SetAt(key, value); });
}
bool CQXDataNode::SetValue(const wchar_t* path, long value) {
  return AtPath(*this, path, [&](CQXDataNode& n, const CString& key) { return n.SetAt(key, value); });
}
bool CQXDataNode::SetValue(const wchar_t* path, double value) {
  return AtPath(*this, path, [&](CQXDataNode& n, const CString& key) { return n.SetAt(key, value); });
}
bool CQXDataNode::SetValue(const wchar_t* path, tagRECT value) {
  return AtPath(*this, path, [&](CQXDataNode& n, const CString& key) { return n.SetAt(key, value); });
}
