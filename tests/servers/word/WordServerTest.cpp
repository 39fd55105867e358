// The Word server as COM activation finds it, called through IDispatch the
// way the report writer calls it: the members by DISPID, kind and VARIANT
// type, the failures in Word's forms, the journal's labels, and the files it
// writes read back by python-docx and by Documents.Open.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/TextCodec.h"
#include "platform/com/ComSupport.h"
#include "platform/com/DispatchJournal.h"
#include "platform/interfaces/Word.h"
#include "support/ServerRegistry.h"
#include "support/TestSupport.h"

namespace {

using zeqx_test::ShellQuote;

// Raised for a name that a collection does not hold and for a table cell that does not exist. A
// number outside a collection's range gives DISP_E_BADINDEX instead, so the tests keep the two
// apart.
constexpr HRESULT kNoSuchMember = static_cast<HRESULT>(0x800A1735L);
// Raised through an object that a client still holds after its document was closed, or after its
// table or shape was deleted.
constexpr HRESULT kObjectDeleted = static_cast<HRESULT>(0x800A16C1L);
// The answer of each object tried after Application.Quit, the application itself included.
constexpr HRESULT kDisconnected = static_cast<HRESULT>(0x80010108L);

std::wstring W(const std::string& text) { return zeqx::Utf8ToWide(text); }

// A value of another type is recorded as a failure, but the test goes on with a null pointer. The
// returned pointer holds its own reference, so the object outlives the temporary variant that
// brought it.
IDispatchPtr Obj(const _variant_t& value) {
  EXPECT_EQ(value.vt, VT_DISPATCH);
  return IDispatchPtr(value.vt == VT_DISPATCH ? value.pdispVal : nullptr);
}
IDispatchPtr GetObj(IDispatch* object, DISPID id) { return Obj(_com_dispatch_propget(object, id)); }
// Gives an empty string for a null BSTR and also for a value that is no string. A test that
// expects an empty text and cares about the type has to check vt itself, as the printer test does.
std::wstring Text(const _variant_t& value) {
  return value.vt == VT_BSTR && value.bstrVal != nullptr ? std::wstring(value.bstrVal) : std::wstring();
}

// The HRESULT that a helper call raised (the EXCEPINFO code for
// DISP_E_EXCEPTION), S_OK when it did not; its description to *text.
HRESULT Raised(const std::function<void()>& call, std::wstring* text = nullptr) {
  try {
    call();
  } catch (const _com_error& e) {
    // An empty description may convert to a null pointer, which a std::wstring cannot be assigned
    // from, so the length is asked first.
    if (text != nullptr) *text = e.Description().length() > 0 ? static_cast<const wchar_t*>(e.Description()) : L"";
    return e.Error();
  }
  return S_OK;
}

// One raw Invoke, for the HRESULT itself: DISP_E_EXCEPTION and its EXCEPINFO.
HRESULT RawInvoke(IDispatch* object, DISPID id, WORD kind, std::vector<_variant_t> args, EXCEPINFO* info) {
  // Callers list the arguments in the order of the call, but DISPPARAMS holds them last one first.
  std::reverse(args.begin(), args.end());
  DISPID named = DISPID_PROPERTYPUT;
  // A property put must name its value argument DISPID_PROPERTYPUT; a get or a method call has no
  // named argument here. An empty vector has no element 0 to take the address of, hence the null
  // pointer.
  DISPPARAMS params = {args.empty() ? nullptr : &args[0], kind == DISPATCH_PROPERTYPUT ? &named : nullptr,
                       static_cast<UINT>(args.size()), kind == DISPATCH_PROPERTYPUT ? 1u : 0u};
  _variant_t result;
  *info = EXCEPINFO{};
  // The helper neither frees nor reads the strings in *info. They belong to the caller, who has to
  // free them after the checks.
  return object->Invoke(id, IID_NULL, 0, kind, &params, &result, info, nullptr);
}

// The journal entries of the last calls, as "label member" lines.
std::vector<std::wstring> Labels() {
  std::vector<std::wstring> lines;
  // Reads the journal's whole list, so a test starts the journal just before the calls it wants to
  // see. The entries can still be read after Stop.
  for (const auto& e : zeqx::DispatchJournal::Instance().Entries()) lines.push_back(e.label + L" " + e.member);
  return lines;
}

// Fixture that registers the server library, creates the application by its ProgID and keeps it
// with its Documents collection. The helpers below make the calls through IDispatch. Those for
// typing, keys and story text work on the application's current selection, which means on the
// active document, not on a document passed to them.
class WordServer : public zeqx_test::ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // The registration comes first because CLSIDFromProgID and CreateInstance below find the
    // server through it. A failed ASSERT leaves SetUp at once, and gtest then skips the test body.
    ASSERT_TRUE(m_servers.Register(zeqx_test::ServerRegistry::Library("libZeQxWordServer.so")));
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(Word::kApplicationProgId, &clsid), S_OK);
    ASSERT_EQ(m_word.CreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    m_documents = GetObj(m_word, Word::_Application::Documents);
  }
  void TearDown() override {
    // Stops a journal that a test left running when an ASSERT ended it before its own Stop.
    zeqx::DispatchJournal::Instance().Stop();
    // The pointers are cleared here because the members' own destructors would run after
    // ServerTest::TearDown. The collection goes before the application it came from.
    m_documents = nullptr;
    m_word = nullptr;
    ServerTest::TearDown();
  }

  // Documents.Add as the writer calls it: Template, NewTemplate,
  // DocumentType, Visible, by reference.
  IDispatchPtr Add(const std::wstring& templatePath = L"") {
    // The arguments are local variants because the call passes their addresses, and they have to
    // live until it returns.
    _variant_t path(templatePath.c_str()), newTemplate(false), type(0L), visible(true);
    return Obj(_com_dispatch_method(m_documents, Word::Documents::Add, &path, &newTemplate, &type, &visible));
  }
  // Documents.Open with the writer's sixteen arguments.
  IDispatchPtr Open(const std::string& file) {
    // The vector gives each argument an address for the call below and keeps its VARIANT type: the
    // L suffix makes a VT_I4, false a VT_BOOL and a literal a VT_BSTR.
    std::vector<_variant_t> a = {W(file).c_str(), false, false, false, L"", L"", false, L"", L"", 1L, 1L,
                                 true, false, 1L, true, L""};
    return Obj(_com_dispatch_method(m_documents, Word::Documents::Open, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5],
                                    &a[6], &a[7], &a[8], &a[9], &a[10], &a[11], &a[12], &a[13], &a[14], &a[15]));
  }
  // _Document.SaveAs with the writer's sixteen arguments: SaveDocument's
  // (format 1) or SaveAsTxt's (text in code page 936, LF alone).
  void SaveAs(IDispatch* document, const std::string& file, bool asText) {
    // The positions that differ between the two uses are 1 (format 2 for text, 1 for a document),
    // 11 (code page), 12, 13 and 14 (2 asks for LF alone). The journal test for the text export
    // reads positions 11, 12 and 14 back.
    std::vector<_variant_t> a = {W(file).c_str(), asText ? 2L : 1L, false, L"", true, L"", false, false, false,
                                 false, false, asText ? 936L : 1L, _variant_t(1L), !asText, asText ? 2L : 1L, false};
    // This position changes its type and not just its value: a VT_I4 of 1 when saving a document,
    // a VT_BOOL when saving text. One conditional expression in the list above could not yield
    // both types.
    if (asText) a[12] = false;
    _com_dispatch_method(document, Word::_Document::SaveAs, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], &a[7],
                         &a[8], &a[9], &a[10], &a[11], &a[12], &a[13], &a[14], &a[15]);
  }
  // Asks the application anew on each use, so it follows the active document. Each use also adds
  // an "Application Selection" entry to a running journal, which the expected journal lists have
  // to contain.
  IDispatchPtr Selection() { return GetObj(m_word, Word::_Application::Selection); }
  // The put leaves the selection over the text just typed. Without an EndKey in between, a second
  // Type would replace the first text and not continue it.
  void Type(const wchar_t* text) { _com_dispatch_propput(Selection(), Word::Selection::Text, text); }
  // Returns what the server reports as the distance moved, in characters for the story unit used
  // here: 19 for a move across "alpha beta alphabet".
  long Key(DISPID key, long unit, long extend) {
    _variant_t u(unit), e(extend);
    return _com_dispatch_method(Selection(), key, &u, &e);
  }
  std::wstring RangeText(IDispatch* range) { return Text(_com_dispatch_propget(range, Word::Range::Text)); }
  // Selects the active document's whole story and leaves it selected, so a test must move the
  // selection before it types again. The document's final paragraph mark is not part of the
  // result.
  std::wstring StoryText() {
    Key(Word::Selection::HomeKey, Word::wdStory, Word::wdMove);
    Key(Word::Selection::EndKey, Word::wdStory, Word::wdExtend);
    return Text(_com_dispatch_propget(Selection(), Word::Selection::Text));
  }
  // Runs python3 on script with the file as its argument; its output.
  std::string Python(const std::string& script, const std::string& file) {
    std::string out;
    // A failing script is reported together with what it printed, but the test goes on with that
    // output.
    EXPECT_EQ(zeqx_test::RunPython(script, ShellQuote(file), &out), 0) << out;
    return out;
  }

  // A 40 x 20 PNG at 96 dpi: 30 x 15 points.
  std::string Png() {
    // The PNG is written without a pHYs chunk, so its size in points rests on the 96 dpi used for
    // pictures without a resolution: 40 * 72 / 96 = 30 and 20 * 72 / 96 = 15.
    const std::string png = m_dir.file("p.png");
    Python("import sys, zlib, struct\n"
           "def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))\n"
           "raw = b''.join(b'\\x00' + b'\\xff\\x00\\x00' * 40 for _ in range(20))\n"
           "open(sys.argv[1], 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 40, 20, 8,"
           " 2, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))\n",
           png);
    return png;
  }

  zeqx_test::TempDir m_dir;
  IDispatchPtr m_word;
  IDispatchPtr m_documents;
};

