// The pugixml document that a root section object, every section taken
// from it and every DOM node object share, with what keeps their handles
// valid. pugixml works in UTF-8 here; text becomes wchar_t at this layer's
// edges only.
#pragma once

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/xml/XmlDom.h"

namespace zeqx::xml {

class DomNode;

class Document {
 public:
  pugi::xml_document doc;

  // False (and this document left empty) when the file cannot be read or
  // is not well-formed XML with an element. UTF-8 and UTF-16 are found by
  // BOM or declaration; a declaration of code page 936 (GB2312, GBK) is
  // followed, and one of any other encoding refused unless the bytes are
  // UTF-8 all the same.
  bool Load(const std::string& path);
  // The document as UTF-8 with a declaration, indented when formatted.
  std::string Serialize(bool formatted);

  // The first top-level element; removed nodes are never it.
  pugi::xml_node RootElement() const;
  // The child element of that name that nIndex others of the name precede.
  // A host asks whether a child exists and then takes it, so the last hit
  // of a first element is remembered.
  pugi::xml_node FindChild(pugi::xml_node parent, const char* name, int nIndex = 0);

  // Takes node out of the tree without freeing it: pugixml frees removed
  // nodes, while sections and DOM objects may still hold them. Removed
  // nodes live under a top-level element that is never written, until the
  // document goes. False, and nothing moved, for a node that no element
  // can hold (a declaration, a document type).
  bool Detach(pugi::xml_node node);
  // Removes an attribute; a DOM object that stands for it is moved onto a
  // copy that outlives the removal.
  void RemoveAttribute(pugi::xml_node element, pugi::xml_attribute attribute);
  bool IsRemovedStore(pugi::xml_node node) const { return node == m_removed; }

  // The one DOM object of a node or an attribute, with a new reference.
  static XTPXML::IXMLDOMNode* Wrap(const std::shared_ptr<Document>& self, pugi::xml_node node);
  static XTPXML::IXMLDOMNode* Wrap(const std::shared_ptr<Document>& self, pugi::xml_attribute attribute);

 private:
  friend class DomNode;
  bool ReadAsDeclared(const std::string& path);
  pugi::xml_node RemovedStore();

  size_t m_loadedSize = 0;  // of the file loaded, to size the text that saving makes
  pugi::xml_node m_removed;
  // The last FindChild hit; a removal forgets it. Adding an element cannot
  // change which child is the first of its name.
  pugi::xml_node m_foundParent, m_found;
  // DOM objects by the pugixml object they stand for; each erases itself.
  std::unordered_map<const void*, DomNode*> m_objects;
};

// Whether name is an XML name (letters, digits, '_', ':', '.', '-', not
// starting with a digit, '.' or '-'), so that a document never gets an
// element or attribute that would make it unreadable.
bool IsXmlName(const wchar_t* name);

}  // namespace zeqx::xml
