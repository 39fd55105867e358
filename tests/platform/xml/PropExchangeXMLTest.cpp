// The XML exchange node and its DOM: sections over one shared document,
// value text forms, file encodings and the lifetime of removed nodes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/base/TextCodec.h"
#include "platform/win32/LastError.h"
#include "platform/xml/XTPPropExchangeXML.h"
#include "support/TestSupport.h"

namespace {

using zeqx_test::TempDir;

// Holds the one reference of a section object for a test's scope.
struct Section {
  // This reference is taken over from the creator without adding one, and the destructor gives it
  // back. Copying a Section would release the same reference twice, so build it in place.
  CXTPPropExchangeXMLNode* p;
  explicit Section(CXTPPropExchangeXMLNode* node) : p(node) {}
  ~Section() { p->InternalRelease(); }
  CXTPPropExchangeXMLNode* operator->() const { return p; }
};

// The caller owns the returned object's single reference. TRUE makes a root that reads, FALSE one
// that stores and may create its Boot element.
CXTPPropExchangeXMLNode* NewRoot(BOOL loading) { return new CXTPPropExchangeXMLNode(loading, nullptr, L"Boot"); }

// OnBeforeExchange has to find or create the element before ready mode is switched on. The same
// pointer comes back with its count unchanged, so the call can be nested in a Section constructor.
// EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value.
CXTPPropExchangeXMLNode* Prepared(CXTPPropExchangeXMLNode* node) {
  EXPECT_TRUE(node->OnBeforeExchange());
  node->SetReadyMode(TRUE);
  return node;
}

// A node's children, and how many there are.
XTPXML::IXMLDOMNodeListPtr ChildNodes(const XTPXML::IXMLDOMNodePtr& node, long& length) {
  XTPXML::IXMLDOMNodeListPtr list;
  // No list has this length, so a failed call cannot pass for an empty list.
  length = -1;
  EXPECT_EQ(node->get_childNodes(&list), S_OK);
  if (list) {
    EXPECT_EQ(list->get_length(&length), S_OK);
  }
  return list;
}

// Loading comes before preparing, because a reading root looks for Boot in the document that was
// loaded. The caller takes over the reference.
CXTPPropExchangeXMLNode* LoadedRoot(const std::string& path) {
  CXTPPropExchangeXMLNode* root = NewRoot(TRUE);
  EXPECT_TRUE(root->LoadFromFile(zeqx::Utf8ToWide(path).c_str()));
  return Prepared(root);
}

TEST(PropExchangeXML, ReadsValuesLeniently) {
  TempDir dir;
  const std::string file = dir.file("v.xml");
  zeqx_test::WriteFile(file,
                       "<Boot i=' 42 ' plus='+3' plusminus='+-3' neg='-7' big='99999999999' bad='4x' blank='  ' d='2.5e3' dbad='1.5.2'"
                       " r=' 1, 2 ,3 ,4 ' rshort='1,2,3' rlong='1,2,3,4,5' rbad='1,a,3,4' s='a&amp;b'/>");
  Section root(LoadedRoot(file));
  struct IntCase {
    const wchar_t* name;
    BOOL ok;
    int value;
  };
  // Surrounding blanks and one plus sign are accepted. A refused text yields the default 5:
  // 99999999999 exceeds the int range, and 2.5e3 is a number but no integer.
  const IntCase ints[] = {{L"i", TRUE, 42},        {L"plus", TRUE, 3},     {L"plusminus", FALSE, 5},
                          {L"neg", TRUE, -7},       {L"big", FALSE, 5},     {L"bad", FALSE, 5},
                          {L"blank", FALSE, 5},     {L"missing", FALSE, 5}, {L"d", FALSE, 5}};
  for (const IntCase& c : ints) {
    // Zero is neither an expected value nor the default, so a call that leaves the variable
    // untouched is noticed.
    int value = 0;
    EXPECT_EQ(root->ExchangeInt(c.name, value, 5), c.ok) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
  // The text that was too big for an int fits the 64-bit long of this platform.
  long big = 0;
  EXPECT_TRUE(root->ExchangeLong(L"big", big, 0));
  EXPECT_EQ(big, 99999999999L);

  double d = 0;
  EXPECT_TRUE(root->ExchangeDouble(L"d", d, 1));
  EXPECT_EQ(d, 2500.0);
  // The variable still holds 2500 here; a failed read must overwrite it with the default.
  EXPECT_FALSE(root->ExchangeDouble(L"dbad", d, 1));
  EXPECT_EQ(d, 1.0);

  const tagRECT def = {9, 9, 9, 9};
  tagRECT r{};
  EXPECT_TRUE(root->ExchangeRect(L"r", r, def));
  // Each edge gets its own decimal place: 1 + 20 + 300 + 4000 = 4321. Swapped edges would give
  // another sum.
  EXPECT_EQ(r.left + r.top * 10 + r.right * 100 + r.bottom * 1000, 4321);
  for (const wchar_t* name : {L"rshort", L"rlong", L"rbad", L"blank", L"missing"}) {
    r = {};
    EXPECT_FALSE(root->ExchangeRect(name, r, def)) << name;
    // Four edges of 9 make 36, so the default is taken whole, even for 1,a,3,4 whose first number
    // is readable.
    EXPECT_EQ(r.left + r.top + r.right + r.bottom, 36) << name;
  }

  CString s;
  EXPECT_TRUE(root->ExchangeString(L"s", s, L"x"));
  EXPECT_STREQ(s, L"a&b");
  EXPECT_FALSE(root->ExchangeString(L"S", s, L"x"));  // case counts
  EXPECT_STREQ(s, L"x");
}

TEST(PropExchangeXML, WritesShortestTextsThatReadBackExactly) {
  TempDir dir;
  const std::string file = dir.file("w.xml");
  // The set covers a fraction without an exact binary form, the smallest subnormal, a negative
  // zero and infinity.
  const double doubles[] = {0.1, 1.0 / 3, -1e300, 5e-324, 123456789.125, -0.0,
                            std::numeric_limits<double>::infinity()};
  {
    Section root(Prepared(NewRoot(FALSE)));
    for (size_t i = 0; i < std::size(doubles); ++i) {
      double v = doubles[i];
      ASSERT_TRUE(root->ExchangeDouble((L"d" + std::to_wstring(i)).c_str(), v));
    }
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would give a wider type.
    int i = -2147483647 - 1;
    long l = 9000000000L;
    tagRECT r = {-1, 0, 20, 300};
    // Quotes, the ampersand and the angle bracket need escaping in an attribute. So do the line
    // break and the tab, which an XML parser otherwise turns into spaces.
    CString s = L"长度 <\"&'>\n\ttab";
    EXPECT_TRUE(root->ExchangeInt(L"i", i));
    EXPECT_TRUE(root->ExchangeLong(L"l", l));
    EXPECT_TRUE(root->ExchangeRect(L"r", r, tagRECT{}));
    EXPECT_TRUE(root->ExchangeString(L"s", s));
    EXPECT_TRUE(root->SaveToFile(zeqx::Utf8ToWide(file).c_str(), TRUE));
  }
  EXPECT_EQ(zeqx_test::ReadXmlTree(file),
            "Boot{d0=0.1,d1=0.3333333333333333,d2=-1e+300,d3=5e-324,d4=123456789.125,d5=-0,d6=inf,"
            "i=-2147483648,l=9000000000,r=-1,0,20,300,s=长度 <\"&'>\n\ttab}");

  Section root(LoadedRoot(file));
  for (size_t i = 0; i < std::size(doubles); ++i) {
    double v = 0;
    EXPECT_TRUE(root->ExchangeDouble((L"d" + std::to_wstring(i)).c_str(), v));
    EXPECT_EQ(v, doubles[i]);
    // Negative zero equals zero in a comparison, so only the sign bit shows that -0 was read back
    // as such.
    EXPECT_EQ(std::signbit(v), std::signbit(doubles[i]));
  }
}

TEST(PropExchangeXML, RefusesNamesThatWouldMakeTheFileUnreadable) {
  Section root(Prepared(NewRoot(FALSE)));
  int v = 1;
  // Refused are the empty name, a blank or an angle bracket inside, a leading digit or hyphen, and
  // a leading ideographic space.
  for (const wchar_t* bad : {L"", L"a b", L"1a", L"-a", L"a<b", L"\u3000x"}) {
    EXPECT_FALSE(root->ExchangeInt(bad, v)) << zeqx::WideToUtf8(bad);
    // GetSection returns an object even for a bad name, so it has to be released; the refusal
    // shows only when the section is prepared.
    Section child(root->GetSection(bad));
    EXPECT_FALSE(child->OnBeforeExchange()) << zeqx::WideToUtf8(bad);
  }
  // A hyphen or full stop is fine after the first character, and Chinese characters and full-width
  // brackets count as name characters.
  for (const wchar_t* good : {L"a", L"_a.b-c:d", L"长度（m）", L"x1"}) {
    EXPECT_TRUE(root->ExchangeInt(good, v)) << zeqx::WideToUtf8(good);
  }
  Section nullName(root->GetSection(nullptr));
  EXPECT_FALSE(nullName->OnBeforeExchange());
  EXPECT_FALSE(root->ExchangeInt(nullptr, v));
}

TEST(PropExchangeXML, SectionsTakeTheFirstElementAndCreateOnlyWhenStoring) {
  TempDir dir;
  const std::string file = dir.file("s.xml");
  // The two A elements differ in n, which tells which of them a section took.
  zeqx_test::WriteFile(file, "<Boot><A n='1'/><?A pi?><B/><A n='2'/></Boot>");
  Section root(LoadedRoot(file));
  EXPECT_TRUE(root->IsSectionExists(L"A"));
  EXPECT_FALSE(root->IsSectionExists(L"C"));

  Section a(Prepared(root->GetSection(L"A")));
  int n = 0;
  EXPECT_TRUE(a->ExchangeInt(L"n", n));
  EXPECT_EQ(n, 1);
  EXPECT_STREQ(a->GetSectionName(), L"A");

  Section missing(root->GetSection(L"C"));  // loading: nothing to prepare
  EXPECT_FALSE(missing->OnBeforeExchange());
  EXPECT_FALSE(root->IsSectionExists(L"C"));

  // Sections taken from the root after this store, so a missing element is created instead of
  // refused.
  root->SetLoading(FALSE);
  Section c1(Prepared(root->GetSection(L"C")));
  // The second request must find the C that the first one made; the saved tree below shows a
  // single C. Likewise a2 takes the first A and adds none.
  Section c2(Prepared(root->GetSection(L"C")));
  Section a2(Prepared(root->GetSection(L"A")));
  root->SaveToFile(zeqx::Utf8ToWide(file).c_str(), TRUE);
  EXPECT_EQ(zeqx_test::ReadXmlTree(file), "Boot{}[A{n=1}B{}A{n=2}C{}]");
}

TEST(PropExchangeXML, SavesTheWholeDocumentIndentedAsUtf8) {
  TempDir dir;
  const std::string file = dir.file("doc.xml");
  zeqx_test::WriteFile(file, "<!-- kept --><Boot a='1'><X>text<!-- c --><Y/></X></Boot>");
  Section root(LoadedRoot(file));
  Section x(Prepared(root->GetSection(L"X")));
  // X was found while reading; storing is switched on so that Z can be created beneath it.
  x->SetLoading(FALSE);
  Section z(Prepared(x->GetSection(L"Z")));
  const std::string out = dir.file("out.xml");
  // Saving through the innermost section still writes the entire document, including the comment
  // ahead of the root.
  EXPECT_TRUE(z->SaveToFile(zeqx::Utf8ToWide(out).c_str(), TRUE));
  const std::string bytes = zeqx_test::ReadFile(out);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- kept -->\n<Boot a=\"1\">\n  <X>", 0), 0u)
      << bytes;
  EXPECT_NE(bytes.find("text"), std::string::npos);
  EXPECT_NE(bytes.find("<!-- c -->"), std::string::npos);
  EXPECT_EQ(zeqx_test::ReadXmlTree(out), "Boot{a=1}[X{}[Y{}Z{}]]");
  std::string lint;
  // An independent parser confirms that the output is well formed; xmllint must be on the path.
  // Its messages land in lint for the failure text.
  EXPECT_EQ(zeqx_test::Run("xmllint --noout " + zeqx_test::ShellQuote(out) + " 2>&1", &lint), 0) << lint;

