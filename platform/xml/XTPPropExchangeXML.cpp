// The XML toolkit's section object over a shared pugixml document.
#include "platform/xml/XTPPropExchangeXML.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/base/FileSystem.h"
#include "platform/base/SafeSave.h"
#include "platform/base/TextCodec.h"
#include "platform/base/TextRules.h"
#include "platform/win32/LastError.h"
#include "platform/xml/XmlDocument_p.h"

using zeqx::xml::Document;

namespace {

// A key name in UTF-8. Every exchange converts one, and they are short and
// mostly ASCII, so those are copied into a buffer of their own.
class Utf8Name {
 public:
  explicit Utf8Name(const wchar_t* name) {
    size_t i = 0;
    // At most 63 characters fit beside the terminator. A name that is longer or holds a non-ASCII
    // character stops the loop early, and the whole name is then converted into m_other, which
    // c_str prefers.
    for (; name[i] && i + 1 < sizeof(m_ascii) && static_cast<unsigned>(name[i]) < 0x80; ++i) {
      m_ascii[i] = static_cast<char>(name[i]);
    }
    m_ascii[i] = '\0';
    if (name[i]) m_other = zeqx::WideToUtf8(name);
  }
  const char* c_str() const { return m_other.empty() ? m_ascii : m_other.c_str(); }