TEST_F(WordServer, ApplicationMembers) {
  // The type is checked on the raw variant, because the conversion to bool further down would also
  // take a number.
  EXPECT_EQ(_com_dispatch_propget(m_word, Word::_Application::Visible).vt, VT_BOOL);
  _com_dispatch_propput(m_word, Word::_Application::Visible, _variant_t(true));
  EXPECT_TRUE(static_cast<bool>(_com_dispatch_propget(m_word, Word::_Application::Visible)));
  // Word's own window states and the writer's 3 are taken; others are not.
  for (long state : {0L, 1L, 2L, 3L}) {
    EXPECT_EQ(Raised([&] { _com_dispatch_propput(m_word, Word::_Application::WindowState, state); }), S_OK) << state;
  }
  // 4 is the first number above the accepted range of 0 to 3.
  EXPECT_NE(Raised([&] { _com_dispatch_propput(m_word, Word::_Application::WindowState, 4L); }), S_OK);
  // No document, no selection: an empty object, not a failure.
  const _variant_t selection = _com_dispatch_propget(m_word, Word::_Application::Selection);
  EXPECT_EQ(selection.vt, VT_DISPATCH);
  EXPECT_EQ(selection.pdispVal, nullptr);
  // An id that the interface does not have is refused by Invoke itself, with the plain
  // DISP_E_MEMBERNOTFOUND and not one of Word's own codes.
  EXPECT_EQ(Raised([&] { _com_dispatch_propget(m_word, 0x7777); }), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Raised([&] { _com_dispatch_propput(m_word, Word::_Application::Visible, L"maybe"); }),
            DISP_E_TYPEMISMATCH);
}

TEST_F(WordServer, ActivePrinterFollowsTheEnvironment) {
  const struct {
    const char* value;  // NULL: unset
    std::wstring printer;
  } cases[] = {{nullptr, L"ZeQx Virtual Printer on Ne00:"}, {"Office Laser", L"Office Laser"}, {"", L""}};
  for (const auto& c : cases) {
    // The variable changes while the server is already running, so the property has to read the
    // environment at each get and must not keep a value from its start. A null value stands for a
    // variable that is not set, which gives the default printer name.
    zeqx_test::ScopedEnv env("ZEQX_ACTIVE_PRINTER", c.value);
    const _variant_t printer = _com_dispatch_propget(m_word, Word::_Application::ActivePrinter);
    EXPECT_EQ(printer.vt, VT_BSTR);
    EXPECT_EQ(Text(printer), c.printer);
  }
}

// PaperSize takes Word's own numbers (wdPaperSize) and gives the page
// that paper's size; B5 is 11, and 13 (a D sheet) has no size here.
TEST_F(WordServer, PaperSizesAreWordsNumbers) {
  IDispatchPtr page = GetObj(Add(), Word::_Document::PageSetup);
  // Papers 2 and 3 share one size, as do 7 and 8, so a size does not always lead back to one
  // number. The loop therefore compares the width and height after each put, not the PaperSize
  // read back.
  const struct {
    long paper;
    float width, height;  // points
  } cases[] = {{0, 720, 1008},  {1, 792, 1224},       {2, 612, 792},       {3, 612, 792},
               {4, 612, 1008},  {5, 522, 756},        {6, 841.9f, 1190.55f}, {7, 595.3f, 841.9f},
               {8, 595.3f, 841.9f}, {9, 419.55f, 595.3f}, {11, 515.9f, 728.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paper);
    ASSERT_EQ(Raised([&] { _com_dispatch_propput(page, Word::PageSetup::PaperSize, c.paper); }), S_OK);
    EXPECT_NEAR(static_cast<float>(_com_dispatch_propget(page, Word::PageSetup::PageWidth)), c.width, 0.01);
    EXPECT_NEAR(static_cast<float>(_com_dispatch_propget(page, Word::PageSetup::PageHeight)), c.height, 0.01);
  }
  EXPECT_NE(Raised([&] { _com_dispatch_propput(page, Word::PageSetup::PaperSize, 13L); }), S_OK);
  // A size typed in centimetres names its paper.
  _com_dispatch_propput(page, Word::PageSetup::PageWidth, static_cast<float>(18.2 / 0.03528));
  _com_dispatch_propput(page, Word::PageSetup::PageHeight, static_cast<float>(25.7 / 0.03528));
  // 18.2 / 0.03528 is 515.87 and 25.7 / 0.03528 is 728.46, a few hundredths of a point from the
  // table's 515.9 and 728.5 for B5. The paper must be matched with a tolerance; an exact
  // comparison would not find 11.
  EXPECT_EQ(static_cast<long>(_com_dispatch_propget(page, Word::PageSetup::PaperSize)), 11L);
}

// Unsaved documents are named Document1, Document2 and so on, in the order they were added. Item
// takes either a number counted from 1 or such a name.
TEST_F(WordServer, DocumentsCountItemAndFailures) {
  EXPECT_EQ(static_cast<long>(_com_dispatch_propget(m_documents, Word::Documents::Count)), 0);
  IDispatchPtr first = Add();
  IDispatchPtr second = Add();
  EXPECT_EQ(static_cast<long>(_com_dispatch_propget(m_documents, Word::Documents::Count)), 2);
  EXPECT_EQ(Text(_com_dispatch_propget(first, Word::_Document::FullName)), L"Document1");
  _variant_t index(2L);
  IDispatchPtr item = Obj(_com_dispatch_method(m_documents, Word::Documents::Item, &index));
  EXPECT_EQ(Text(_com_dispatch_propget(item, Word::_Document::FullName)), L"Document2");
  _variant_t byName(L"Document1"), unknown(L"Document9");
  item = Obj(_com_dispatch_method(m_documents, Word::Documents::Item, &byName));
  EXPECT_EQ(Text(_com_dispatch_propget(item, Word::_Document::FullName)), L"Document1");
  EXPECT_EQ(Raised([&] { _com_dispatch_method(m_documents, Word::Documents::Item, &unknown); }), kNoSuchMember);
  // With two documents open, 0 and 3 are the nearest numbers outside the range on either side. A
  // bad number gives DISP_E_BADINDEX, where the unknown name above gave Word's missing member.
  for (long bad : {0L, 3L}) {
    _variant_t i(bad);
    EXPECT_EQ(Raised([&] { _com_dispatch_method(m_documents, Word::Documents::Item, &i); }), DISP_E_BADINDEX);
  }
  // A file that does not open: DISP_E_EXCEPTION with a description.
  zeqx_test::WriteFile(m_dir.file("notes.docx"), "not a zip package");
  for (const std::string& file : {m_dir.file("missing.docx"), m_dir.file("notes.docx")}) {
    EXCEPINFO info;
    _variant_t name(W(file).c_str());
    // Goes through RawInvoke because Raised would show the code inside the EXCEPINFO, and not the
    // DISP_E_EXCEPTION that Invoke returns. The file name alone is passed; the other fifteen
    // arguments are left out.
    EXPECT_EQ(RawInvoke(m_documents, Word::Documents::Open, DISPATCH_METHOD, {name}, &info), DISP_E_EXCEPTION);
    EXPECT_NE(info.bstrDescription, nullptr) << file;
    // RawInvoke leaves the strings to its caller, so they are freed in each round.
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
  }
  // Neither failed Open may leave a half-made document in the collection, so the count is still 2.
  EXPECT_EQ(static_cast<long>(_com_dispatch_propget(m_documents, Word::Documents::Count)), 2);
}

