// The shared pugixml document and the DOM node, node list and attribute map
// objects over it.
#include "platform/xml/XmlDocument_p.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/base/FileSystem.h"
#include "platform/base/TextCodec.h"
#include "platform/com/ComObject.h"
#include "platform/win32/LastError.h"
#include "platform/xml/XTPPropExchangeXML.h"

namespace zeqx::xml {
namespace {

// The gaps at 0xD7 and 0xF7 leave out the multiplication and division signs, and the one from
// 0xD800 leaves out surrogates. The terminator 0 is in no range either, which is how IsXmlName
// rejects an empty name.
bool IsNameStart(wchar_t c) {
  const auto u = static_cast<char32_t>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u == ':' ||
         (u >= 0xC0 && u <= 0xD6) || (u >= 0xD8 && u <= 0xF6) || (u >= 0xF8 && u <= 0x2FF) ||
         (u >= 0x370 && u <= 0x37D) || (u >= 0x37F && u <= 0x1FFF) || (u >= 0x200C && u <= 0x200D) ||
         (u >= 0x2070 && u <= 0x218F) || (u >= 0x2C00 && u <= 0x2FEF) || (u >= 0x3001 && u <= 0xD7FF) ||
         (u >= 0xF900 && u <= 0xFDCF) || (u >= 0xFDF0 && u <= 0xFFFD) || (u >= 0x10000 && u <= 0xEFFFF);
}

bool IsNameChar(wchar_t c) {
  const auto u = static_cast<char32_t>(c);
  return IsNameStart(c) || u == '-' || u == '.' || (u >= '0' && u <= '9') || u == 0xB7 ||
         (u >= 0x300 && u <= 0x36F) || (u >= 0x203F && u <= 0x2040);
}

// Whether some node lies more than limit levels below top, which indenting
// would give more than limit indents: the output would grow with the
// square of the depth.
bool NestedDeeperThan(pugi::xml_node top, unsigned limit) {
  unsigned depth = 0;  // of n below top
  // The walk goes first child, next sibling, parent, without recursion, so a very deep document
  // cannot exhaust the stack. With limit 100 it stops at the first node 101 levels below top.
  for (pugi::xml_node n = top; n;) {
    if (n.first_child()) {
      n = n.first_child();
      if (++depth > limit) return true;
      continue;
    }
    // Climbs to the nearest node with a sibling still to visit, undoing one level of depth for
    // each step. It stops at top, whose own siblings are not part of the question.
    while (n != top && !n.next_sibling()) {
      n = n.parent();
      --depth;
    }
    n = n == top ? pugi::xml_node() : n.next_sibling();
  }
  return false;
}

// pugixml delivers its output in pieces; they are joined here, and Serialize moves the string out
// at the end.
class StringWriter : public pugi::xml_writer {
 public:
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};


// Gives *out the object with the reference it already carries: S_OK, or
// S_FALSE for none.
template <class T>
HRESULT Hand(T* object, T** out) {
  *out = object;
  return object ? S_OK : S_FALSE;
}

// A snapshot: the nodes are those present when the list was made. One removed later is still
// listed and still valid, because Detach moves nodes without freeing them and m_doc keeps the
// document alive.
class NodeList final : public ComObject<XTPXML::IXMLDOMNodeList, ULONG> {
 public:
  NodeList(std::shared_ptr<Document> doc, std::vector<pugi::xml_node> nodes)
      : m_doc(std::move(doc)), m_nodes(std::move(nodes)) {}

  HRESULT STDMETHODCALLTYPE get_item(long index, XTPXML::IXMLDOMNode** item) override {
    if (!item) return E_POINTER;
    // An index outside the list is no error: the caller gets NULL and S_FALSE.
    if (index < 0 || static_cast<size_t>(index) >= m_nodes.size()) return Hand<XTPXML::IXMLDOMNode>(nullptr, item);
    return Hand(Document::Wrap(m_doc, m_nodes[static_cast<size_t>(index)]), item);
  }
  HRESULT STDMETHODCALLTYPE get_length(long* length) override {
    if (!length) return E_POINTER;
    *length = static_cast<long>(m_nodes.size());
    return S_OK;
  }

