// The child operations of CQXDataNode. A child node is a new node over a
// section object that this node's section hands out, bound to this node's
// file; it is independent of this node and shares its document.
#include "datatree/QXDataNode.h"

using XTPXML::IXMLDOMNode;
using XTPXML::IXMLDOMNodePtr;

namespace {

// The element children that GetChildNodes collected, each with the
// reference it came with, released when the collection goes.
class ChildElements : public CQXArray<IXMLDOMNode*> {
 public:
  ChildElements() = default;
  // The array holds plain pointers, so a copied collection would release each element's reference
  // a second time.
  ChildElements(const ChildElements&) = delete;
  ChildElements& operator=(const ChildElements&) = delete;
  // Runs on every way out of the owner's scope, so the early returns in GetChild and the exception
  // raised in RemoveAll leak no reference.
  ~ChildElements() {
    for (INT_PTR i = 0; i < GetSize(); ++i) GetAt(i)->Release();
  }
};

// The section's element, or an empty holder.
IXMLDOMNodePtr SectionElement(CXTPPropExchangeXMLNode* pSection) {
  // Accepts NULL because RemoveAll calls it without first asking IsNodeReady.
  return pSection ? pSection->GetSectionNode() : IXMLDOMNodePtr();
}

bool ReadNodeName(IXMLDOMNode* node, CString& name) { return SUCCEEDED(node->get_nodeName(&name)); }

}  // namespace

CQXDataNodePtr CQXDataNode::MakeChild(CXTPPropExchangeXMLNode* pSection) {
  CQXDataNode* child = new CQXDataNode(pSection, m_strFile);
  // The child's constructor keeps pSection only when Attach could prepare it; otherwise m_pNode
  // stays null and the reference is still ours to release. A NULL pSection compares equal and is
  // not touched. The result is a node object either way, so callers learn from IsNodeReady whether
  // it is usable.
  if (child->m_pNode != pSection) pSection->InternalRelease();
  return CQXDataNodePtr(child);
}

bool CQXDataNode::GetChildNodes(IXMLDOMNodePtr pElement, CQXArray<IXMLDOMNode*>& arrNodes) {
  XTPXML::IXMLDOMNodeListPtr children;
  long length = 0;
  // A list that cannot be read counts as no children: nothing is appended and the answer is still
  // true.
  if (FAILED(pElement->get_childNodes(&children)) || !children || FAILED(children->get_length(&length))) return true;
  for (long i = 0; i < length; ++i) {
    IXMLDOMNodePtr item;
    XTPXML::DOMNodeType type = XTPXML::NODE_INVALID;
    if (FAILED(children->get_item(i, &item)) || !item || FAILED(item->get_nodeType(&type))) continue;
    // Detach hands the holder's reference to the array; without it the holder would release the
    // element at the end of this pass and leave a dangling pointer behind.
    if (type == XTPXML::NODE_ELEMENT) arrNodes.Add(item.Detach());
  }
  return true;
}

int CQXDataNode::GetChildsCount() {
  if (!IsNodeReady()) return 0;
  const IXMLDOMNodePtr element = SectionElement(m_pNode);
  if (!element) return 0;
  ChildElements children;
  GetChildNodes(element, children);
  return static_cast<int>(children.GetSize());
}

bool CQXDataNode::HasChild(const wchar_t* lpszName) {
  if (!IsNodeReady() || !lpszName) return false;
  if (*lpszName != L'\0') return m_pNode->IsSectionExists(lpszName) != FALSE;
  return GetChildsCount() > 0;
}

bool CQXDataNode::HasChild(CQXDataNode* pNode) {
  if (!pNode || !pNode->IsNodeReady() || !IsNodeReady()) return false;
  IXMLDOMNodePtr parent;
  const IXMLDOMNodePtr child = SectionElement(pNode->m_pNode);
  if (!child || FAILED(child->get_parentNode(&parent)) || !parent) return false;
  const IXMLDOMNodePtr element = SectionElement(m_pNode);
  if (!element) return false;
  if (parent == element) return true;
  // Two interface pointers to one object may differ; COM promises identity only for IUnknown, so
  // that decides when the direct comparison fails.
  const IUnknownPtr a(parent), b(element);
  return a && a == b;
}

CQXDataNodePtr CQXDataNode::GetChild(const wchar_t* lpszName) {
  // Only the creating path switches this node to storing; an existing child is opened in the
  // current direction.
  if (!HasChild(lpszName)) return AddChild(lpszName);
  return MakeChild(m_pNode->GetSection(lpszName));
}

CQXDataNodePtr CQXDataNode::GetChild(int nIndex) {
  if (!IsNodeReady()) return CQXDataNodePtr();
  const IXMLDOMNodePtr element = SectionElement(m_pNode);
  if (!element) return CQXDataNodePtr();
  ChildElements children;
  GetChildNodes(element, children);
  if (nIndex < 0 || nIndex >= children.GetSize()) return CQXDataNodePtr();
  CString name;
  if (!ReadNodeName(children[nIndex], name)) return CQXDataNodePtr();
  // The section of a name is its first element; the elements of the same
  // name before this one say which of them it is.
  int sameNameBefore = 0;
  for (int i = 0; i < nIndex; ++i) {
    CString other;
    if (ReadNodeName(children[i], other) && other == name) ++sameNameBefore;
  }
  // With children a, b, a, a and nIndex 3 the name is "a" and positions 0 and 2 match, so section
  // 2 of "a" is asked for.
  return MakeChild(m_pNode->GetSection(name, sameNameBefore));
}

CQXDataNodePtr CQXDataNode::AddChild(const wchar_t* lpszName) {
  if (!IsNodeReady() || HasChild(lpszName)) return CQXDataNodePtr();
  return AddChildForTree(lpszName);
}

CQXDataNodePtr CQXDataNode::GetChildForTree(const wchar_t* lpszName) {
  if (!IsNodeReady()) return CQXDataNodePtr();
  return MakeChild(m_pNode->GetSection(lpszName));
}

CQXDataNodePtr CQXDataNode::AddChildForTree(const wchar_t* lpszName) {
  if (!IsNodeReady()) return CQXDataNodePtr();
  // Must precede GetSection: while loading, a missing name is not created.
  if (m_pNode->IsLoading()) m_pNode->SetLoading(FALSE);
  return MakeChild(m_pNode->GetSection(lpszName));
}

bool CQXDataNode::RemoveChild(CQXDataNode* pNode) {
  // HasChild refuses a deeper descendant, and this node itself, so only a direct child's element
  // can be taken out.
  if (!pNode || !pNode->IsNodeReady() || !HasChild(pNode)) return false;
  if (m_pNode->IsLoading()) m_pNode->SetLoading(FALSE);
  // The element goes first, since Detech clears the m_pNode needed to reach it.
  pNode->m_pNode->EmptySection();
  pNode->Detech();
  return true;
}

bool CQXDataNode::RemoveAll() {
  const IXMLDOMNodePtr element = SectionElement(m_pNode);
  if (!element) return false;
  // Collected before the first removal, so the loop does not walk a list that shrinks under it.
  ChildElements children;
  GetChildNodes(element, children);
  for (INT_PTR i = 0; i < children.GetSize(); ++i) {
    IXMLDOMNodePtr removed;
    const HRESULT hr = element->removeChild(children[i], &removed);
    // Children removed before the failing one stay removed.
    if (FAILED(hr)) _com_issue_error(hr);
  }
  return true;
}