TEST_F(WordServer, SaveAsNamesTheDocumentAndOpenFindsItOpen) {
  IDispatchPtr document = Add();
  Type(L"报告 report");
  // The test makes no folder "sub", so the ".." has to be resolved in the path's text. The file
  // system would fail on the missing folder.
  const std::string file = m_dir.file("sub/../report.docx");
  SaveAs(document, file, false);
  const std::wstring full = Text(_com_dispatch_propget(document, Word::_Document::FullName));
  EXPECT_EQ(full, W(m_dir.file("report.docx")));
  // Open of an open document's name answers that document, not a copy.
  IDispatchPtr again = Open(m_dir.file("report.docx"));
  EXPECT_EQ(Text(_com_dispatch_propget(again, Word::_Document::FullName)), full);
  EXPECT_EQ(static_cast<long>(_com_dispatch_propget(m_documents, Word::Documents::Count)), 1);
  // A save that the file system refuses leaves the file and the name as they were.
  const std::string locked = m_dir.file("locked.docx");
  zeqx_test::WriteFile(locked, "keep");
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  // Two kinds of refusal: a file that exists but is read-only, and a path whose folders do not
  // exist. After both, the document must still carry the name of its last successful save.
  for (const std::string& file : {locked, m_dir.file("no/such/folder/x.docx")}) {
    std::wstring why;
    EXPECT_NE(Raised([&] { SaveAs(document, file, false); }, &why), S_OK) << file;
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(Text(_com_dispatch_propget(document, Word::_Document::FullName)), full);
  }
  EXPECT_EQ(zeqx_test::ReadFile(locked), "keep");
  // A password asks for protection the files cannot give: refused, nothing written.
  for (UINT position : {3u, 5u}) {
    // An omitted optional argument is passed in COM as VT_ERROR with DISP_E_PARAMNOTFOUND. Only
    // the file name and one password are real here, so the refusal comes from the password at
    // position 3 or 5.
    std::vector<_variant_t> a(16, _variant_t(DISP_E_PARAMNOTFOUND, VT_ERROR));
    a[0] = W(m_dir.file("secret.docx")).c_str();
    a[position] = L"pw";
    EXPECT_NE(Raised([&] { _com_dispatch_method(document, Word::_Document::SaveAs, &a[0], &a[1], &a[2], &a[3], &a[4],
                                                &a[5], &a[6], &a[7], &a[8], &a[9], &a[10], &a[11], &a[12], &a[13],
                                                &a[14], &a[15]); }),
              S_OK);
  }
  EXPECT_FALSE(zeqx_test::FileExists(m_dir.file("secret.docx")));
  // Another document may not take an open document's name.
  IDispatchPtr other = Add();
  // The first document is still open under this name at this point, which is why its Close comes
  // after this check and not before.
  EXPECT_NE(Raised([&] { SaveAs(other, m_dir.file("report.docx"), false); }), S_OK);
  // Closed, it opens again from its file with its text.
  _com_dispatch_method(document, Word::_Document::Close);
  IDispatchPtr reopened = Open(m_dir.file("report.docx"));
  // StoryText reads the active document. The second document is still open, so this also shows
  // that Open makes the reopened document the active one.
  EXPECT_NE(StoryText().find(L"报告 report"), std::wstring::npos);
}

TEST_F(WordServer, FormatOneWritesATemplateOnlyForTemplateNames) {
  IDispatchPtr document = Add();
  // Has to come before the loop: each Add there makes another document active, and Type would then
  // write into that one.
  Type(L"body");
  // The package says what it is in the content type of its main part, so the script looks there
  // and not at the file name.
  const char* script =
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "ct = z.read('[Content_Types].xml').decode()\n"
      "print('template' if 'template.main+xml' in ct else 'document' if 'document.main+xml' in ct else '?')\n";
  // The choice follows the extension without regard to case: ".DOT" gives a template just as
  // ".dotx" does, while ".docx" and ".doc" give a document.
  const struct {
    const char* name;
    const char* kind;
  } cases[] = {{"a.docx", "document"}, {"b.dotx", "template"}, {"c.DOT", "template"}, {"d.doc", "document"}};
  for (const auto& c : cases) {
    // Each name gets its own new document, so the format of one save cannot carry over into the
    // next.
    IDispatchPtr fresh = Add();
    SaveAs(fresh, m_dir.file(c.name), false);
    EXPECT_EQ(Python(script, m_dir.file(c.name)), std::string(c.kind) + "\n") << c.name;
  }
  // A document made from a real template package is a document again.
  SaveAs(document, m_dir.file("body.dotx"), false);
  EXPECT_EQ(Python(script, m_dir.file("body.dotx")), "template\n");
  // The new document is active after Add, so StoryText reads the text that came over from the
  // template.
  IDispatchPtr fromTemplate = Add(W(m_dir.file("body.dotx")));
  EXPECT_NE(StoryText().find(L"body"), std::wstring::npos);
  SaveAs(fromTemplate, m_dir.file("e.docx"), false);
  // The template's content type must not pass to the document made from it, or the .docx would
  // call itself a template.
  EXPECT_EQ(Python(script, m_dir.file("e.docx")), "document\n");
}

TEST_F(WordServer, TextExportInCodePage936WithLineFeedsAndSubstitutions) {
  IDispatchPtr document = Add();
  Type(L"第一行 one\n第二行 ✓ two");  // U+2713 is not in GBK
  zeqx::DispatchJournal::Instance().Start();
  // The journal runs around this one call, so its entries belong to the export alone.
  SaveAs(document, m_dir.file("out.txt"), true);
  zeqx::DispatchJournal::Instance().Stop();
  const std::string bytes = zeqx_test::ReadFile(m_dir.file("out.txt"));
  EXPECT_EQ(bytes.find('\r'), std::string::npos);
  // Each paragraph ends in one LF, the last one included, and the check mark became a "?". Nothing
  // in the file tells that apart from a typed "?", hence the note looked for below.
  EXPECT_EQ(zeqx::Cp936ToWide(bytes), L"第一行 one\n第二行 ? two\n");
  // The call as it arrived, and the substitution the file does not show.
  const auto entries = zeqx::DispatchJournal::Instance().Entries();
  // The SaveAs call is found by its sixteen arguments, since the journal also holds the note about
  // the substitution, which is an entry of its own.
  const auto call = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.args.size() == 16; });
  ASSERT_NE(call, entries.end());
  EXPECT_EQ(call->member, L"SaveAs");
  // The journal lists the arguments in the order of the call, with the type they arrived in:
  // position 12 is a VT_BOOL in the text form of SaveAs. The values are kept as text, so the code
  // page reads "936".
  EXPECT_EQ(call->args[12].type, VT_BOOL);
  EXPECT_EQ(call->args[11].value, L"936");
  EXPECT_EQ(call->args[14].value, L"2");
  const auto note = std::find_if(entries.begin(), entries.end(), [](const auto& e) {
    return e.label.find(L": 1 characters not in code page 936 written as '?'") != std::wstring::npos;
  });
  EXPECT_NE(note, entries.end());
  // Closed with SaveChanges, it is saved again in the format it was saved in.
  Key(Word::Selection::EndKey, Word::wdStory, Word::wdMove);
  Type(L" 三");
  _variant_t save(true);
  _com_dispatch_method(document, Word::_Document::Close, &save);
  // The second save keeps code page 936 and the single LF without being told again. The document
  // still holds the check mark itself, so it is replaced once more on the way out.
  EXPECT_EQ(zeqx::Cp936ToWide(zeqx_test::ReadFile(m_dir.file("out.txt"))), L"第一行 one\n第二行 ? two 三\n");
}

