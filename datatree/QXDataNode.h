// CQXDataNode: one node of a host's data tree kept in an XML file. A node is
// one element of the document (the root element is "Boot"), its keys are
// the element's attributes, and it reaches the element through one section
// object of the XML toolkit, which it holds a single reference to.
//
// A root node and the nodes taken from it share one document; only
// WriteToFile (or Save) puts it into a file, and destroying a node never
// writes. Operations report failure by a false result and never throw.
//
// Directions: the section object is loading or storing. An operation
// switches it only when it needs the other direction and leaves it so:
// SetAt and writing leave it storing, GetAt leaves it loading. When the
// node lets go of the object it gives it back the direction it had when
// the node took it.
//
// Files: a file is read as UTF-8 or UTF-16 and written as indented UTF-8,
// through a temporary file that replaces it. A file that exists but does
// not load (not XML, or no "Boot" root) gives an empty tree, as a missing
// file does; a write that would replace such a file first copies it to
// "<name>.bak" (or "<name>.bak.<n>" when something else already has that
// name), so that it is never lost. Value text forms are those of
// CXTPPropExchangeXMLNode; `long` keys hold this platform's long.
//
// Failures: ReadFromFile and WriteToFile return nothing, so they leave the
// reason in the thread's last error (GetLastError) and, for a failure, on
// one line of stderr naming the file. After ReadFromFile: ERROR_SUCCESS
// when the file loaded, ERROR_FILE_NOT_FOUND for a missing file (a new
// tree), ERROR_FILE_CORRUPT for a file that is not a data tree (the line
// says where its bytes will be kept), or the reason it could not be read.
// After WriteToFile: ERROR_SUCCESS when the file was written, otherwise the
// reason (ERROR_PATH_NOT_FOUND for a missing folder, ERROR_ACCESS_DENIED,
// ...). A file beyond the size that is loaded (512 MB) opens as an empty
// tree as well, with ERROR_FILE_TOO_LARGE. A read or write that runs out of
// memory changes neither the node nor the file and leaves
// ERROR_NOT_ENOUGH_MEMORY. A tree nested more than 100 levels deep is
// written without indentation, one element to a line, so that its file
// stays linear in its size.
#pragma once

#include "datatree/QXArray.h"
#include "datatree/QXDataNodePtr.h"
#include "foundation/QXBaseLibApi.h"
#include "platform/com/ComSupport.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/CString.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinTypes.h"
#include "platform/xml/XTPPropExchangeXML.h"

class QXBASELIB_API CQXDataNode {
 public:
  // A new empty tree (root "Boot") bound to no file.
  CQXDataNode();
  // Takes pNode and its caller's reference when the section can be
  // prepared; otherwise the node stays detached and the caller keeps it.
  CQXDataNode(CXTPPropExchangeXMLNode* pNode, const wchar_t* lpszFile);
  // ReadFromFile(lpszFile).
  explicit CQXDataNode(const wchar_t* lpszFile);
  // Lets go of the section object; nothing is saved.
  ~CQXDataNode();
  CQXDataNode(const CQXDataNode&) = delete;
  CQXDataNode& operator=(const CQXDataNode&) = delete;

  // Binds this node to the file's tree, or to a new empty tree for that
  // path when the file is missing or does not load (last error set).
  void ReadFromFile(const wchar_t* lpszFile);
  // Writes the whole document to strFile, or to the node's own file when
  // it is empty; the node stays bound to its own file. The last error
  // tells whether the file was written.
  void WriteToFile(CString strFile);
  // True when the node holds a section object that can be used.
  bool IsNodeReady();
  // The element's name; empty when the node is not ready.
  CString GetNodeName();