 private:
  char m_ascii[64];
  std::string m_other;
};

// The whole text, blanks around it and a leading '+' aside, must be the
// number.
template <class Value>
bool ParseNumber(std::string_view text, Value& value) {
  text = zeqx::Trim(text, zeqx::Blanks::SpaceTabLineEnd);
  // "+5" becomes "5", but "+-5" keeps its sign and is rejected, because dropping the '+' would let
  // it pass as -5.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);  // from_chars takes no '+'
  Value parsed{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // The end check refuses trailing text such as "12px", and an out-of-range number arrives as an
  // error. In both cases value is left as it was.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return false;
  value = parsed;
  return true;
}

// Appends the shortest decimal text of value, which reads back as value.
template <class Value>
void AppendNumber(std::string& out, Value value) {
  // The longest texts, such as "-1.7976931348623157e+308" with 24 characters, fit, so the result's
  // error code needs no check.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  out.append(buffer, result.ptr);
}

}  // namespace

// The parent's element is looked up once, here. If the parent has none yet, m_parent stays NULL
// and this section can never be prepared, even if the parent gets its element later, so storing
// must prepare the parent before taking sections from it. The section shares the document but does
// not hold the parent section, which may be released first.
CXTPPropExchangeXMLNode::CXTPPropExchangeXMLNode(BOOL bLoading, CXTPPropExchangeXMLNode* pParent,
                                                 const wchar_t* lpszSection)
    : m_bLoading(bLoading),
      m_strSection(lpszSection),
      m_section(zeqx::WideToUtf8(m_strSection.str())),
      m_doc(pParent ? pParent->m_doc : std::make_shared<Document>()),
      m_bRoot(pParent == nullptr),
      m_parent(pParent ? pParent->FindElement() : nullptr) {}

CXTPPropExchangeXMLNode::~CXTPPropExchangeXMLNode() = default;

DWORD CXTPPropExchangeXMLNode::InternalAddRef() { return ++m_dwRef; }

DWORD CXTPPropExchangeXMLNode::InternalRelease() {
  // The count is copied because the member is gone once the object is deleted.
  const DWORD left = --m_dwRef;
  if (left == 0) delete this;
  return left;
}

// Until the section is prepared, each call searches the document again and keeps nothing, so an
// element added in the meantime is found.
pugi::xml_node_struct* CXTPPropExchangeXMLNode::FindElement() const {
  if (m_element) return m_element;
  pugi::xml_node found;
  if (m_bRoot) {
    const pugi::xml_node root = m_doc->RootElement();
    if (root && m_section == root.name()) found = root;
  } else if (m_parent) {
    found = m_doc->FindChild(pugi::xml_node(m_parent), m_section.c_str(), m_nIndex);
  }
  return found.internal_object();
}

BOOL CXTPPropExchangeXMLNode::OnBeforeExchange() {
  if (m_element) return TRUE;
  pugi::xml_node element(FindElement());
  // Only index 0 may be created. Asking for a higher index than exists fails, also when storing.
  if (!element && !m_bLoading && m_nIndex == 0 && zeqx::xml::IsXmlName(m_strSection)) {
    // A document has one root element: a root section never adds a second.
    if (m_bRoot && !m_doc->RootElement()) {
      element = m_doc->doc.append_child(m_section.c_str());
    } else if (!m_bRoot && m_parent) {
      element = pugi::xml_node(m_parent).append_child(m_section.c_str());
    }
  }
  m_element = element.internal_object();
  return m_element != nullptr;
}

BOOL CXTPPropExchangeXMLNode::LoadFromFile(const wchar_t* lpszPath) {
  if (!m_bRoot || !lpszPath) return FALSE;
  return zeqx::FailOnOutOfMemory(FALSE, nullptr, [&]() -> BOOL {
    // The file is read into a separate document, so a failed load leaves m_doc and m_element
    // untouched.
    auto doc = std::make_shared<Document>();
    if (!doc->Load(zeqx::WideToUtf8(lpszPath))) return FALSE;
    m_doc = std::move(doc);
    // The old element belongs to the previous document, so the root must be prepared again before
    // any exchange.
    m_element = nullptr;
    return TRUE;
  });
}

BOOL CXTPPropExchangeXMLNode::SaveToFile(const wchar_t* lpszPath, BOOL bFormatted) {
  if (!lpszPath || !*lpszPath) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  return zeqx::FailOnOutOfMemory(FALSE, nullptr, [&]() -> BOOL {
    // A read-only file is refused, never replaced, as Windows refuses it.
    if (const int error = zeqx::WriteFileSafely(zeqx::WideToUtf8(lpszPath), m_doc->Serialize(bFormatted != FALSE))) {
      SetLastError(zeqx::Win32ErrorFromErrno(error, ERROR_WRITE_FAULT));
      return FALSE;
    }
    return TRUE;
  });
}

XTPXML::IXMLDOMNodePtr CXTPPropExchangeXMLNode::GetSectionNode() {
  const pugi::xml_node element(FindElement());
  // Wrap already returns a reference for the caller; false makes the smart pointer take it over
  // instead of adding another.
  return XTPXML::IXMLDOMNodePtr(element ? Document::Wrap(m_doc, element) : nullptr, false);
}

BOOL CXTPPropExchangeXMLNode::IsSectionExists(const wchar_t* lpszSection) {
  const pugi::xml_node element(FindElement());
  return element && lpszSection && m_doc->FindChild(element, Utf8Name(lpszSection).c_str());
}

CXTPPropExchangeXMLNode* CXTPPropExchangeXMLNode::GetSection(const wchar_t* lpszSection) {
  return GetSection(lpszSection, 0);
}

CXTPPropExchangeXMLNode* CXTPPropExchangeXMLNode::GetSection(const wchar_t* lpszSection, int nIndex) {
  CXTPPropExchangeXMLNode* section = new CXTPPropExchangeXMLNode(m_bLoading, this, lpszSection);
  // Setting the index after construction is early enough, because the constructor looks up only
  // the parent's element. A negative index matches no element.
  section->m_nIndex = nIndex;
  return section;
}

// Clearing m_element makes exchanges fail until OnBeforeExchange runs again, which when storing
// creates a fresh, empty element. Another section already prepared over the old element goes on
// using the detached one, and what it stores there is not saved.
void CXTPPropExchangeXMLNode::EmptySection() {
  const pugi::xml_node element(FindElement());
  if (element) m_doc->Detach(element);
  m_element = nullptr;
}

// The text belongs to the document and is valid only until the attribute changes, so callers
// convert it at once.
const char* CXTPPropExchangeXMLNode::LoadText(const wchar_t* lpszName) {
  if (!m_bReady || !m_element || !lpszName) return nullptr;
  const pugi::xml_attribute attribute = pugi::xml_node(m_element).attribute(Utf8Name(lpszName).c_str());
  return attribute ? attribute.value() : nullptr;
}

BOOL CXTPPropExchangeXMLNode::StoreText(const wchar_t* lpszName, const char* text) {
  if (!m_bReady || !m_element || !zeqx::xml::IsXmlName(lpszName)) return FALSE;
  pugi::xml_node element(m_element);
  const Utf8Name name(lpszName);
  // An existing attribute is overwritten, since an element with two attributes of one name is not
  // well-formed XML.
  pugi::xml_attribute attribute = element.attribute(name.c_str());
  if (!attribute) attribute = element.append_attribute(name.c_str());
  return attribute.set_value(text);
}

// An attribute that is present but empty loads as an empty string with TRUE; the default is used
// only when LoadText gives NULL.
BOOL CXTPPropExchangeXMLNode::ExchangeString(const wchar_t* lpszName, CString& value, const wchar_t* lpszDefault) {
  if (!m_bLoading) return StoreText(lpszName, zeqx::WideToUtf8(value.str()).c_str());
  const char* text = LoadText(lpszName);
  value = text ? CString(zeqx::Utf8ToWide(text)) : CString(lpszDefault);
  return text != nullptr;
}

// When loading, a missing attribute and an unreadable one end alike: with a default of 7, "12px"
// gives 7 and FALSE.
template <class Value>
BOOL CXTPPropExchangeXMLNode::ExchangeNumber(const wchar_t* lpszName, Value& value, const Value& def) {
  if (!m_bLoading) {
    std::string text;
    AppendNumber(text, value);
    return StoreText(lpszName, text.c_str());
  }
  const char* text = LoadText(lpszName);
  if (text && ParseNumber(text, value)) return TRUE;
  value = def;
  return FALSE;
}

BOOL CXTPPropExchangeXMLNode::ExchangeInt(const wchar_t* lpszName, int& value, int nDefault) {
  return ExchangeNumber(lpszName, value, nDefault);
}

// Where long has 64 bits, this accepts "3000000000", which is out of range for ExchangeInt and
// gives its default.
BOOL CXTPPropExchangeXMLNode::ExchangeLong(const wchar_t* lpszName, long& value, long nDefault) {
  return ExchangeNumber(lpszName, value, nDefault);
}

BOOL CXTPPropExchangeXMLNode::ExchangeDouble(const wchar_t* lpszName, double& value, double dDefault) {
  return ExchangeNumber(lpszName, value, dDefault);
}

BOOL CXTPPropExchangeXMLNode::ExchangeRect(const wchar_t* lpszName, tagRECT& value, const tagRECT& rcDefault) {
  LONG* const parts[4] = {&value.left, &value.top, &value.right, &value.bottom};
  if (!m_bLoading) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
      if (i) text += ',';
      AppendNumber(text, *parts[i]);
    }
    return StoreText(lpszName, text.c_str());
  }
  const char* text = LoadText(lpszName);
  // The parts are collected here, so a rectangle is taken whole or not at all.
  tagRECT read{};
  LONG* const out[4] = {&read.left, &read.top, &read.right, &read.bottom};
  std::string_view rest = text ? text : "";
  bool ok = text != nullptr;
  for (int i = 0; ok && i < 4; ++i) {
    // The last part takes all that remains. "1,2,3" fails at the third part for lack of a comma,
    // and "1,2,3,4,5" fails at the fourth, where "4,5" is not a number.
    const size_t comma = i < 3 ? rest.find(',') : rest.size();
    ok = comma != std::string_view::npos && ParseNumber(rest.substr(0, comma), *out[i]);
    if (ok && i < 3) rest.remove_prefix(comma + 1);
  }
  value = ok ? read : rcDefault;
  return ok;
}