  EXPECT_FALSE(root->SaveToFile(L"", TRUE));
  EXPECT_FALSE(root->SaveToFile(zeqx::Utf8ToWide(dir.file("no/such/dir/f.xml")).c_str(), TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  // A read-only data file in a writable folder is refused, not replaced.
  const std::string locked = dir.file("locked.xml");
  zeqx_test::WriteFile(locked, "<Boot old=\"1\"/>");
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  EXPECT_FALSE(root->SaveToFile(zeqx::Utf8ToWide(locked).c_str(), TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(zeqx_test::ReadFile(locked), "<Boot old=\"1\"/>");
}

TEST(PropExchangeXML, LoadsUtf16AndUtf8AndRefusesWhatIsNoXml) {
  TempDir dir;
  const std::wstring text = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><Boot name=\"长度\"/>";
  struct Case {
    const char* name;
    std::string bytes;
    BOOL ok;
  };
  const std::string utf8 = "<Boot name='长度'/>";
  const auto declared = [&](const char* encoding) {
    return std::string("<?xml version='1.0' encoding='") + encoding + "'?>";
  };
  // The same element as in utf8, but in code page 936 bytes, for the rows whose declaration must
  // decide how the bytes are read.
  const std::string cp936 = zeqx::WideToCp936(L"<Boot name='长度'/>");
  // A byte order mark outranks the declaration, as the gbk row with UTF-8 bytes shows. Without a
  // mark, UTF-16 is still recognised; substr(2) cuts the mark off. GB2312 is honoured, while text
  // declared as windows-1252 or Shift_JIS loads only if its bytes are UTF-8.
  const Case cases[] = {
      {"utf16le-bom", zeqx::EncodeText(text, zeqx::TextEncoding::Utf16LeBom), TRUE},
      {"utf16be-bom", zeqx::EncodeText(text, zeqx::TextEncoding::Utf16BeBom), TRUE},
      {"utf16le-declaration", zeqx::EncodeText(text, zeqx::TextEncoding::Utf16LeBom).substr(2), TRUE},
      {"utf8-bom", "\xEF\xBB\xBF" + utf8, TRUE},
      {"utf8", utf8, TRUE},
      {"gb2312", declared("GB2312") + cp936, TRUE},
      {"gbk-utf8-bom", "\xEF\xBB\xBF" + declared("gbk") + utf8, TRUE},
      {"other-but-utf8", declared("windows-1252") + utf8, TRUE},
      {"other-not-utf8", declared("Shift_JIS") + cp936, FALSE},
      {"empty", "", FALSE},
      {"declaration-only", "<?xml version='1.0'?>", FALSE},
      {"text", "Boot = 1", FALSE},
      {"unclosed", "<Boot><A></Boot>", FALSE},
  };
  for (const Case& c : cases) {
    const std::string file = dir.file(c.name);
    zeqx_test::WriteFile(file, c.bytes);
    // Not prepared yet, since a refused file gives no Boot element to find.
    Section root(NewRoot(TRUE));
    ASSERT_EQ(root->LoadFromFile(zeqx::Utf8ToWide(file).c_str()), c.ok) << c.name;
    if (!c.ok) continue;
    Prepared(root.p);
    CString name;
    EXPECT_TRUE(root->ExchangeString(L"name", name));
    EXPECT_STREQ(name, L"长度") << c.name;
    // Saving over the source replaces its encoding and declaration, so every accepted row ends up
    // with the same UTF-8 beginning.
    root->SaveToFile(zeqx::Utf8ToWide(file).c_str(), TRUE);
    EXPECT_EQ(zeqx_test::ReadFile(file).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Boot name=\"长度\" />", 0), 0u)
        << c.name;
  }
  Section root(NewRoot(TRUE));
  EXPECT_FALSE(root->LoadFromFile(zeqx::Utf8ToWide(dir.file("missing.xml")).c_str()));
  EXPECT_FALSE(root->LoadFromFile(nullptr));
}

TEST(PropExchangeXML, RootWithAnotherElementIsNotPrepared) {
  TempDir dir;
  const std::string file = dir.file("other.xml");
  zeqx_test::WriteFile(file, "<Other/>");
  // Storing normally creates a missing element, but a document can have only one root and Other
  // already fills that place. Both modes must therefore fail.
  for (BOOL loading : {TRUE, FALSE}) {
    Section root(NewRoot(TRUE));
    ASSERT_TRUE(root->LoadFromFile(zeqx::Utf8ToWide(file).c_str()));
    // The mode changes only after loading, so both rounds start from the same document.
    root->SetLoading(loading);
    EXPECT_FALSE(root->OnBeforeExchange());  // never a second root element
    EXPECT_FALSE(root->GetSectionNode());
  }
}

TEST(PropExchangeXML, DomNodesHaveOneIdentityAndOutliveTheirRemoval) {
  Section root(Prepared(NewRoot(FALSE)));
  Section child(Prepared(root->GetSection(L"C")));
  int v = 3;
  ASSERT_TRUE(child->ExchangeInt(L"k", v));
  ASSERT_TRUE(child->ExchangeInt(L"m", v));

  const XTPXML::IXMLDOMNodePtr rootElement = root->GetSectionNode();
  const XTPXML::IXMLDOMNodePtr element = child->GetSectionNode();
  ASSERT_TRUE(rootElement && element);
  XTPXML::IXMLDOMNodePtr parent;
  ASSERT_EQ(element->get_parentNode(&parent), S_OK);
  EXPECT_EQ(parent, rootElement);
  IUnknownPtr u1;
  IUnknownPtr u2;
  // COM identifies an object by its IUnknown pointer: two interfaces belong to the same object
  // exactly when these pointers are equal.
  ASSERT_EQ(parent->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u1)), S_OK);
  ASSERT_EQ(rootElement->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u2)), S_OK);
  EXPECT_EQ(u1, u2);

  XTPXML::IXMLDOMNamedNodeMapPtr map;
  ASSERT_EQ(element->get_attributes(&map), S_OK);
  XTPXML::IXMLDOMNodePtr attribute;
  // Attribute k was written first, so it is item 0. It is fetched before the removal to compare it
  // with the object that removal hands back.
  ASSERT_EQ(map->get_item(0, &attribute), S_OK);
  XTPXML::IXMLDOMNodePtr removed;
  EXPECT_EQ(map->removeNamedItem(L"k", &removed), S_OK);
  EXPECT_EQ(removed, attribute);
  // Removing an absent name is no error but S_FALSE, and the caller may pass null for the removed
  // node.
  EXPECT_EQ(map->removeNamedItem(L"k", nullptr), S_FALSE);
  CString name;
  EXPECT_EQ(attribute->get_nodeName(&name), S_OK);  // still a valid object
  EXPECT_STREQ(name, L"k");
  long length = 0;
  EXPECT_EQ(map->get_length(&length), S_OK);
  // The map was obtained before the removal and still reports the present state: only m is left.
  EXPECT_EQ(length, 1);

  // Removing the element: the section and the DOM object stay usable, the
  // document no longer holds it.
  XTPXML::IXMLDOMNodePtr out;
  EXPECT_EQ(rootElement->removeChild(element, &out), S_OK);
  EXPECT_EQ(out, element);
  // The element is no longer a child of this node, so a second removal is an invalid argument.
  EXPECT_EQ(rootElement->removeChild(element, nullptr), E_INVALIDARG);
  EXPECT_EQ(element->get_parentNode(&parent), S_FALSE);
  // The variable held the root element until now, so the call must clear it when there is no
  // parent.
  EXPECT_EQ(parent, nullptr);
  // The write goes to the detached element; the checks below show that this does not bring it back
  // into the document.
  EXPECT_TRUE(child->ExchangeInt(L"late", v));
  ChildNodes(rootElement, length);
  EXPECT_EQ(length, 0);
  EXPECT_FALSE(root->IsSectionExists(L"C"));
}

