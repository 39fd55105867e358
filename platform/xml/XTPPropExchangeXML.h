// CXTPPropExchangeXMLNode: the XML toolkit's section object. A section
// stands for one element of a document; a root section owns a document,
// and every section taken from it (GetSection) shares that document. Keys
// are the element's attributes, exchanged in the current direction: when
// loading an exchange reads the attribute, when storing it writes it.
//
// The choices of this layer, made so that a tree never loses or duplicates
// data:
// - Files: LoadFromFile reads UTF-8 and UTF-16 (found by BOM or by the
//   declaration), and code page 936 when the declaration names it; a
//   document declaring any other encoding loads only when its bytes are
//   UTF-8, since saving labels it so. SaveToFile always writes the whole
//   document, also when called on a child's section, as UTF-8 with a
//   declaration, indented when its flag is TRUE, to a temporary file that
//   then replaces the target.
// - Limits: a file longer than kMaxXmlFileBytes (512 MB) is not loaded
//   (LoadFromFile fails with the last error ERROR_FILE_TOO_LARGE). A document whose nodes nest more than kMaxIndentedDepth
//   levels is written one element to a line without indentation, so that
//   its file stays linear in its size. Running out of memory fails
//   LoadFromFile and SaveToFile with ERROR_NOT_ENOUGH_MEMORY.
// - Sections: GetSection takes the first child element of that name. A
//   storing section whose element is missing creates it when it is
//   prepared (OnBeforeExchange), and only then, so asking for the same name
//   twice while storing gives the one element, never a second: the data
//   tree's AddChildForTree with a name already present hands out a node
//   over the first element of that name. A loading section whose element
//   is missing cannot be prepared, nor can a section taken from one that
//   had no element then. A root section is prepared over the document's
//   root element when that has the section's name, and when storing
//   creates it only in a document that has no root element.
// - EmptySection takes the section's element, with all it holds, out of
//   the document.
// - Names: an element or attribute is created only for a valid XML name;
//   the exchange or the preparation fails otherwise.
// - Values: integers as decimal text, doubles in the shortest text that
//   reads back as the same double ("inf", "-inf", "nan" for the others),
//   rectangles as "left,top,right,bottom". Reading is lenient about blanks
//   around numbers and a leading '+'; a missing attribute, a blank value, a
//   missing part or a bad or out-of-range number gives the default and
//   FALSE. Storing always writes the value; the default of ExchangeRect
//   serves loading only.
// - Ready mode: exchanges act only in ready mode, which a section enters
//   when the data tree has prepared it.
// - References: InternalAddRef and InternalRelease count them; the object
//   is destroyed with its last one.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/PlatformApi.h"
#include "platform/mfc/CString.h"
#include "platform/win32/WinTypes.h"
#include "platform/xml/XmlDom.h"

namespace pugi {
struct xml_node_struct;
}
namespace zeqx::xml {
class Document;

constexpr size_t kMaxXmlFileBytes = size_t{512} << 20;
constexpr unsigned kMaxIndentedDepth = 100;
}  // namespace zeqx::xml

class ZEQX_PLATFORM_API CXTPPropExchangeXMLNode {
 public:
  // A root section (pParent NULL) over a new, empty document, or the
  // section of pParent's child element named lpszSection. The creator holds
  // the one reference.
  CXTPPropExchangeXMLNode(BOOL bLoading, CXTPPropExchangeXMLNode* pParent, const wchar_t* lpszSection);
  CXTPPropExchangeXMLNode(const CXTPPropExchangeXMLNode&) = delete;
  CXTPPropExchangeXMLNode& operator=(const CXTPPropExchangeXMLNode&) = delete;

  DWORD InternalAddRef();
  DWORD InternalRelease();

  BOOL IsLoading() const { return m_bLoading; }
  void SetLoading(BOOL bLoading) { m_bLoading = bLoading; }
  void SetReadyMode(BOOL bReady) { m_bReady = bReady; }

  // Finds (or, when storing, creates) the section's element. FALSE when
  // there is none to be had: for a root, a document without a "Boot"
  // element (or whatever the root section is named).
  virtual BOOL OnBeforeExchange();

  // Makes the file's document this root's document. FALSE (the current
  // document kept) when the file cannot be read or is not XML with an
  // element. Sections taken earlier keep the document they had.
  BOOL LoadFromFile(const wchar_t* lpszPath);
  // Writes the whole document; FALSE when it could not be written.
  BOOL SaveToFile(const wchar_t* lpszPath, BOOL bFormatted = TRUE);

  CString GetSectionName() const { return m_strSection; }
  // The section's element, or an empty pointer when it has none (this never
  // creates one).
  XTPXML::IXMLDOMNodePtr GetSectionNode();
  BOOL IsSectionExists(const wchar_t* lpszSection);

  // A new section, with one reference for the caller, for the child
  // element of that name; it has this section's direction.
  virtual CXTPPropExchangeXMLNode* GetSection(const wchar_t* lpszSection);
  // The same for the nIndex-th (0-based) child element of that name; only
  // the first is created when missing.
  CXTPPropExchangeXMLNode* GetSection(const wchar_t* lpszSection, int nIndex);
  virtual void EmptySection();

  // Storing writes *value as the attribute lpszName; loading reads it, or
  // gives the default. Nonzero on success.
  BOOL ExchangeString(const wchar_t* lpszName, CString& value, const wchar_t* lpszDefault = L"");
  BOOL ExchangeInt(const wchar_t* lpszName, int& value, int nDefault = 0);
  BOOL ExchangeLong(const wchar_t* lpszName, long& value, long nDefault = 0);
  BOOL ExchangeDouble(const wchar_t* lpszName, double& value, double dDefault = 0.0);
  BOOL ExchangeRect(const wchar_t* lpszName, tagRECT& value, const tagRECT& rcDefault);

 protected:
  virtual ~CXTPPropExchangeXMLNode();

 private:
  pugi::xml_node_struct* FindElement() const;
  // The attribute text when loading, NULL when absent or not allowed.
  const char* LoadText(const wchar_t* lpszName);
  BOOL StoreText(const wchar_t* lpszName, const char* text);
  template <class Value>
  BOOL ExchangeNumber(const wchar_t* lpszName, Value& value, const Value& def);

  DWORD m_dwRef = 1;
  BOOL m_bLoading;
  BOOL m_bReady = FALSE;
  CString m_strSection;
  std::string m_section;  // m_strSection in UTF-8
  std::shared_ptr<zeqx::xml::Document> m_doc;
  bool m_bRoot;
  pugi::xml_node_struct* m_parent = nullptr;   // NULL for a root
  pugi::xml_node_struct* m_element = nullptr;  // NULL until prepared
  int m_nIndex = 0;  // which of the parent's elements named m_section
};