  // --- Keys, by name (case counts) or by 0-based index in attribute order.
  // A read gives the default, and false, for a key that is missing or does
  // not hold a value of the type read; the two-argument reads then leave
  // the value as it was. On a node that is not ready a read by name leaves
  // the value untouched and answers false.
  bool SetAt(const wchar_t* lpszKey, CString strValue);
  bool SetAt(const wchar_t* lpszKey, int nValue);
  bool SetAt(const wchar_t* lpszKey, long nValue);
  bool SetAt(const wchar_t* lpszKey, double dValue);
  bool SetAt(const wchar_t* lpszKey, tagRECT rcValue);
  // False, and nothing added, when there is no key at nIndex.
  bool SetAt(int nIndex, CString strValue);
  bool SetAt(int nIndex, int nValue);
  bool SetAt(int nIndex, long nValue);
  bool SetAt(int nIndex, double dValue);
  // Text is wide: a narrow string names no overload, so say L"text".
  bool SetAt(const wchar_t* lpszKey, const char* lpszValue) = delete;
  bool SetAt(int nIndex, const char* lpszValue) = delete;

  bool GetAt(const wchar_t* lpszKey, CString& strValue, CString strDefault);
  bool GetAt(const wchar_t* lpszKey, int& nValue, int nDefault);
  bool GetAt(const wchar_t* lpszKey, long& nValue, long nDefault);
  bool GetAt(const wchar_t* lpszKey, double& dValue, double dDefault);
  bool GetAt(const wchar_t* lpszKey, tagRECT& rcValue, tagRECT rcDefault);
  bool GetAt(const wchar_t* lpszKey, CString& strValue);
  bool GetAt(const wchar_t* lpszKey, int& nValue);
  bool GetAt(const wchar_t* lpszKey, long& nValue);
  bool GetAt(const wchar_t* lpszKey, double& dValue);
  // With no key at nIndex: the default and false.
  bool GetAt(int nIndex, CString& strValue, CString strDefault);
  bool GetAt(int nIndex, int& nValue, int nDefault);
  bool GetAt(int nIndex, long& nValue, long nDefault);
  bool GetAt(int nIndex, double& dValue, double dDefault);
  bool GetAt(int nIndex, CString& strValue);
  bool GetAt(int nIndex, int& nValue);
  bool GetAt(int nIndex, long& nValue);
  bool GetAt(int nIndex, double& dValue);

  // 0 when the node is not ready.
  int GetKeyCount();
  // The name of the key at nIndex; strKey is untouched on false.
  bool GetKey(int nIndex, CString& strKey);
  bool RemoveKey(int nIndex);
  // Remove keys without preparing the section; false on a node with no
  // section object or no element.
  bool RemoveKey(const wchar_t* lpszKey);
  bool RemoveAllKey();

  // --- Child nodes: the element children, in document order (text and
  // comments do not count). Each child is a new node on the heap, over the
  // same document and bound to this node's file, handed out in a
  // CQXDataNodePtr; several nodes may stand for one element. A node that is
  // not ready hands out no child and answers 0 or false; a name that is no
  // XML name (a space in it, a digit first) gives a child that is not ready
  // and adds nothing.
  int GetChildsCount();
  // With the empty name: whether there is any child.
  bool HasChild(const wchar_t* lpszName);
  // Whether pNode's element is a direct child of this node's element.
  bool HasChild(CQXDataNode* pNode);
  // The first child of that name, created (in storing) when there is none.
  CQXDataNodePtr GetChild(const wchar_t* lpszName);
  // The child element at that 0-based position; empty outside the range.
  CQXDataNodePtr GetChild(int nIndex);
  // A new child; empty when a child of that name exists.
  CQXDataNodePtr AddChild(const wchar_t* lpszName);
  // The section of that name in the current direction, without an existence
  // test: while loading, a missing name gives a node that is not ready.
  CQXDataNodePtr GetChildForTree(const wchar_t* lpszName);
  // The section of that name after switching to storing, without an
  // existence test: an existing name gives its first element, never a
  // second one.
  CQXDataNodePtr AddChildForTree(const wchar_t* lpszName);
  // Takes a direct child's element out of the document and detaches pNode,
  // which its owner still deletes.
  bool RemoveChild(CQXDataNode* pNode);
  // Removes every child element; keys, text and comments stay. Nodes handed
  // out before stay bound to their removed elements. False on a node with
  // no section object or no element; a removal that the document refuses
  // raises _com_error.
  bool RemoveAll();