TEST_F(WordServer, ObjectsOfAClosedDocumentOrAQuitWordRefuse) {
  IDispatchPtr document = Add();
  // The range and the tables collection are fetched while the document is open. What is tested is
  // the behaviour of pointers that a client goes on holding after Close.
  IDispatchPtr range = GetObj(Selection(), Word::Selection::Range);
  IDispatchPtr tables = GetObj(document, Word::_Document::Tables);
  _com_dispatch_method(document, Word::_Document::Close);
  const struct {
    IDispatch* object;
    DISPID member;
  } cases[] = {{document, Word::_Document::FullName}, {range, Word::Range::Text}, {tables, Word::Tables::Count}};
  for (const auto& c : cases) {
    EXCEPINFO info;
    EXPECT_EQ(RawInvoke(c.object, c.member, DISPATCH_PROPERTYGET, {}, &info), DISP_E_EXCEPTION);
    // Invoke returns DISP_E_EXCEPTION and the real code travels in scode. The _com_dispatch
    // helpers unpack it, so the same get through Raised below yields kObjectDeleted directly.
    EXPECT_EQ(info.scode, kObjectDeleted);
    EXPECT_EQ(std::wstring(info.bstrDescription ? info.bstrDescription : L""), L"Object has been deleted.");
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
  }
  EXPECT_EQ(Raised([&] { _com_dispatch_propget(range, Word::Range::Text); }), kObjectDeleted);
  // The closed document was the only one, so Selection is back to an empty object, as in an
  // application that has just been started.
  EXPECT_EQ(_com_dispatch_propget(m_word, Word::_Application::Selection).pdispVal, nullptr);

  // Left open and unsaved on purpose: after Quit, a document that was never closed must also
  // answer kDisconnected and not kObjectDeleted.
  IDispatchPtr open = Add();
  _variant_t save(false), format(1L), route(false);
  _com_dispatch_method(m_word, Word::_Application::Quit, &save, &format, &route);
  EXPECT_EQ(Raised([&] { _com_dispatch_propget(m_word, Word::_Application::Visible); }), kDisconnected);
  EXPECT_EQ(Raised([&] { _com_dispatch_propget(m_documents, Word::Documents::Count); }), kDisconnected);
  EXPECT_EQ(Raised([&] { _com_dispatch_propget(open, Word::_Document::FullName); }), kDisconnected);
}

TEST_F(WordServer, SelectionTypingMovesAndFind) {
  Add();
  EXPECT_EQ(Key(Word::Selection::EndKey, Word::wdStory, Word::wdMove), 0);  // already at the end
  Type(L"alpha beta alphabet");
  // The text has 5 + 1 + 4 + 1 + 8 = 19 characters. The move counts from the selection's start at
  // 0, although its end already stood at 19.
  EXPECT_EQ(Key(Word::Selection::EndKey, Word::wdStory, Word::wdMove), 19);  // typing left it over the text
  EXPECT_EQ(Key(Word::Selection::EndKey, Word::wdStory, Word::wdMove), 0);
  EXPECT_EQ(Key(Word::Selection::HomeKey, Word::wdStory, Word::wdMove), 19);
  EXPECT_EQ(Key(Word::Selection::HomeKey, Word::wdStory, Word::wdMove), 0);
  // Find.Execute with the writer's fifteen arguments: the flags as VT_I2.
  auto find = [&](const wchar_t* text, short forward) {
    IDispatchPtr finder = GetObj(Selection(), Word::Selection::Find);
    // Nine arguments are given and six are missing, fifteen in all. The two flags behind the text
    // ask for matching case and whole words, which the "Alpha" and "alph" searches rely on; the
    // seventh argument is the direction.
    std::vector<_variant_t> a = {text, short(1), short(1), short(0), short(0), short(0), forward, short(1),
                                 short(0)};
    _variant_t missing(DISP_E_PARAMNOTFOUND, VT_ERROR);
    const _variant_t hit = _com_dispatch_method(finder, Word::Find::Execute, &a[0], &a[1], &a[2], &a[3], &a[4],
                                                &a[5], &a[6], &a[7], &a[8], &missing, &missing, &missing, &missing,
                                                &missing, &missing);
    EXPECT_EQ(hit.vt, VT_BOOL);
    return static_cast<bool>(hit);
  };
  EXPECT_TRUE(find(L"alpha", 1));
  EXPECT_EQ(Text(_com_dispatch_propget(Selection(), Word::Selection::Text)), L"alpha");
  EXPECT_FALSE(find(L"Alpha", 1));  // case
  EXPECT_FALSE(find(L"alph", 1));   // whole word
  // The last hit was "alpha" at 0-5 and "beta" stands at 6-10, so a backward search reaches it by
  // going on from the end of the story. The eighth argument, 1, asks for that wrapping.
  EXPECT_TRUE(find(L"beta", 0));
  _variant_t unit(short(1)), count(short(1)), extend(short(0));
  // "beta" is still selected, so the one step to the left collapses the selection to its start. It
  // counts as a move of 1 and leaves nothing selected.
  EXPECT_EQ(static_cast<long>(_com_dispatch_method(Selection(), Word::Selection::MoveLeft, &unit, &count, &extend)),
            1);
  EXPECT_EQ(Text(_com_dispatch_propget(Selection(), Word::Selection::Text)), L"");
}