 private:
  std::shared_ptr<Document> m_doc;
  std::vector<pugi::xml_node> m_nodes;
};

// Unlike NodeList this is a live view that walks the element's attributes on each call. After item
// 0 is removed the former item 1 is item 0, so a loop that removes by index must allow for the
// shift.
class AttributeMap final : public ComObject<XTPXML::IXMLDOMNamedNodeMap, ULONG> {
 public:
  AttributeMap(std::shared_ptr<Document> doc, pugi::xml_node element) : m_doc(std::move(doc)), m_element(element) {}

  HRESULT STDMETHODCALLTYPE get_item(long index, XTPXML::IXMLDOMNode** item) override {
    if (!item) return E_POINTER;
    // A negative index starts from an empty attribute and so ends as S_FALSE, like one past the
    // last.
    pugi::xml_attribute a = index < 0 ? pugi::xml_attribute() : m_element.first_attribute();
    for (long i = 0; a && i < index; ++i) a = a.next_attribute();
    return Hand(a ? Document::Wrap(m_doc, a) : nullptr, item);
  }
  HRESULT STDMETHODCALLTYPE get_length(long* length) override {
    if (!length) return E_POINTER;
    long n = 0;
    for (pugi::xml_attribute a = m_element.first_attribute(); a; a = a.next_attribute()) ++n;
    *length = n;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE removeNamedItem(const wchar_t* name, XTPXML::IXMLDOMNode** removed) override {
    if (removed) *removed = nullptr;
    const std::string key = WideToUtf8(name ? name : L"");
    pugi::xml_attribute a = m_element.first_attribute();
    while (a && key != a.name()) a = a.next_attribute();
    if (!a) return S_FALSE;
    // Wrapping must come before the removal: it enters the DOM object in m_objects, where
    // RemoveAttribute finds it and moves it onto a copy. Wrapped afterwards, the object would
    // stand for a freed attribute.
    if (removed) *removed = Document::Wrap(m_doc, a);
    m_doc->RemoveAttribute(m_element, a);
    return S_OK;
  }

 private:
  std::shared_ptr<Document> m_doc;
  pugi::xml_node m_element;
};

}  // namespace

// One object per pugixml node or attribute (Document::m_objects), so that
// identity holds across every way of reaching a node.
class DomNode final : public ComObject<XTPXML::IXMLDOMNode, ULONG> {
 public:
  // The two Wrap functions set either node or attribute and leave the other empty; the methods
  // test m_attribute to tell which. Create objects through Wrap only, since emplace does not
  // replace an entry already there.
  DomNode(std::shared_ptr<Document> doc, pugi::xml_node node, pugi::xml_attribute attribute)
      : m_doc(std::move(doc)), m_node(node), m_attribute(attribute) {
    m_doc->m_objects.emplace(Key(), this);
  }

  // The address of the pugixml object serves as identity. A node keeps its address when Detach
  // moves it, so its entry stays right; an attribute is copied instead, which is why MoveTo
  // exists.
  const void* Key() const {
    return m_attribute ? static_cast<const void*>(m_attribute.internal_object())
                       : static_cast<const void*>(m_node.internal_object());
  }
  void MoveTo(pugi::xml_attribute copy) {
    // The old entry has to go first, because Key() is computed from m_attribute and changes with
    // the next line.
    m_doc->m_objects.erase(Key());
    m_attribute = copy;
    m_doc->m_objects.emplace(Key(), this);
  }