TEST(PropExchangeXML, ChildListsShowEveryNodeTypeInOrder) {
  TempDir dir;
  const std::string file = dir.file("kinds.xml");
  // No blanks stand between the nodes, as they could count as further text nodes.
  zeqx_test::WriteFile(file, "<Boot>t<!--c--><A/><![CDATA[x]]><?p q?></Boot>");
  Section root(LoadedRoot(file));
  long length = 0;
  const XTPXML::IXMLDOMNodeListPtr list = ChildNodes(root->GetSectionNode(), length);
  const XTPXML::DOMNodeType types[] = {XTPXML::NODE_TEXT, XTPXML::NODE_COMMENT, XTPXML::NODE_ELEMENT,
                                       XTPXML::NODE_CDATA_SECTION, XTPXML::NODE_PROCESSING_INSTRUCTION};
  // Runs parallel to types. Text, comment and CDATA nodes have the fixed names of the DOM, while
  // an element gives its tag and a processing instruction its target.
  const wchar_t* names[] = {L"#text", L"#comment", L"A", L"#cdata-section", L"p"};
  // The loop uses length to index both five-entry arrays, so a wrong count must stop the test
  // here.
  ASSERT_EQ(length, 5);
  for (long i = 0; i < length; ++i) {
    XTPXML::IXMLDOMNodePtr item;
    ASSERT_EQ(list->get_item(i, &item), S_OK);
    XTPXML::DOMNodeType type;
    CString name;
    EXPECT_EQ(item->get_nodeType(&type), S_OK);
    EXPECT_EQ(item->get_nodeName(&name), S_OK);
    EXPECT_EQ(type, types[i]);
    EXPECT_STREQ(name, names[i]);
    XTPXML::IXMLDOMNamedNodeMapPtr map;
    // Node types other than elements have no attribute map and answer S_FALSE.
    EXPECT_EQ(item->get_attributes(&map), type == XTPXML::NODE_ELEMENT ? S_OK : S_FALSE);
  }
  // A non-null start value proves that a failed lookup clears the pointer. It is never
  // dereferenced.
  XTPXML::IXMLDOMNode* none = reinterpret_cast<XTPXML::IXMLDOMNode*>(1);
  EXPECT_EQ(list->get_item(5, &none), S_FALSE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(list->get_item(-1, &none), S_FALSE);
}

// The document node's children: what no element can hold is refused, not
// reported as removed while it stays.
TEST(PropExchangeXML, DocumentKeepsWhatItCannotRemove) {
  TempDir dir;
  const std::string file = dir.file("top.xml");
  zeqx_test::WriteFile(file, "<?xml version='1.0'?><!DOCTYPE Boot><!--c--><Boot/>");
  Section root(LoadedRoot(file));
  const XTPXML::IXMLDOMNodePtr element = root->GetSectionNode();
  XTPXML::IXMLDOMNodePtr document;
  // The parent of the root element is the document node itself, whose children include the
  // declaration and the document type.
  ASSERT_EQ(element->get_parentNode(&document), S_OK);
  const HRESULT results[] = {E_FAIL, E_FAIL, S_OK, S_OK};  // declaration, document type, comment, root
  long length = 0;
  const XTPXML::IXMLDOMNodeListPtr list = ChildNodes(document, length);
  ASSERT_EQ(length, 4);
  for (long i = 0; i < length; ++i) {
    XTPXML::IXMLDOMNodePtr item;
    // The list keeps the order it had when it was fetched: after the comment at index 2 is
    // removed, the root is still found at index 3.
    ASSERT_EQ(list->get_item(i, &item), S_OK);
    XTPXML::IXMLDOMNodePtr removed;
    EXPECT_EQ(document->removeChild(item, &removed), results[i]) << i;
    // A refused removal must hand back null, so that a caller does not take the node for detached.
    EXPECT_EQ(removed, results[i] == S_OK ? item : nullptr) << i;
  }
  ChildNodes(document, length);
  // Of four nodes, the comment and the root are gone; the declaration and the document type
  // remain.
  EXPECT_EQ(length, 2);
}

TEST(PropExchangeXML, EmptySectionTakesTheElementOut) {
  Section root(Prepared(NewRoot(FALSE)));
  {
    Section a(Prepared(root->GetSection(L"A")));
    Section b(Prepared(a->GetSection(L"B")));
    // This takes element A itself out of its parent, not just its content, and B goes with it.
    a->EmptySection();
    EXPECT_FALSE(root->IsSectionExists(L"A"));
    int v = 1;
    EXPECT_TRUE(b->ExchangeInt(L"k", v));  // the held grandchild stays usable
  }
  // Both inner sections are released by now. Preparing the root again must still succeed, and the
  // value written to B must not have put anything back.
  EXPECT_TRUE(root->OnBeforeExchange());
  long length = -1;
  ChildNodes(root->GetSectionNode(), length);
  EXPECT_EQ(length, 0);
}

TEST(PropExchangeXML, ReferencesAreCounted) {
  // A plain pointer is used because the test gives back the references by hand; a Section would
  // release once more.
  CXTPPropExchangeXMLNode* root = NewRoot(FALSE);
  EXPECT_EQ(root->InternalAddRef(), 2u);
  EXPECT_EQ(root->InternalRelease(), 1u);
  CXTPPropExchangeXMLNode* child = root->GetSection(L"A");
  // The root object is gone from here on and must not be touched.
  EXPECT_EQ(root->InternalRelease(), 0u);  // the child keeps the document
  EXPECT_FALSE(child->OnBeforeExchange()) << "root was never prepared: no parent element";
  EXPECT_EQ(child->InternalRelease(), 0u);
}

// A file beyond the size that is loaded is refused, with its own error and
// before anything is allocated for it (pugixml would ask for the whole
// file), in a child with far less address space than the file.
TEST(PropExchangeXML, AFileBeyondTheSizeLimitIsNotLoaded) {
  TempDir dir;
  const std::string path = dir.file("huge.xml");
  zeqx_test::WriteFile(path, "<Boot/>");
  // Extending by truncate fills the file with zero bytes up to one byte past the limit, without
  // writing them out.
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(zeqx::xml::kMaxXmlFileBytes + 1)), 0);
  // The limit for the child is 256 << 20 = 268435456 bytes. Its verdict comes back as text, since
  // a gtest failure recorded in a child process would not reach this one.
  EXPECT_EQ(zeqx_test::RunWithLittleMemory(size_t{256} << 20, [&]() -> std::string {
              Section root(NewRoot(TRUE));
              // Clears any earlier error, so the code checked below must come from this load.
              SetLastError(0);
              if (root->LoadFromFile(zeqx::Utf8ToWide(path).c_str())) return "loaded";
              return GetLastError() == ERROR_FILE_TOO_LARGE ? "" : "last error " + std::to_string(GetLastError());
            }),
            "");
}

}  // namespace