TEST_F(WordServer, StylesFontsAndParagraphFormats) {
  IDispatchPtr document = Add();
  IDispatchPtr styles = GetObj(document, Word::_Document::Styles);
  const long count = _com_dispatch_propget(styles, Word::Styles::Count);
  std::vector<std::wstring> local;
  // The collection counts from 1, so count itself is a valid index and count + 1, tried below, is
  // the first one beyond the end.
  for (long i = 1; i <= count; ++i) {
    _variant_t index(i);
    local.push_back(Text(_com_dispatch_propget(
        Obj(_com_dispatch_method(styles, Word::Styles::Item, &index)), Word::Style::NameLocal)));
  }
  EXPECT_NE(std::find(local.begin(), local.end(), L"标题 1"), local.end());
  EXPECT_NE(std::find(local.begin(), local.end(), L"正文"), local.end());
  _variant_t beyond(count + 1);
  EXPECT_EQ(Raised([&] { _com_dispatch_method(styles, Word::Styles::Item, &beyond); }), DISP_E_BADINDEX);

  // Style by local name, English name, or a Style object; an unknown name
  // is Word's missing member.
  Type(L"Title");
  _variant_t heading(L"标题 1");
  _com_dispatch_propput(Selection(), Word::Selection::Style, &heading);
  _variant_t english(L"Heading 2");
  _com_dispatch_propput(Selection(), Word::Selection::Style, &english);
  _variant_t name(L"标题 1");
  IDispatchPtr style = Obj(_com_dispatch_method(styles, Word::Styles::Item, &name));
  // The last successful put decides. The saved file is expected to give "Heading 1" for this
  // paragraph, which shows that this put replaced "Heading 2" and that the refused style name
  // after it changed nothing.
  _com_dispatch_propput(Selection(), Word::Selection::Style, static_cast<IDispatch*>(style));
  _variant_t unknown(L"No Such Style");
  EXPECT_EQ(Raised([&] { _com_dispatch_propput(Selection(), Word::Selection::Style, &unknown); }), kNoSuchMember);

  // A font put at the insertion point formats what is typed there next.
  Key(Word::Selection::EndKey, Word::wdStory, Word::wdMove);
  Type(L"\n");
  Key(Word::Selection::EndKey, Word::wdStory, Word::wdMove);
  // The new paragraph follows a heading. Clearing the formatting first keeps the heading's look
  // out of the text typed next.
  _com_dispatch_method(Selection(), Word::Selection::ClearFormatting);
  Type(L"plain ");
  Key(Word::Selection::EndKey, Word::wdStory, Word::wdMove);
  // The selection is collapsed here, so there is no text to format yet. The puts on this font have
  // to be kept for the next Type, and "plain " in front must stay as it is.
  IDispatchPtr font = GetObj(Selection(), Word::Selection::Font);
  _com_dispatch_propput(font, Word::_Font::ColorIndex, static_cast<long>(Word::wdRed));
  _com_dispatch_propput(font, Word::_Font::Name, L"宋体");
  _com_dispatch_propput(font, Word::_Font::Size, 14.0f);
  _com_dispatch_propput(font, Word::_Font::Superscript, 1L);
  // A refused colour must leave the earlier one in place: the text typed next is still red when it
  // is read back.
  EXPECT_NE(Raised([&] { _com_dispatch_propput(font, Word::_Font::ColorIndex, 99L); }), S_OK);
  Type(L"red");
  IDispatchPtr red = GetObj(GetObj(Selection(), Word::Selection::Range), Word::Range::Font);
  EXPECT_EQ(static_cast<long>(_com_dispatch_propget(red, Word::_Font::ColorIndex)), Word::wdRed);
  // Superscript was put as 1 but reads back as -1, which is Word's number for true.
  EXPECT_EQ(static_cast<long>(_com_dispatch_propget(red, Word::_Font::Superscript)), -1);
  EXPECT_EQ(Text(_com_dispatch_propget(red, Word::_Font::Name)), L"宋体");

  // ParagraphFormat: puts on the object, then the object put back.
  IDispatchPtr format = GetObj(Selection(), Word::Selection::ParagraphFormat);
  _com_dispatch_propput(format, Word::_ParagraphFormat::Alignment, 1L);
  _com_dispatch_propput(format, Word::_ParagraphFormat::LeftIndent, static_cast<float>(28.35 * 2.0));
  _com_dispatch_propput(format, Word::_ParagraphFormat::FirstLineIndent, 28.35f);
  // Two numbers that are no alignment are refused, and the 1 put before them has to survive. Both
  // the object read back below and the saved file still show it.
  EXPECT_NE(Raised([&] { _com_dispatch_propput(format, Word::_ParagraphFormat::Alignment, 6L); }), S_OK);  // no such
  EXPECT_NE(Raised([&] { _com_dispatch_propput(format, Word::_ParagraphFormat::Alignment, 10L); }), S_OK);
  _com_dispatch_propput(Selection(), Word::Selection::ParagraphFormat, static_cast<IDispatch*>(format));
  IDispatchPtr now = GetObj(Selection(), Word::Selection::ParagraphFormat);
  EXPECT_EQ(static_cast<long>(_com_dispatch_propget(now, Word::_ParagraphFormat::Alignment)), 1);
  EXPECT_NEAR(static_cast<double>(_com_dispatch_propget(now, Word::_ParagraphFormat::LeftIndent)), 56.7, 0.01);
  // A put of something not ours is a type mismatch.
  EXPECT_EQ(Raised([&] { _com_dispatch_propput(Selection(), Word::Selection::ParagraphFormat,
                                               static_cast<IDispatch*>(font)); }),
            DISP_E_TYPEMISMATCH);

  const std::string file = m_dir.file("styled.docx");
  SaveAs(document, file, false);
  const char* script =
      "import sys, docx\n"
      "d = docx.Document(sys.argv[1])\n"
      "p = d.paragraphs\n"
      "print(p[0].style.name)\n"
      "r = [x for x in p[1].runs if x.text == 'red'][0]\n"
      "print(r.font.color.rgb, r.font.name, r.font.size.pt, r.font.superscript)\n"
      "print(p[1].alignment, round(p[1].paragraph_format.left_indent.pt, 1),"
      " round(p[1].paragraph_format.first_line_indent.pt, 1))\n";
  // The file keeps indents in twentieths of a point: 28.35 pt is 567 and 56.7 pt is 1134. Python
  // therefore reads 28.35 back and prints it as 28.4 after rounding to one place.
  EXPECT_EQ(Python(script, file), "Heading 1\nFF0000 宋体 14.0 True\nCENTER (1) 56.7 28.4\n");
}

TEST_F(WordServer, RangeCopyPasteDeleteAndInsertAfter) {
  Add();
  Type(L"one two");
  // This range covers 0-7 and is an object apart from the selection. Moving the selection and
  // pasting at the end of the story leaves it where it is.
  IDispatchPtr range = GetObj(Selection(), Word::Selection::Range);
  EXPECT_EQ(RangeText(range), L"one two");
  _com_dispatch_method(range, Word::Range::Copy);
  Key(Word::Selection::EndKey, Word::wdStory, Word::wdMove);
  _com_dispatch_method(Selection(), Word::Selection::Paste);
  EXPECT_EQ(StoryText(), L"one twoone two");
  _com_dispatch_method(range, Word::Range::InsertAfter, L"!");
  // InsertAfter takes the new text into the range, which now covers 0-8. The pasted copy behind it
  // moves on by one character.
  EXPECT_EQ(RangeText(range), L"one two!");
  _variant_t unit(1L), count(1L);
  // On a range that covers text, Delete with unit 1 and count 1 removes the whole range and not
  // one character. "one two!" goes, 1 is returned, and the pasted "one two" remains.
  EXPECT_EQ(static_cast<long>(_com_dispatch_method(range, Word::Range::Delete, &unit, &count)), 1);
  EXPECT_EQ(StoryText(), L"one two");
  // The range is empty after the Delete but still usable: putting text inserts it there, and the
  // range then covers what was inserted.
  _com_dispatch_propput(range, Word::Range::Text, L"新");
  EXPECT_EQ(RangeText(range), L"新");
}