  // --- Paths: "node\node\key". Backslashes and spaces at the ends of the
  // whole path are ignored; the last component is a key name, the others
  // name nodes one level each from this node (runs of backslashes count as
  // one; spaces inside are part of the names). The walk creates missing
  // nodes, for reads too; the addressed node lives for the one access. A
  // path operation answers what the key operation answers, and false when
  // a node on the way cannot be had.
  bool GetValue(const wchar_t* lpszPath, CString& strValue, CString strDefault);
  bool GetValue(const wchar_t* lpszPath, int& nValue, int nDefault);
  bool GetValue(const wchar_t* lpszPath, long& nValue, long nDefault);
  bool GetValue(const wchar_t* lpszPath, double& dValue, double dDefault);
  bool GetValue(const wchar_t* lpszPath, tagRECT& rcValue, tagRECT rcDefault);
  // These keep the value as it is when the key is missing.
  bool GetValue(const wchar_t* lpszPath, CString& strValue);
  bool GetValue(const wchar_t* lpszPath, int& nValue);
  bool GetValue(const wchar_t* lpszPath, long& nValue);
  bool GetValue(const wchar_t* lpszPath, double& dValue);
  bool GetValue(const wchar_t* lpszPath, tagRECT& rcValue);
  bool SetValue(const wchar_t* lpszPath, const wchar_t* lpszValue);
  bool SetValue(const wchar_t* lpszPath, int nValue);
  bool SetValue(const wchar_t* lpszPath, long nValue);
  bool SetValue(const wchar_t* lpszPath, double dValue);
  bool SetValue(const wchar_t* lpszPath, tagRECT rcValue);
  bool SetValue(const wchar_t* lpszPath, const char* lpszValue) = delete;  // say L"text"
  // The node that the path of node names gives below this node, created
  // where missing; empty for a path without names (never this node).
  CQXDataNodePtr GetNode(const wchar_t* lpszPath);

 protected:
  // Lets go of the current object, then takes pNode and lpszFile.
  bool Attach(CXTPPropExchangeXMLNode* pNode, const wchar_t* lpszFile);
  // Gives the object its saved direction back and lets go of it; the path
  // is emptied when there was an object. Always true.
  bool Detech();
  // Writes the document to the node's own file when the node is ready.
  void Save();

  // Appends the element children of pElement (not NULL), each with a
  // reference of its own that the caller releases; always true.
  bool GetChildNodes(XTPXML::IXMLDOMNodePtr pElement, CQXArray<XTPXML::IXMLDOMNode*>& arrNodes);
  // Appends the node names of a path (backslashes trimmed at its ends,
  // runs of them one separator); always true.
  bool SplitPath(const wchar_t* lpszPath, CStringArray& arrNames);
  // Appends the tokens of lpszText split at chSeparator (none empty, except
  // a quoted "" with bQuotes) and gives the array's size; a parenthesis as
  // separator is refused with a message and 0. With bQuotes a token in
  // quotation marks keeps its separators and loses the marks; a mark after
  // a backslash is kept with it and ends nothing; a mark inside a token
  // begins the next one; a mark with no partner is an ordinary character.
  int SeparateString(const wchar_t* lpszText, wchar_t chSeparator, CStringArray& arrTokens, bool bQuotes);

 private:
  // Puts the whole document into strFile, keeping first the bytes of a file
  // there that is not a data tree; a failure is reported (last error and
  // stderr), a success leaves ERROR_SUCCESS.
  void WriteDocument(const CString& strFile);
  // A child node over pSection (one reference, passed on); the reference
  // is released when the child cannot take it.
  CQXDataNodePtr MakeChild(CXTPPropExchangeXMLNode* pSection);

  // The key operations of every value type; Exchange (in QXDataNodeKey.cpp)
  // picks the section's exchange function by the type.
  template <class Value>
  bool SetByName(const wchar_t* lpszKey, Value& value);
  template <class Value>
  bool GetByName(const wchar_t* lpszKey, Value& value, const Value& def);
  template <class Value>
  bool SetByIndex(int nIndex, Value& value);
  template <class Value>
  bool GetByIndex(int nIndex, Value& value, const Value& def);

  bool m_bSavedLoading = false;
  CString m_strFile;
  CXTPPropExchangeXMLNode* m_pNode = nullptr;
};
