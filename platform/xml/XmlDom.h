// The document object model under the XML exchange node: the COM-style
// interfaces through which the data tree looks at an element's children and
// attributes and removes them.
//
// Every node object belongs to one document and keeps it alive. A node has
// one object at a time, so two interface pointers to the same node are
// equal, and the pointers that QueryInterface(IID_IUnknown) gives are equal
// too. A node removed from its document stays a valid object, with no
// parent, until its last reference goes. Calls answer HRESULTs and never
// throw; the smart pointers (IXMLDOMNodePtr, ...) hold the references.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/ComSupport.h"
#include "platform/mfc/CString.h"

namespace XTPXML {

enum DOMNodeType {
  NODE_INVALID = 0,
  NODE_ELEMENT = 1,
  NODE_ATTRIBUTE = 2,
  NODE_TEXT = 3,
  NODE_CDATA_SECTION = 4,
  NODE_PROCESSING_INSTRUCTION = 7,
  NODE_COMMENT = 8,
  NODE_DOCUMENT = 9,
  NODE_DOCUMENT_TYPE = 10,
};

struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;

struct IXMLDOMNode : IUnknown {
  // An element's or attribute's name; "#text", "#cdata-section",
  // "#comment", "#document" for those nodes; a processing instruction's target.
  virtual HRESULT STDMETHODCALLTYPE get_nodeName(CString* name) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_nodeType(DOMNodeType* type) = 0;
  // S_FALSE and NULL when the node has no parent (a document, an
  // attribute, a removed node).
  virtual HRESULT STDMETHODCALLTYPE get_parentNode(IXMLDOMNode** parent) = 0;
  // Every child, of every type, in document order. The list is taken when
  // asked for: later changes to the document do not show in it.
  virtual HRESULT STDMETHODCALLTYPE get_childNodes(IXMLDOMNodeList** list) = 0;
  // S_FALSE and NULL for a node that is not an element.
  virtual HRESULT STDMETHODCALLTYPE get_attributes(IXMLDOMNamedNodeMap** map) = 0;
  // E_INVALIDARG unless child is a child of this node; E_FAIL for a
  // document's declaration or document type, which stay. removed (may be
  // NULL) receives the removed node.
  virtual HRESULT STDMETHODCALLTYPE removeChild(IXMLDOMNode* child, IXMLDOMNode** removed) = 0;

 protected:
  ~IXMLDOMNode() = default;
};

struct IXMLDOMNodeList : IUnknown {
  // S_FALSE and NULL for an index outside 0 .. length - 1.
  virtual HRESULT STDMETHODCALLTYPE get_item(long index, IXMLDOMNode** item) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_length(long* length) = 0;

 protected:
  ~IXMLDOMNodeList() = default;
};

// An element's attributes in document order. Unlike a child list it is
// live: it always shows the element's attributes as they are now.
struct IXMLDOMNamedNodeMap : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_item(long index, IXMLDOMNode** item) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_length(long* length) = 0;
  // Removes the first attribute of that name (case counts). S_FALSE and
  // NULL when there is none. removed may be NULL.
  virtual HRESULT STDMETHODCALLTYPE removeNamedItem(const wchar_t* name, IXMLDOMNode** removed) = 0;

 protected:
  ~IXMLDOMNamedNodeMap() = default;
};

}  // namespace XTPXML

DECLARE_INTERFACE_ID(XTPXML::IXMLDOMNode, 0xcb70ab32, 0xaf72, 0x457d, 0x8e, 0xf8, 0x5f, 0x8c, 0xee, 0x8c, 0x89, 0x26);
DECLARE_INTERFACE_ID(XTPXML::IXMLDOMNodeList, 0x39be6cf6, 0x494b, 0x48c2, 0x86, 0x4c, 0x3e, 0xfb, 0xdf, 0x68, 0x95, 0x85);
DECLARE_INTERFACE_ID(XTPXML::IXMLDOMNamedNodeMap, 0x2b65f97c, 0x0609, 0x4bbe, 0xa4, 0x96, 0x93, 0x58, 0x9e, 0x86, 0x18, 0xac);

namespace XTPXML {
_COM_SMARTPTR_TYPEDEF(IXMLDOMNode);
_COM_SMARTPTR_TYPEDEF(IXMLDOMNodeList);
_COM_SMARTPTR_TYPEDEF(IXMLDOMNamedNodeMap);
}  // namespace XTPXML