TEST_F(WordServer, BookmarksOfATemplate) {
  // A template with two bookmarks, made by python-docx and a little XML.
  const std::string templ = m_dir.file("report.dotx");
  // Each paragraph is built as "before ", a bookmark start, a run "value" and the bookmark end, so
  // each bookmark covers exactly the word "value". "total" comes first in the document and
  // "author" second.
  const char* make =
      "import sys, docx\n"
      "from docx.oxml.ns import qn\n"
      "from docx.oxml import OxmlElement\n"
      "d = docx.Document()\n"
      "for i, name in enumerate(['total', 'author']):\n"
      "    p = d.add_paragraph('before ')\n"
      "    s = OxmlElement('w:bookmarkStart'); s.set(qn('w:id'), str(i)); s.set(qn('w:name'), name)\n"
      "    e = OxmlElement('w:bookmarkEnd'); e.set(qn('w:id'), str(i))\n"
      "    p._p.append(s); r = p.add_run('value'); p._p.append(e)\n"
      "d.save(sys.argv[1])\n";
  Python(make, templ);
  IDispatchPtr document = Add(W(templ));
  IDispatchPtr bookmarks = GetObj(document, Word::_Document::Bookmarks);
  EXPECT_EQ(static_cast<long>(_com_dispatch_propget(bookmarks, Word::Bookmarks::Count)), 2);
  // By a VT_I2 index, in name order, and by name.
  _variant_t first(short(1));
  // Index 1 gives "author" although "total" stands first in the document, which shows that the
  // index follows the names and not the positions.
  IDispatchPtr author = Obj(_com_dispatch_method(bookmarks, Word::Bookmarks::Item, &first));
  EXPECT_EQ(Text(_com_dispatch_propget(author, Word::Bookmark::Name)), L"author");
  EXPECT_TRUE(static_cast<bool>(_com_dispatch_method(bookmarks, Word::Bookmarks::Exists, L"total")));
  // Bookmark names are compared with regard to case: Exists answers false for "Total", and Item
  // below raises Word's missing member for it.
  EXPECT_FALSE(static_cast<bool>(_com_dispatch_method(bookmarks, Word::Bookmarks::Exists, L"Total")));
  _variant_t missing(L"Total");
  EXPECT_EQ(Raised([&] { _com_dispatch_method(bookmarks, Word::Bookmarks::Item, &missing); }), kNoSuchMember);
  _variant_t third(short(3));
  EXPECT_EQ(Raised([&] { _com_dispatch_method(bookmarks, Word::Bookmarks::Item, &third); }), DISP_E_BADINDEX);
  // Range.Text replaces the content; the bookmark covers the new text.
  _variant_t name(L"total");
  IDispatchPtr total = Obj(_com_dispatch_method(bookmarks, Word::Bookmarks::Item, &name));
  _com_dispatch_propput(GetObj(total, Word::Bookmark::Range), Word::Range::Text, L"42.5 kN");
  // The range is fetched from the bookmark again, so this reads what the bookmark covers now and
  // not what the earlier range object remembers.
  EXPECT_EQ(RangeText(GetObj(total, Word::Bookmark::Range)), L"42.5 kN");

  const std::string file = m_dir.file("filled.docx");
  SaveAs(document, file, false);
  const char* read =
      "import sys, docx\n"
      "from docx.oxml.ns import qn\n"
      "d = docx.Document(sys.argv[1])\n"
      "print([p.text for p in d.paragraphs])\n"
      "print(sorted(b.get(qn('w:name')) for b in d.element.body.iter(qn('w:bookmarkStart'))))\n";
  EXPECT_EQ(Python(read, file), "['before 42.5 kN', 'before value']\n['author', 'total']\n");
  _com_dispatch_method(document, Word::_Document::Close);
  IDispatchPtr reopened = Open(file);
  IDispatchPtr marks = GetObj(reopened, Word::_Document::Bookmarks);
  IDispatchPtr again = Obj(_com_dispatch_method(marks, Word::Bookmarks::Item, &name));
  // Repeats the check after a save and a reopen, so the bookmark's start and end must have been
  // written around the new text and read back the same way.
  EXPECT_EQ(RangeText(GetObj(again, Word::Bookmark::Range)), L"42.5 kN");
}

TEST_F(WordServer, TablesCellsMergesAndFormats) {
  IDispatchPtr document = Add();
  IDispatchPtr tables = GetObj(document, Word::_Document::Tables);
  Type(L"Results");
  Key(Word::Selection::EndKey, Word::wdStory, Word::wdMove);
  // The selection was collapsed behind "Results", so this is an empty range at the end, and the
  // table goes there without replacing the text.
  IDispatchPtr at = GetObj(Selection(), Word::Selection::Range);
  _variant_t behavior(2L), fit(2L);
  zeqx::DispatchJournal::Instance().Start();
  IDispatchPtr table =
      Obj(_com_dispatch_method(tables, Word::Tables::Add, static_cast<IDispatch*>(at), 3L, 4L, &behavior, &fit));
  EXPECT_EQ(static_cast<long>(_com_dispatch_propget(tables, Word::Tables::Count)), 1);
  // Fetches the cell anew by its current row and column, counted from 1. Merges change which
  // numbers exist, so each address below is meant as the table stands at that moment.
  auto cell = [&](long row, long column) { return Obj(_com_dispatch_method(table, Word::Table::Cell, row, column)); };
  _com_dispatch_propput(GetObj(cell(1, 1), Word::Cell::Range), Word::Range::Text, L"载荷");
  // Merge across then down, with cells of ours.
  _com_dispatch_method(cell(2, 1), Word::Cell::Merge, static_cast<IDispatch*>(cell(2, 2)));
  // The cell at 2,1 already spans two columns, while 3,1 is a single one. The merge has to take in
  // the second column of row 3 as well, which the script confirms by finding the same cell at both
  // corners.
  _com_dispatch_method(cell(2, 1), Word::Cell::Merge, static_cast<IDispatch*>(cell(3, 1)));
  _com_dispatch_propput(cell(1, 2), Word::Cell::Width, 72.0f);
  _com_dispatch_propput(cell(1, 3), Word::Cell::VerticalAlignment, 1L);
  _com_dispatch_propput(GetObj(cell(1, 4), Word::Cell::Shading), Word::Shading::BackgroundPatternColorIndex,
                        static_cast<long>(Word::wdYellow));
  IDispatchPtr borders = GetObj(table, Word::Table::Borders);
  _com_dispatch_propput(borders, Word::Borders::OutsideLineStyle, 7L);
  _com_dispatch_propput(borders, Word::Borders::InsideLineStyle, 1L);
  // A line style that is not known is refused, and the 7 put as the outside style above still has
  // to reach the file, where the script looks for "double".
  EXPECT_NE(Raised([&] { _com_dispatch_propput(borders, Word::Borders::InsideLineStyle, 25L); }), S_OK);
  IDispatchPtr columns = GetObj(table, Word::Table::Columns);
  EXPECT_EQ(static_cast<long>(_com_dispatch_propget(columns, Word::Columns::Count)), 4);
  _com_dispatch_propput(Obj(_com_dispatch_method(columns, Word::Columns::Item, 4L)), Word::Column::Width, 90.0f);
  IDispatchPtr rows = GetObj(table, Word::Table::Rows);
  _com_dispatch_propput(GetObj(Obj(_com_dispatch_method(rows, Word::Rows::Item, 3L)), Word::Row::Shading),
                        Word::Shading::BackgroundPatternColorIndex, static_cast<long>(Word::wdGray25));
  zeqx::DispatchJournal::Instance().Stop();

  // A cell the table does not have, and one under a merge: Word's error.
  EXPECT_EQ(Raised([&] { cell(9, 9); }), kNoSuchMember);
  // Row 3 exists, but its first column now belongs to the merged cell that begins at 2,1, so the
  // address 3,1 finds nothing of its own.
  EXPECT_EQ(Raised([&] { cell(3, 1); }), kNoSuchMember);
  // Merge takes our own cells only.
  EXPECT_EQ(Raised([&] { _com_dispatch_method(cell(1, 1), Word::Cell::Merge, static_cast<IDispatch*>(at)); }),
            DISP_E_TYPEMISMATCH);
  // The application is an object of this server too, but not a cell, so it is refused just like
  // the range above.
  EXPECT_EQ(Raised([&] { _com_dispatch_method(cell(1, 1), Word::Cell::Merge, static_cast<IDispatch*>(m_word)); }),
            DISP_E_TYPEMISMATCH);
  const std::vector<std::wstring> labels = Labels();
  // The document had not been saved while the journal ran, so the labels use its provisional name,
  // Document1.
  EXPECT_NE(std::find(labels.begin(), labels.end(), L"Tables of Document Document1 Add"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), L"Table 1 Cell"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), L"Cell 2,1 of Table 1 Merge"), labels.end());

  const std::string file = m_dir.file("table.docx");
  SaveAs(document, file, false);
  // python-docx counts cells from 0 and gives the same cell for each place under a merge. Its (1,
  // 0) and (2, 1) are the server's 2,1 and the second column of row 3.
  const char* read =
      "import sys, docx\n"
      "from docx.oxml.ns import qn\n"
      "d = docx.Document(sys.argv[1])\n"
      "t = d.tables[0]\n"
      "print(len(t.rows), len(t.columns), t.cell(0, 0).text)\n"
      "print(t.cell(1, 0) is not None and t.cell(1, 0)._tc is t.cell(2, 1)._tc)\n"
      "x = t._tbl.xml\n"
      "print('w:gridSpan' in x, 'w:vMerge' in x, 'FFFF00' in x, 'C0C0C0' in x, 'w:val=\"double\"' in x)\n";
  EXPECT_EQ(Python(read, file), "3 4 载荷\nTrue\nTrue True True True True\n");
}