  HRESULT STDMETHODCALLTYPE get_nodeName(CString* name) override {
    if (!name) return E_POINTER;
    if (m_attribute) {
      *name = CString(Utf8ToWide(m_attribute.name()));
      return S_OK;
    }
    switch (m_node.type()) {
      case pugi::node_pcdata: *name = L"#text"; break;
      case pugi::node_cdata: *name = L"#cdata-section"; break;
      case pugi::node_comment: *name = L"#comment"; break;
      case pugi::node_document: *name = L"#document"; break;
      case pugi::node_doctype: {
        // pugixml keeps a document type as one text, and the name ends at the first blank or '['.
        // For "note [<!ENTITY a 'b'>]" that is position 4, giving "note"; without either the whole
        // text is the name.
        const std::string_view text = m_node.value();
        *name = CString(Utf8ToWide(text.substr(0, text.find_first_of(" \t\r\n["))));
        break;
      }
      default: *name = CString(Utf8ToWide(m_node.name())); break;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_nodeType(XTPXML::DOMNodeType* type) override {
    if (!type) return E_POINTER;
    if (m_attribute) {
      *type = XTPXML::NODE_ATTRIBUTE;
      return S_OK;
    }
    switch (m_node.type()) {
      case pugi::node_element: *type = XTPXML::NODE_ELEMENT; break;
      case pugi::node_pcdata: *type = XTPXML::NODE_TEXT; break;
      case pugi::node_cdata: *type = XTPXML::NODE_CDATA_SECTION; break;
      case pugi::node_comment: *type = XTPXML::NODE_COMMENT; break;
      case pugi::node_pi:
      // pugixml gives the XML declaration a type of its own, while callers see it as a processing
      // instruction.
      case pugi::node_declaration: *type = XTPXML::NODE_PROCESSING_INSTRUCTION; break;
      case pugi::node_document: *type = XTPXML::NODE_DOCUMENT; break;
      case pugi::node_doctype: *type = XTPXML::NODE_DOCUMENT_TYPE; break;
      default: *type = XTPXML::NODE_INVALID; break;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_parentNode(XTPXML::IXMLDOMNode** parent) override {
    if (!parent) return E_POINTER;
    // An attribute reports no parent, as in the DOM. A detached node reports none either, since
    // its parent is the store for removed nodes, but nodes below it still report theirs.
    const pugi::xml_node p = m_attribute ? pugi::xml_node() : m_node.parent();
    return Hand(p && !m_doc->IsRemovedStore(p) ? Document::Wrap(m_doc, p) : nullptr, parent);
  }
  HRESULT STDMETHODCALLTYPE get_childNodes(XTPXML::IXMLDOMNodeList** list) override {
    if (!list) return E_POINTER;
    std::vector<pugi::xml_node> nodes;
    if (!m_attribute) {
      for (pugi::xml_node c = m_node.first_child(); c; c = c.next_sibling()) {
        // The store is a child of the document node, so it would otherwise show up in the
        // document's own list.
        if (!m_doc->IsRemovedStore(c)) nodes.push_back(c);
      }
    }
    return Hand<XTPXML::IXMLDOMNodeList>(new NodeList(m_doc, std::move(nodes)), list);
  }
  HRESULT STDMETHODCALLTYPE get_attributes(XTPXML::IXMLDOMNamedNodeMap** map) override {
    if (!map) return E_POINTER;
    // The XML declaration has attributes in pugixml too, but only elements get a map; other nodes
    // give NULL and S_FALSE.
    const bool element = !m_attribute && m_node.type() == pugi::node_element;
    return Hand<XTPXML::IXMLDOMNamedNodeMap>(element ? new AttributeMap(m_doc, m_node) : nullptr, map);
  }
  HRESULT STDMETHODCALLTYPE removeChild(XTPXML::IXMLDOMNode* child, XTPXML::IXMLDOMNode** removed) override {
    if (removed) *removed = nullptr;
    // The cast gives NULL for a NULL child and for an object of another class, and both are
    // refused. The child must also be a node of this same document and directly below this one.
    auto* node = dynamic_cast<DomNode*>(child);
    if (!node || node->m_doc != m_doc || node->m_attribute || m_attribute || !node->m_node ||
        node->m_node.parent() != m_node) {
      return E_INVALIDARG;
    }
    // Fails for a declaration or document type, which then stays where it was.
    if (!m_doc->Detach(node->m_node)) return E_FAIL;
    if (removed) {
      // The caller gets a reference to the same object it passed in, which now stands for the
      // detached node.
      node->AddRef();
      *removed = node;
    }
    return S_OK;
  }

 private:
  // The map holds plain pointers, so the entry must not outlive the object. m_doc is released only
  // after this body, so the map still exists even when this object is the document's last holder.
  ~DomNode() override { m_doc->m_objects.erase(Key()); }

  std::shared_ptr<Document> m_doc;
  pugi::xml_node m_node;
  pugi::xml_attribute m_attribute;
};

// Call this on a new Document, as LoadFromFile does: the handles in m_removed and m_found and the
// entries in m_objects are not cleared here.
bool Document::Load(const std::string& path) {
  // Whitespace-only text is dropped so that re-indenting on save does not
  // let it grow; other text, comments and instructions are kept as they are.
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (!error && size > kMaxXmlFileBytes) {
    SetLastError(ERROR_FILE_TOO_LARGE);
    return false;
  }
  // A size that could not be read does not fail the load; load_file below decides whether the file
  // is usable.
  m_loadedSize = error ? 0 : static_cast<size_t>(size);
  const pugi::xml_parse_result result = doc.load_file(path.c_str(), pugi::parse_full, pugi::encoding_auto);
  // The order matters: ReadAsDeclared may parse the file a second time, so the root element is
  // looked for only afterwards. A document that pugixml recognised as another encoding is already
  // converted and needs no second look.
  if (result && (result.encoding != pugi::encoding_utf8 || ReadAsDeclared(path)) && RootElement()) return true;
  doc.reset();
  if (result.status == pugi::status_out_of_memory) throw std::bad_alloc();  // the entry point reports it
  return false;
}

// pugixml takes a document for UTF-8 unless a BOM or its first bytes show
// UTF-16 or UTF-32, or its declaration names Latin-1; saving then labels it
// UTF-8. So a document that declares another encoding is read again from
// code page 936 when it names that (files from Chinese Windows), and is
// otherwise kept only when its bytes are UTF-8 anyway.
bool Document::ReadAsDeclared(const std::string& path) {
  const pugi::xml_node decl = doc.first_child();
  // The name is copied because load_buffer below discards the tree that decl belongs to.
  std::string name = decl.type() == pugi::node_declaration ? decl.attribute("encoding").value() : "";
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // ASCII is a subset of UTF-8, so these names, like a missing one, fit what pugixml has already
  // read.
  if (name.empty() || name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii") return true;
  std::string bytes;
  if (!ReadWholeFile(path, bytes, kMaxXmlFileBytes)) {
    if (errno == ENOMEM) throw std::bad_alloc();  // the entry point reports it
    return false;
  }
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return true;  // the BOM outweighs the declaration
  if (name == "gb2312" || name == "gbk" || name == "cp936" || name == "windows-936") {
    const std::string text = WideToUtf8(Cp936ToWide(bytes));
    // The encoding is given explicitly because the text is UTF-8 by now, although its declaration
    // still names the code page. load_buffer copies the text, so the local string may go.
    return doc.load_buffer(text.data(), text.size(), pugi::parse_full, pugi::encoding_utf8);
  }
  // A file that declares iso-8859-2 but holds only ASCII is kept; one with the byte 0xE9 before a
  // plain letter is refused.
  return IsValidUtf8(bytes);
}

// Saving edits the document itself: a missing declaration is added as the first node, and the
// declared encoding is overwritten to match the bytes written.
std::string Document::Serialize(bool formatted) {
  pugi::xml_node decl = doc.first_child();
  if (decl.type() != pugi::node_declaration) decl = doc.prepend_child(pugi::node_declaration);
  pugi::xml_attribute version = decl.attribute("version");
  if (!version) (version = decl.prepend_attribute("version")).set_value("1.0");
  pugi::xml_attribute encoding = decl.attribute("encoding");
  // XML requires the order version, encoding, standalone, so the encoding goes directly after the
  // version and not at the end.
  if (!encoding) encoding = decl.insert_attribute_after("encoding", version);
  encoding.set_value("UTF-8");

  StringWriter writer;
  writer.out.reserve(m_loadedSize + m_loadedSize / 8);  // a changed file is about as long
  const unsigned flags = formatted ? pugi::format_indent : pugi::format_raw;
  // The top-level nodes are printed one by one, and not through the document, so that the store
  // for removed nodes can be left out.
  for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling()) {
    if (IsRemovedStore(c)) continue;
    // At 1000 nested levels, two blanks a level would put 2 * (0 + ... + 999) = 999000 blanks
    // before the opening tags alone. An empty indent keeps the line breaks without that growth.
    const char* indent = formatted && NestedDeeperThan(c, kMaxIndentedDepth) ? "" : "  ";
    c.print(writer, indent, flags, pugi::encoding_utf8);
  }
  // The move has to be spelled out, because a member of a local object is not moved implicitly on
  // return.
  return std::move(writer.out);
}

pugi::xml_node Document::RootElement() const {
  for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element && c != m_removed) return c;
  }
  return pugi::xml_node();
}

pugi::xml_node Document::FindChild(pugi::xml_node parent, const char* name, int nIndex) {
  // Noted now because the loop below counts nIndex down.
  const bool first = nIndex == 0;
  if (first && m_found && parent == m_foundParent && std::strcmp(m_found.name(), name) == 0) return m_found;
  // pugixml's lookup by name also matches processing instructions, which
  // are no sections.
  pugi::xml_node c = parent.child(name);
  // Only elements use up the count. For nIndex 1 and the children element, instruction, element,
  // all of that name, the first element lowers it to 0, the instruction is passed over and the
  // second element matches. Running off the end leaves c empty.
  for (; c; c = c.next_sibling(name))
    if (c.type() == pugi::node_element && nIndex-- == 0) break;
  // A miss is not remembered, since an element added later would make it wrong.
  if (c && first) {
    m_foundParent = parent;
    m_found = c;
  }
  return c;
}

// Created at the first removal. Code that walks the top level must skip this element, as
// RootElement, Serialize and get_childNodes do. It is recognised by its handle, so an element of
// the same name in a loaded file is treated as ordinary data.
pugi::xml_node Document::RemovedStore() {
  if (!m_removed) m_removed = doc.append_child("zeqx-removed");
  return m_removed;
}

bool Document::Detach(pugi::xml_node node) {
  // The remembered hit may be this node or lie below it, so it is dropped before the move.
  m_found = pugi::xml_node();
  return RemovedStore().append_move(node);
}

void Document::RemoveAttribute(pugi::xml_node element, pugi::xml_attribute attribute) {
  const auto it = m_objects.find(attribute.internal_object());
  // The copy must be made before remove_attribute frees the original. An attribute without a DOM
  // object is not copied. MoveTo erases the entry that the iterator points to, so the iterator
  // must not be used after it.
  if (it != m_objects.end()) it->second->MoveTo(RemovedStore().append_copy(attribute));
  element.remove_attribute(attribute);
}

// Returns the existing object with one more reference, or a new one, so two ways to the same node
// give the same pointer. The node must not be empty, as all empty handles would share one key;
// callers check that first.
XTPXML::IXMLDOMNode* Document::Wrap(const std::shared_ptr<Document>& self, pugi::xml_node node) {
  const auto it = self->m_objects.find(node.internal_object());
  if (it == self->m_objects.end()) return new DomNode(self, node, pugi::xml_attribute());
  it->second->AddRef();
  return it->second;
}

// Nodes and attributes can share one map because their pugixml objects have different addresses.
XTPXML::IXMLDOMNode* Document::Wrap(const std::shared_ptr<Document>& self, pugi::xml_attribute attribute) {
  const auto it = self->m_objects.find(attribute.internal_object());
  if (it == self->m_objects.end()) return new DomNode(self, pugi::xml_node(), attribute);
  it->second->AddRef();
  return it->second;
}

// "Item0" passes, while "0Item" and "Item 1" fail, as do NULL and an empty name. A colon counts as
// an ordinary name character, with no check of namespace prefixes.
bool IsXmlName(const wchar_t* name) {
  if (!name || !IsNameStart(name[0])) return false;
  for (const wchar_t* p = name + 1; *p; ++p) {
    if (!IsNameChar(*p)) return false;
  }
  return true;
}

}  // namespace zeqx::xml