TEST_F(WordServer, PicturesShapesIndexesAndPageNumbers) {
  const std::string png = Png();
  IDispatchPtr document = Add();
  _variant_t heading(L"标题 1");
  Type(L"Loads");
  _com_dispatch_propput(Selection(), Word::Selection::Style, &heading);
  Key(Word::Selection::EndKey, Word::wdStory, Word::wdMove);
  Type(L"\n");
  Key(Word::Selection::EndKey, Word::wdStory, Word::wdMove);
  IDispatchPtr shapes = GetObj(Selection(), Word::Selection::InlineShapes);
  _variant_t link(false), save(true);
  // The variant takes its own reference on the range, so the place outlives the temporary pointer
  // and can serve again for the failing call below.
  _variant_t where(static_cast<IDispatch*>(GetObj(Selection(), Word::Selection::Range)));
  IDispatchPtr picture = Obj(_com_dispatch_method(shapes, Word::InlineShapes::AddPicture, W(png).c_str(), &link,
                                                  &save, &where));
  EXPECT_EQ(Text(_com_dispatch_propget(picture, Word::InlineShape::AlternativeText)), L"");
  zeqx_test::WriteFile(m_dir.file("fake.png"), "no image here");
  std::wstring why;
  EXPECT_NE(Raised([&] { _com_dispatch_method(shapes, Word::InlineShapes::AddPicture, W(m_dir.file("fake.png")).c_str(),
                                              &link, &save, &where); }, &why), S_OK);
  EXPECT_FALSE(why.empty());
  // One picture was added and one was refused, so a count of 1 also shows that the failed call
  // left no empty frame behind.
  EXPECT_EQ(static_cast<long>(_com_dispatch_propget(GetObj(document, Word::_Document::InlineShapes),
                                                    Word::InlineShapes::Count)), 1);
  // Shapes are the anchored ones: a new document has none.
  _variant_t shapeName(L"Logo");
  EXPECT_EQ(Raised([&] { _com_dispatch_method(GetObj(document, Word::_Document::Shapes), Word::Shapes::Item,
                                              &shapeName); }),
            kNoSuchMember);

  // Both indexes at one range, in the order added, with the writer's arguments.
  _variant_t breakType(7L);
  _com_dispatch_method(Selection(), Word::Selection::InsertBreak, &breakType);
  Key(Word::Selection::HomeKey, Word::wdStory, Word::wdMove);
  // Fetched once and used for both indexes. The second Add must put its index behind the first and
  // not in front of it, because the script expects the figures' field as codes[0] and the
  // contents' field as codes[1].
  IDispatchPtr start = GetObj(Selection(), Word::Selection::Range);
  _variant_t missing(DISP_E_PARAMNOTFOUND, VT_ERROR);
  std::vector<_variant_t> f = {L"图表", short(1), short(0), 1L, 3L, short(1), short(1), short(1), L"", short(1),
                               short(1)};
  _com_dispatch_method(GetObj(document, Word::_Document::TablesOfFigures), Word::TablesOfFigures::Add,
                       static_cast<IDispatch*>(start), &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &missing, &f[6],
                       &f[7], &f[8], &f[9], &f[10]);
  // The heading levels 1 and 3 in this list are what the script later finds in the field code as
  // \o "1-3".
  std::vector<_variant_t> c = {short(1), 1L, 3L, short(1), short(1), short(1), L"", short(0), short(1), short(1)};
  IDispatchPtr contents = GetObj(document, Word::_Document::TablesOfContents);
  _com_dispatch_method(contents, Word::TablesOfContents::Add, static_cast<IDispatch*>(start), &c[0], &c[1], &c[2],
                       &c[3], &missing, &c[4], &c[5], &c[6], &c[7], &c[8], &c[9]);
  _com_dispatch_propput(contents, Word::TablesOfContents::Format, 0L);
  // Page numbers in the primary footer.
  _variant_t one(1L);
  // The first section's first footer is the primary one. The document has no section break, so
  // asking for section 2 below is an index out of range.
  IDispatchPtr section = Obj(_com_dispatch_method(GetObj(Selection(), Word::Selection::Sections),
                                                  Word::Sections::Item, &one));
  IDispatchPtr footer = Obj(_com_dispatch_method(GetObj(section, Word::Section::Footers),
                                                 Word::HeadersFooters::Item, &one));
  _variant_t align(2L), firstPage(short(1));
  _com_dispatch_method(GetObj(footer, Word::HeaderFooter::PageNumbers), Word::PageNumbers::Add, &align, &firstPage);
  _variant_t two(2L);
  EXPECT_EQ(Raised([&] { _com_dispatch_method(GetObj(Selection(), Word::Selection::Sections), Word::Sections::Item,
                                              &two); }),
            DISP_E_BADINDEX);

  const std::string file = m_dir.file("indexes.docx");
  SaveAs(document, file, false);
  const char* read =
      "import sys, docx, zipfile\n"
      "from docx.oxml.ns import qn\n"
      "d = docx.Document(sys.argv[1])\n"
      "codes = [t.text.strip() for t in d.element.body.iter(qn('w:instrText')) if 'TOC' in t.text]\n"
      "print(len(codes), codes[0].startswith('TOC \\\\h') or '\\\\c' in codes[0], '\\\\o \"1-3\"' in codes[1])\n"
      "s = d.inline_shapes[0]\n"
      "print(len(d.inline_shapes), round(s.width.pt), round(s.height.pt))\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "print(any('PAGE' in z.read(n).decode() for n in z.namelist() if n.startswith('word/footer')))\n";
  // The picture keeps its 30 x 15 points in the file: 40 x 20 pixels at the default 96 dpi.
  EXPECT_EQ(Python(read, file), "2 True True\n1 30 15\nTrue\n");
}

TEST_F(WordServer, InsertFileTakesTextInEachEncodingAndDocuments) {
  const std::string docx = m_dir.file("part.docx");
  Python("import sys, docx\nd = docx.Document()\nd.add_paragraph('from docx')\nd.save(sys.argv[1])\n", docx);
  zeqx_test::WriteFile(m_dir.file("utf8.txt"), "\xEF\xBB\xBF" "梁 utf8");
  zeqx_test::WriteFile(m_dir.file("gbk.txt"), zeqx::WideToCp936(L"梁 gbk"));
  zeqx_test::WriteFile(m_dir.file("utf16.txt"), std::string("\xFF\xFE", 2) + zeqx::WideToUtf16Le(L"梁 utf16"));
  const struct {
    const char* file;
    std::wstring text;
  } cases[] = {{"utf8.txt", L"梁 utf8"}, {"gbk.txt", L"梁 gbk"}, {"utf16.txt", L"梁 utf16"},
               {"part.docx", L"from docx"}};
  for (const auto& c : cases) {
    // A new document for each file becomes the active one, so the text found below can come from
    // this file alone.
    Add();
    _variant_t range(L""), confirm(false), link(false), attachment(false);
    _com_dispatch_method(Selection(), Word::Selection::InsertFile, W(m_dir.file(c.file)).c_str(), &range, &confirm,
                         &link, &attachment);
    // Looks for the text within the story and does not compare the whole, since the inserted
    // content may bring paragraph marks with it.
    EXPECT_NE(StoryText().find(c.text), std::wstring::npos) << c.file;
  }
  std::wstring why;
  // The optional arguments are left out here, so the name alone must be enough to reach the check
  // for a missing file.
  EXPECT_EQ(Raised([&] { _com_dispatch_method(Selection(), Word::Selection::InsertFile,
                                              W(m_dir.file("none.txt")).c_str()); }, &why),
            static_cast<HRESULT>(0x800A1436L));
  EXPECT_FALSE(why.empty());
}

TEST_F(WordServer, WhatTheModelDoesNotDoIsRefusedAndADeletedTableIsGone) {
  IDispatchPtr document = Add();
  IDispatchPtr other = Add();
  IDispatchPtr tables = GetObj(document, Word::_Document::Tables);
  // Selection is in the document added last: its range is no place in the first.
  IDispatchPtr elsewhere = GetObj(Selection(), Word::Selection::Range);
  EXPECT_NE(Raised([&] { _com_dispatch_method(tables, Word::Tables::Add, static_cast<IDispatch*>(elsewhere), 2L, 2L); }),
            S_OK);
  _variant_t lineBreak(6L), word(2L), once(1L);
  EXPECT_NE(Raised([&] { _com_dispatch_method(Selection(), Word::Selection::InsertBreak, &lineBreak); }), S_OK);
  // 2 is the word unit. Deleting by words is refused with an error; it must not quietly delete
  // some other amount.
  EXPECT_NE(Raised([&] { _com_dispatch_method(elsewhere, Word::Range::Delete, &word, &once); }), S_OK);
  // Closing the second document makes the first one active again, so the selection used next lies
  // in the document that owns the tables collection.
  _com_dispatch_method(other, Word::_Document::Close);

  // A table whose range is deleted takes its objects with it.
  IDispatchPtr at = GetObj(Selection(), Word::Selection::Range);
  IDispatchPtr table = Obj(_com_dispatch_method(tables, Word::Tables::Add, static_cast<IDispatch*>(at), 2L, 2L));
  // Held from before the deletion. The table object and an object taken from it are checked
  // separately below, and both have to notice that the table is gone.
  IDispatchPtr cell = Obj(_com_dispatch_method(table, Word::Table::Cell, 1L, 1L));
  Key(Word::Selection::HomeKey, Word::wdStory, Word::wdMove);
  Key(Word::Selection::EndKey, Word::wdStory, Word::wdExtend);
  // The selection covers the whole story at this point, so its range takes in the complete table
  // and Delete removes the table itself, not just the text in its cells.
  _com_dispatch_method(GetObj(Selection(), Word::Selection::Range), Word::Range::Delete);
  EXPECT_EQ(static_cast<long>(_com_dispatch_propget(tables, Word::Tables::Count)), 0);
  EXPECT_EQ(Raised([&] { _com_dispatch_method(table, Word::Table::Cell, 1L, 1L); }), kObjectDeleted);
  EXPECT_EQ(Raised([&] { GetObj(cell, Word::Cell::Range); }), kObjectDeleted);
}

TEST_F(WordServer, TheJournalNamesTheObjectEachCallReached) {
  // Started after SetUp, so the creation of the application and the fetching of its Documents
  // collection are not in the list.
  zeqx::DispatchJournal::Instance().Start();
  IDispatchPtr document = Add();
  // Makes two entries, one for fetching the selection and one for the put. The put is labelled
  // "Selection 0-5", the extent after typing, although the selection was empty when the call
  // arrived.
  Type(L"Hello");
  IDispatchPtr range = GetObj(Selection(), Word::Selection::Range);
  _com_dispatch_propget(GetObj(range, Word::Range::Font), Word::_Font::Size);
  _com_dispatch_propput(GetObj(document, Word::_Document::PageSetup), Word::PageSetup::PageWidth, 595.24f);
  // The document takes its new name during this call, so the entry already reads "Document
  // labels.docx" where the PageSetup entry before it still says Document1.
  SaveAs(document, m_dir.file("labels.docx"), false);
  _com_dispatch_propget(document, Word::_Document::FullName);
  zeqx::DispatchJournal::Instance().Stop();
  // The journal labels an object as it is after the call.
  const std::vector<std::wstring> expected = {
      L"Documents Add",
      L"Application Selection",
      L"Selection 0-5 Text",
      L"Application Selection",
      L"Selection 0-5 Range",
      L"Range 0-5 Font",
      L"Font 0-5 Size",
      L"Document Document1 PageSetup",
      L"PageSetup of Document Document1 PageWidth",
      L"Document labels.docx SaveAs",
      L"Document labels.docx FullName",
  };
  // The whole list is compared, order included. An additional call in a helper such as Selection
  // or Type would therefore change the result of this test.
  EXPECT_EQ(Labels(), expected);
  // Each entry carries what the call returned.
  const auto entries = zeqx::DispatchJournal::Instance().Entries();
  EXPECT_EQ(entries.back().returned.type, VT_BSTR);
  EXPECT_EQ(entries.back().returned.value, W(m_dir.file("labels.docx")));
}

TEST_F(WordServer, PictureAtABookmarkAndTheShapesOfATemplate) {
  // A template with a bookmark over "[picture]" and an anchored shape "Logo".
  const std::string templ = m_dir.file("shapes.dotx");
  // The script wraps the bookmark "figure" around the run "[picture]" and adds a drawing anchored
  // in a second paragraph. The drawing's docPr name, "Logo", is the name that Shapes looks it up
  // by.
  const char* make =
      "import sys, docx\n"
      "from docx.oxml.ns import qn\n"
      "from docx.oxml import OxmlElement, parse_xml\n"
      "d = docx.Document()\n"
      "p = d.add_paragraph('see ')\n"
      "s = OxmlElement('w:bookmarkStart'); s.set(qn('w:id'), '1'); s.set(qn('w:name'), 'figure')\n"
      "e = OxmlElement('w:bookmarkEnd'); e.set(qn('w:id'), '1')\n"
      "p._p.append(s); p.add_run('[picture]'); p._p.append(e)\n"
      "ns = 'xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" '"
      " 'xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" '"
      " 'xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"'\n"
      "d.add_paragraph()._p.append(parse_xml('<w:r ' + ns + '><w:drawing><wp:anchor distT=\"0\" distB=\"0\" '"
      " 'distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" '"
      " 'layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH '"
      " 'relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH><wp:positionV '"
      " 'relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV><wp:extent cx=\"914400\" '"
      " 'cy=\"457200\"/><wp:wrapNone/><wp:docPr id=\"50\" name=\"Logo\"/><a:graphic><a:graphicData '"
      " 'uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"/></a:graphic></wp:anchor>'"
      " '</w:drawing></w:r>'))\n"
      "d.save(sys.argv[1])\n";
  Python(make, templ);
  const std::string png = Png();
  IDispatchPtr document = Add(W(templ));

  // The picture replaces the bookmark's text.
  _variant_t name(L"figure");
  IDispatchPtr bookmark = Obj(_com_dispatch_method(GetObj(document, Word::_Document::Bookmarks),
                                                   Word::Bookmarks::Item, &name));
  IDispatchPtr range = GetObj(bookmark, Word::Bookmark::Range);
  _variant_t link(false), save(true), where(static_cast<IDispatch*>(range));
  // The same range serves twice, as the object whose InlineShapes is called and as the place
  // passed in. It must stay usable after its text was replaced, because the paragraph is aligned
  // through it below.
  _com_dispatch_method(GetObj(range, Word::Range::InlineShapes), Word::InlineShapes::AddPicture, W(png).c_str(),
                       &link, &save, &where);
  IDispatchPtr paragraphs = GetObj(range, Word::Range::Paragraphs);
  EXPECT_EQ(static_cast<long>(_com_dispatch_propget(paragraphs, Word::Paragraphs::Count)), 1);
  _com_dispatch_propput(paragraphs, Word::Paragraphs::Alignment, 1L);

  // Shapes are the anchored ones, by name; deleting one twice is a deleted object.
  IDispatchPtr shapes = GetObj(document, Word::_Document::Shapes);
  _variant_t logo(L"Logo"), other(L"logo");
  IDispatchPtr shape = Obj(_com_dispatch_method(shapes, Word::Shapes::Item, &logo));
  // Shape names are compared with regard to case, as bookmark names are: "logo" does not find
  // "Logo".
  EXPECT_EQ(Raised([&] { _com_dispatch_method(shapes, Word::Shapes::Item, &other); }), kNoSuchMember);
  _com_dispatch_method(shape, Word::Shape::Delete);
  EXPECT_EQ(Raised([&] { _com_dispatch_method(shape, Word::Shape::Delete); }), kObjectDeleted);
  EXPECT_EQ(Raised([&] { _com_dispatch_method(shapes, Word::Shapes::Item, &logo); }), kNoSuchMember);

  const std::string file = m_dir.file("pictured.docx");
  SaveAs(document, file, false);
  const char* read =
      "import sys, docx\n"
      "d = docx.Document(sys.argv[1])\n"
      "print(repr(d.paragraphs[0].text), d.paragraphs[0].alignment, len(d.inline_shapes))\n"
      "print('Logo' in d.element.xml)\n";
  // The text is "see " without the placeholder, the one inline picture stands in the centred
  // paragraph, and no trace of the deleted shape's name is left in the document's XML.
  EXPECT_EQ(Python(read, file), "'see ' CENTER (1) 1\nFalse\n");
}

}  // namespace
