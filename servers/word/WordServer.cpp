// The COM face of the Word server: the "Word.Application" class with its
// Documents collection, the _Document and PageSetup objects, and the three
// exports that activation and registration call.
#include <cstdlib>
#include <filesystem>
#include <new>

#include "platform/base/FileSystem.h"
#include "platform/base/TextCodec.h"
#include "platform/com/ComServer.h"
#include "platform/com/DispatchJournal.h"
#include "platform/interfaces/Word.h"
#include "platform/win32/Printer.h"
#include "servers/word/Docx.h"
#include "servers/word/TextExport.h"
#include "servers/word/WordServerObject.h"

namespace zeqx::word {
namespace {

// Word's "Word cannot give a document the same name as an open document."
constexpr HRESULT kNameOfOpenDocument = static_cast<HRESULT>(0x800A1421L);  // 5153

// A file name as Word keeps it: absolute, with "." and ".." resolved, so
// that FullName compares with what a client passes.
std::string AbsolutePath(const std::wstring& path) {
  std::error_code error;
  // The error_code overload does not throw; on failure the path is used as given. Normalizing
  // works on the text alone, so "/r/a/../b.doc" becomes "/r/b.doc" without a look at the disk, for
  // files that do not exist yet too.
  const std::filesystem::path absolute = std::filesystem::absolute(NativePath(path.c_str()), error);
  return error ? NativePath(path.c_str()) : absolute.lexically_normal().string();
}

// The comparison is exact, so path must come from AbsolutePath like the stored ones. Untitled
// documents have an empty path and are passed over, so they never count as a name already taken.
std::shared_ptr<DocumentSlot> FindOpen(const Session& session, const std::string& path) {
  for (const auto& slot : session.documents) {
    if (!slot->path.empty() && slot->path == path) return slot;
  }
  return nullptr;
}

// Takes over a finished model, adds it at the end of the list and makes it the active document.
// Name and path stay for the caller to set; a slot left without a path counts as untitled.
std::shared_ptr<DocumentSlot> NewSlot(Session& session, std::unique_ptr<Document> model) {
  auto slot = std::make_shared<DocumentSlot>();
  slot->model = std::move(model);
  // The selection is built on the slot's model, so the model has to be moved in before this line.
  slot->selection = std::make_unique<Selection>(*slot->model);
  session.documents.push_back(slot);
  session.active = slot;
  return slot;
}

// The text file holds '?' for what the code page cannot: a client that
// checks its report learns it from the journal, in an entry of its own.
void JournalSubstitutions(const DocumentSlot& slot, long count, int codePage) {
  DispatchJournal& journal = DispatchJournal::Instance();
  if (!journal.IsRecording()) return;
  DispatchJournalEntry entry{};
  entry.object = L"_Document";
  // The count appears both in this label, for a reader, and as the entry's returned value, for a
  // program. The member is SaveAs even when the text was written by Close or Quit.
  entry.label = DocumentLabel(slot) + L": " + std::to_wstring(count) + L" characters not in code page " +
                std::to_wstring(codePage) + L" written as '?'";
  entry.member = L"SaveAs";
  entry.kind = DISPATCH_METHOD;
  entry.id = Word::_Document::SaveAs;
  entry.returned = DispatchJournalArg::Of(_variant_t(count));
  entry.result = S_OK;
  journal.Record(std::move(entry));
}

// Writes the document to path: text in a code page, or a package, a
// template package only for template names (so that ordinary readers open
// every report, whatever format was asked).
HRESULT WriteTo(DispatchCall& call, const DocumentSlot& slot, const std::string& path,
                const std::optional<DocumentSlot::TextFormat>& text) {
  std::wstring error;
  if (!text) {
    // The name alone decides between document and template here; the format number a client passed
    // to SaveAs does not reach this function.
    if (WriteDocx(*slot.model, path, IsTemplateName(path), &error) != 0) return call.Fail(E_FAIL, error.c_str());
    return S_OK;
  }
  TextSaveResult result;
  if (SaveText(*slot.model, path, text->codePage, text->lineEnding, &result, &error) != 0) {
    return call.Fail(E_FAIL, error.c_str());
  }
  // Journalled only once the file is written: lost characters do not fail the save, and a failed
  // save leaves no such entry.
  if (result.substituted > 0) JournalSubstitutions(slot, result.substituted, text->codePage);
  return S_OK;
}

// Saves a document that has a file under its name, in the format it was
// opened or last saved in.
HRESULT SaveInPlace(DispatchCall& call, DocumentSlot& slot) {
  if (slot.path.empty()) return S_OK;  // an untitled document would ask for a name: it is dropped
  // After a SaveAs as text in code page 936 with CR LF, a later save writes the same code page and
  // line ends again; without a kept text format the file is written as a package.
  return WriteTo(call, slot, slot.path, slot.savedAsText);
}

void CloseDocument(Session& session, const std::shared_ptr<DocumentSlot>& slot) {
  // The slot is shared, so objects a client still holds keep it alive after it leaves the list;
  // the flag stays with it and marks the document as closed.
  slot->closed = true;
  auto& list = session.documents;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (*it == slot) {
      // Erasing invalidates the iterator, so the loop has to stop here. Nothing is missed, because
      // NewSlot adds a slot to the list just once.
      list.erase(it);
      break;
    }
  }
  if (session.active == slot) session.active = list.empty() ? nullptr : list.back();
}

// SaveChanges as Quit and Close take it: VT_BOOL, or wdSaveChanges (-1),
// wdDoNotSaveChanges (0), wdPromptToSaveChanges (-2, which saves: there is
// nobody to ask).
HRESULT ReadSaveChanges(DispatchCall& call, bool* save) {
  // Zero stands when the argument is omitted, so Close and Quit without arguments save nothing.
  // VARIANT_TRUE is -1, the same number as wdSaveChanges, so one test for nonzero serves both
  // forms. Callers check the result before they act on save.
  LONG value = 0;
  const HRESULT hr = ReadOptional(call, 0, value);
  *save = value != 0;
  return hr;
}

// ---- PageSetup

class PageSetupObject final : public WordObject {
 public:
  using WordObject::WordObject;
  static const DispatchTable& Table() {
    // Built on first use and shared by all objects of the class. A property's get and put have the
    // same id and differ in the kind of call; the last number is how many arguments the entry
    // takes: none to read, one to write.
    static const DispatchTable table(L"PageSetup", {
        Live<&PageSetupObject::GetWidth>(Word::PageSetup::PageWidth, DISPATCH_PROPERTYGET, L"PageWidth", 0),
        Live<&PageSetupObject::PutWidth>(Word::PageSetup::PageWidth, DISPATCH_PROPERTYPUT, L"PageWidth", 1),
        Live<&PageSetupObject::GetHeight>(Word::PageSetup::PageHeight, DISPATCH_PROPERTYGET, L"PageHeight", 0),
        Live<&PageSetupObject::PutHeight>(Word::PageSetup::PageHeight, DISPATCH_PROPERTYPUT, L"PageHeight", 1),
        Live<&PageSetupObject::GetOrientation>(Word::PageSetup::Orientation, DISPATCH_PROPERTYGET, L"Orientation", 0),
        Live<&PageSetupObject::PutOrientation>(Word::PageSetup::Orientation, DISPATCH_PROPERTYPUT, L"Orientation", 1),
        Live<&PageSetupObject::GetPaperSize>(Word::PageSetup::PaperSize, DISPATCH_PROPERTYGET, L"PaperSize", 0),
        Live<&PageSetupObject::PutPaperSize>(Word::PageSetup::PaperSize, DISPATCH_PROPERTYPUT, L"PaperSize", 1),
    });
    return table;
  }
  std::wstring JournalLabel() const override { return L"PageSetup of " + DocumentLabel(document()); }

  HRESULT GetWidth(DispatchCall& call) { return call.Return(page().width); }
  HRESULT GetHeight(DispatchCall& call) { return call.Return(page().height); }
  HRESULT GetOrientation(DispatchCall& call) { return call.Return(static_cast<long>(page().orientation)); }
  HRESULT GetPaperSize(DispatchCall& call) { return call.Return(static_cast<long>(page().paperSize)); }
  HRESULT PutWidth(DispatchCall& call) { return PutSize(call, &PageSetup::SetWidth); }
  HRESULT PutHeight(DispatchCall& call) { return PutSize(call, &PageSetup::SetHeight); }
  HRESULT PutOrientation(DispatchCall& call) { return PutNumber(call, &PageSetup::SetOrientation); }
  HRESULT PutPaperSize(DispatchCall& call) { return PutNumber(call, &PageSetup::SetPaperSize); }

 private:
  // A reference into the document's model, not a copy: a put changes the page of the document at
  // once, and each PageSetup object of the same document sees it.
  PageSetup& page() const { return document().model->GetSection().page; }
  // Shared by width and height. The setters return nothing, so the range has to be checked here,
  // before the model is changed; a refused value leaves the page as it was.
  HRESULT PutSize(DispatchCall& call, void (PageSetup::*set)(float)) {
    float points = 0;
    const HRESULT hr = call.Get(0, points);
    if (FAILED(hr)) return hr;
    // Word's limits: 0.1 to 22 inches.
    if (!(points >= 7.2f && points <= 1584.0f)) {
      return call.Fail(kBadParameter, L"The page size is outside what Word allows (0.1 to 22 inches).");
    }
    (page().*set)(points);
    return S_OK;
  }
  // Unlike the sizes, orientation and paper size are judged by the model's own setters, which
  // answer false for a number they do not take; that answer becomes the client's error.
  HRESULT PutNumber(DispatchCall& call, bool (PageSetup::*set)(int)) {
    LONG value = 0;
    const HRESULT hr = call.Get(0, value);
    if (FAILED(hr)) return hr;
    if (!(page().*set)(static_cast<int>(value))) return call.Fail(kBadParameter, L"The value is out of range.");
    return S_OK;
  }
};

// ---- _Document

class DocumentObject final : public WordObject {
 public:
  using WordObject::WordObject;
  static const DispatchTable& Table() {
    // Where an entry ends in two numbers they are the fewest and the most arguments: SaveAs takes
    // 0 to 16, Close 0 to 3. The handlers read arguments by position and must allow for each one
    // that may be missing.
    static const DispatchTable table(L"_Document", {
        Live<&DocumentObject::GetBookmarks>(Word::_Document::Bookmarks, DISPATCH_PROPERTYGET, L"Bookmarks", 0),
        Live<&DocumentObject::GetTables>(Word::_Document::Tables, DISPATCH_PROPERTYGET, L"Tables", 0),
        Live<&DocumentObject::GetStyles>(Word::_Document::Styles, DISPATCH_PROPERTYGET, L"Styles", 0),
        Live<&DocumentObject::GetTablesOfFigures>(Word::_Document::TablesOfFigures, DISPATCH_PROPERTYGET,
                                                  L"TablesOfFigures", 0),
        Live<&DocumentObject::GetFullName>(Word::_Document::FullName, DISPATCH_PROPERTYGET, L"FullName", 0),
        Live<&DocumentObject::GetTablesOfContents>(Word::_Document::TablesOfContents, DISPATCH_PROPERTYGET,
                                                   L"TablesOfContents", 0),
        Live<&DocumentObject::GetShapes>(Word::_Document::Shapes, DISPATCH_PROPERTYGET, L"Shapes", 0),
        Live<&DocumentObject::GetInlineShapes>(Word::_Document::InlineShapes, DISPATCH_PROPERTYGET,
                                               L"InlineShapes", 0),
        Live<&DocumentObject::GetSections>(Word::_Document::Sections, DISPATCH_PROPERTYGET, L"Sections", 0),
        Live<&DocumentObject::SaveAs>(Word::_Document::SaveAs, DISPATCH_METHOD, L"SaveAs", 0, 16),
        Live<&DocumentObject::Close>(Word::_Document::Close, DISPATCH_METHOD, L"Close", 0, 3),
        Live<&DocumentObject::GetPageSetup>(Word::_Document::PageSetup, DISPATCH_PROPERTYGET, L"PageSetup", 0),
    });
    return table;
  }
  std::wstring JournalLabel() const override { return DocumentLabel(document()); }

  HRESULT GetBookmarks(DispatchCall& call) { return ReturnObject(call, NewBookmarks(sessionPtr(), documentPtr())); }
  HRESULT GetTables(DispatchCall& call) { return ReturnObject(call, NewTables(sessionPtr(), documentPtr())); }
  HRESULT GetStyles(DispatchCall& call) { return ReturnObject(call, NewStyles(sessionPtr(), documentPtr())); }
  HRESULT GetShapes(DispatchCall& call) { return ReturnObject(call, NewShapes(sessionPtr(), documentPtr())); }
  HRESULT GetSections(DispatchCall& call) { return ReturnObject(call, NewSections(sessionPtr(), documentPtr())); }
  // Figures and contents come from the same factory; the last argument tells them apart, true here
  // and false for the contents.
  HRESULT GetTablesOfFigures(DispatchCall& call) {
    return ReturnObject(call, NewIndexes(sessionPtr(), documentPtr(), true));
  }
  HRESULT GetTablesOfContents(DispatchCall& call) {
    return ReturnObject(call, NewIndexes(sessionPtr(), documentPtr(), false));
  }
  HRESULT GetInlineShapes(DispatchCall& call) {
    return ReturnObject(call, NewInlineShapes(sessionPtr(), documentPtr(), nullptr));
  }
  HRESULT GetPageSetup(DispatchCall& call) {
    // The new object gets the shared session and slot, not a pointer to this object, so it does
    // not depend on the client keeping the document object.
    return ReturnObject(call, new PageSetupObject(PageSetupObject::Table(), UUIDOF(Word::PageSetup), sessionPtr(),
                                                  documentPtr()));
  }
  HRESULT GetFullName(DispatchCall& call) { return call.Return(document().name.c_str()); }

  // SaveAs(FileName, FileFormat, LockComments, Password, AddToRecentFiles,
  // WritePassword, ReadOnlyRecommended, EmbedTrueTypeFonts,
  // SaveNativePictureFormat, SaveFormsData, SaveAsAOCELetter, Encoding,
  // InsertLineBreaks, AllowSubstitutions, LineEnding, AddBiDiMarks). The
  // document takes the new name, as in Word.
  HRESULT SaveAs(DispatchCall& call) {
    // The present name stands when FileName is omitted. For an untitled "Document1" that is a
    // relative name, which AbsolutePath places in the current directory of the process.
    std::wstring name = document().name;
    LONG format = Word::wdFormatDocument;
    LONG encoding = 936;  // the ANSI code page of the Chinese Windows the reports come from
    LONG lineEnding = kCrLf;
    std::wstring password, writePassword;
    // Positions count from 0 in the signature above: 3 is Password, 5 WritePassword, 11 Encoding,
    // 14 LineEnding. The first argument that cannot be read stops the chain and its error is
    // returned; the arguments not read here have no effect.
    HRESULT hr = ReadOptional(call, 0, name);
    if (SUCCEEDED(hr)) hr = ReadOptional(call, 1, format);
    if (SUCCEEDED(hr)) hr = ReadOptional(call, 3, password);
    if (SUCCEEDED(hr)) hr = ReadOptional(call, 5, writePassword);
    if (SUCCEEDED(hr)) hr = ReadOptional(call, 11, encoding);
    if (SUCCEEDED(hr)) hr = ReadOptional(call, 14, lineEnding);
    if (FAILED(hr)) return hr;
    if (name.empty()) return call.Fail(kFileNotOpened, L"The file name is empty.");
    // Word would protect the file; writing it open would report a
    // protection that is not there.
    if (!password.empty() || !writePassword.empty()) {
      return call.Fail(kBadParameter, L"Saving with a password is not supported: the file would not be protected.");
    }
    const std::string path = AbsolutePath(name);
    // Checked before anything is written, so the file of another open document is not overwritten.
    // Finding this very document is fine: that is a save over its own file.
    const auto other = FindOpen(session(), path);
    if (other != nullptr && other != documentPtr()) {
      return call.Fail(kNameOfOpenDocument, L"Word cannot give a document the same name as an open document.");
    }
    // Stays empty for the package formats, and WriteTo takes that as the sign to write a package.
    // Encoding and LineEnding therefore count for the two text formats only; a code page that
    // SaveText does not know is refused there.
    std::optional<DocumentSlot::TextFormat> text;
    switch (format) {
      case Word::wdFormatDocument:
      case Word::wdFormatTemplate:
      case Word::wdFormatXMLDocument:
      case Word::wdFormatXMLTemplate:
      case Word::wdFormatDocumentDefault:
        break;
      case Word::wdFormatText:
      case Word::wdFormatEncodedText:
        text = DocumentSlot::TextFormat{static_cast<int>(encoding), static_cast<int>(lineEnding)};
        break;
      default:
        return call.Fail(kBadParameter, L"This file format is not supported.");
    }
    hr = WriteTo(call, document(), path, text);
    if (FAILED(hr)) return hr;
    // Path, name and format change together and only after the write succeeded, so a failed SaveAs
    // leaves the document under its old name. Assigning an empty text also matters: it turns a
    // document once saved as text back into a package for later saves.
    document().path = path;
    document().name = Utf8ToWide(path);
    document().savedAsText = text;
    return S_OK;
  }

  // Close(SaveChanges, OriginalFormat, RouteDocument).
  HRESULT Close(DispatchCall& call) {
    bool save = false;
    HRESULT hr = ReadSaveChanges(call, &save);
    // A failed save returns before CloseDocument, so the document stays open with its changes and
    // the client can try SaveAs under another name. Without saving, changes are dropped.
    if (SUCCEEDED(hr) && save) hr = SaveInPlace(call, document());
    if (FAILED(hr)) return hr;
    CloseDocument(session(), documentPtr());
    return S_OK;
  }
};

// ---- Documents

class DocumentsObject final : public WordObject {
 public:
  using WordObject::WordObject;
  static const DispatchTable& Table() {
    // Item answers both as a method and as a property get, since clients call a collection's
    // default member either way. Open needs at least its file name, while Add can do without
    // arguments.
    static const DispatchTable table(L"Documents", {
        Live<&DocumentsObject::Item>(Word::Documents::Item, DISPATCH_METHOD | DISPATCH_PROPERTYGET, L"Item", 1),
        Live<&DocumentsObject::GetCount>(Word::Documents::Count, DISPATCH_PROPERTYGET, L"Count", 0),
        Live<&DocumentsObject::Add>(Word::Documents::Add, DISPATCH_METHOD, L"Add", 0, 4),
        Live<&DocumentsObject::Open>(Word::Documents::Open, DISPATCH_METHOD, L"Open", 1, 16),
    });
    return table;
  }

  HRESULT GetCount(DispatchCall& call) { return call.Return(static_cast<long>(session().documents.size())); }

  // Item by number from 1, or by name (the full name or the file's name).
  HRESULT Item(DispatchCall& call) {
    const auto& list = session().documents;
    // A string is always taken as a name, even "1"; other types go to ReadIndex as a number. Names
    // must match exactly, and the first match in the order of opening wins.
    if (call.Arg(0).vt == VT_BSTR) {
      std::wstring name;
      call.Get(0, name);
      for (const auto& slot : list) {
        if (slot->name == name || DocumentName(*slot) == name) return Hand(call, slot);
      }
      return NoSuchMember(call);
    }
    size_t index = 0;
    const HRESULT hr = ReadIndex(call, 0, list.size(), &index);
    // ReadIndex is given the list size as the upper bound and counts from 1, hence the minus one.
    // Numbers are places in the list: with three documents open, closing the first makes the
    // former second Item(1).
    return FAILED(hr) ? hr : Hand(call, list[index - 1]);
  }

  // Add(Template, NewTemplate, DocumentType, Visible): a new untitled
  // document, with the content, styles and page of the template when one
  // is named.
  HRESULT Add(DispatchCall& call) {
    std::wstring templatePath;
    const HRESULT hr = ReadOptional(call, 0, templatePath);
    if (FAILED(hr)) return hr;
    // The model is filled before a slot exists, so a template that cannot be read leaves no
    // document in the list and uses up no number.
    auto model = std::make_unique<Document>();
    if (!templatePath.empty()) {
      std::wstring error;
      if (!ReadDocx(AbsolutePath(templatePath), *model, &error)) return call.Fail(kFileNotOpened, error.c_str());
    }
    const auto slot = NewSlot(session(), std::move(model));
    // The path stays empty even when a template was read, so the document is untitled and a save
    // on Close cannot write over the template. The counter is not lowered by closing, so a closed
    // document's number is not given out again.
    slot->name = L"Document" + std::to_wstring(++session().untitled);
    return Hand(call, slot);
  }

  // Open(FileName, ConfirmConversions, ReadOnly, AddToRecentFiles, ...):
  // a document already open under that name is answered as it is.
  HRESULT Open(DispatchCall& call) {
    std::wstring name;
    HRESULT hr = call.Get(0, name);
    if (FAILED(hr)) return hr;
    const std::string path = AbsolutePath(name);
    // The file is not read again, so the client gets the document with its unsaved changes. This
    // comes before the test on disk: an open document is found even if its file has gone since.
    if (auto open = FindOpen(session(), path)) return Hand(call, open);
    // Directories are refused here too. The message carries the name as the client gave it, not
    // the absolute path.
    if (!IsRegularFile(path)) {
      return call.Fail(kFileNotOpened, (L"This file could not be found. (" + name + L")").c_str());
    }
    auto model = std::make_unique<Document>();
    std::wstring error;
    if (!ReadDocx(path, *model, &error)) return call.Fail(kFileNotOpened, error.c_str());
    // Reached only with a model read in full; a file that fails to parse adds nothing to the list
    // and leaves the active document alone.
    const auto slot = NewSlot(session(), std::move(model));
    slot->path = path;
    // FullName is the absolute path, whatever the client passed. Item finds the document by this
    // or by the file's name, not by a relative path.
    slot->name = Utf8ToWide(path);
    return Hand(call, slot);
  }

 private:
  // Makes a new object for each call; two objects for one document are different pointers but
  // share the slot, so a SaveAs through one changes the name seen through the other.
  HRESULT Hand(DispatchCall& call, const std::shared_ptr<DocumentSlot>& slot) {
    return ReturnObject(call, NewDocumentObject(sessionPtr(), slot));
  }
};

// ---- _Application

class ApplicationObject final : public WordObject {
 public:
  // Each Application starts a session of its own, with its own documents, active document and
  // window state. The objects reached from it are handed the same session, and that is how Quit
  // reaches them.
  ApplicationObject() : WordObject(Table(), UUIDOF(Word::_Application), std::make_shared<Session>()) {}
  static const DispatchTable& Table() {
    static const DispatchTable table(L"_Application", {
        Live<&ApplicationObject::GetSelection>(Word::_Application::Selection, DISPATCH_PROPERTYGET, L"Selection", 0),
        Live<&ApplicationObject::GetDocuments>(Word::_Application::Documents, DISPATCH_PROPERTYGET, L"Documents", 0),
        Live<&ApplicationObject::GetVisible>(Word::_Application::Visible, DISPATCH_PROPERTYGET, L"Visible", 0),
        Live<&ApplicationObject::PutVisible>(Word::_Application::Visible, DISPATCH_PROPERTYPUT, L"Visible", 1),
        Live<&ApplicationObject::GetActivePrinter>(Word::_Application::ActivePrinter, DISPATCH_PROPERTYGET,
                                                   L"ActivePrinter", 0),
        Live<&ApplicationObject::GetWindowState>(Word::_Application::WindowState, DISPATCH_PROPERTYGET,
                                                 L"WindowState", 0),
        Live<&ApplicationObject::PutWindowState>(Word::_Application::WindowState, DISPATCH_PROPERTYPUT,
                                                 L"WindowState", 1),
        Live<&ApplicationObject::Quit>(Word::_Application::Quit, DISPATCH_METHOD, L"Quit", 0, 3),
    });
    return table;
  }
  std::wstring JournalLabel() const override { return L"Application"; }

  // No document, no window, no selection: "no object".
  HRESULT GetSelection(DispatchCall& call) {
    // The selection object is made for the document active at this moment, so a client that wants
    // the selection of a document opened later asks again.
    const auto& active = session().active;
    return active == nullptr ? ReturnNothing(call) : ReturnObject(call, NewSelection(sessionPtr(), active));
  }
  HRESULT GetDocuments(DispatchCall& call) {
    return ReturnObject(call, new DocumentsObject(DocumentsObject::Table(), UUIDOF(Word::Documents), sessionPtr()));
  }
  HRESULT GetVisible(DispatchCall& call) { return call.Return(_variant_t(session().visible)); }
  // The argument is read straight into the session, where GetVisible finds it; this call does
  // nothing else with it.
  HRESULT PutVisible(DispatchCall& call) { return call.Get(0, session().visible); }
  HRESULT GetWindowState(DispatchCall& call) { return call.Return(session().windowState); }
  // Word's own states are 0 to 2; 3 is what the report writer has always
  // sent, and Word takes it.
  HRESULT PutWindowState(DispatchCall& call) {
    LONG state = 0;
    const HRESULT hr = call.Get(0, state);
    if (FAILED(hr)) return hr;
    if (state < Word::wdWindowStateNormal || state > 3) return call.Fail(kBadParameter, L"The value is out of range.");
    session().windowState = state;
    return S_OK;
  }
  HRESULT GetActivePrinter(DispatchCall& call) { return call.Return(DefaultPrinterName().c_str()); }
  // Quit(SaveChanges, OriginalFormat, RouteDocument): every object of this
  // Word refuses calls afterwards.
  HRESULT Quit(DispatchCall& call) {
    bool save = false;
    HRESULT hr = ReadSaveChanges(call, &save);
    // All saving is done before any document is closed. After the first failure the rest are
    // skipped, though files already written stay written.
    for (const auto& slot : session().documents) {
      if (SUCCEEDED(hr) && save) hr = SaveInPlace(call, *slot);
    }
    // A failed save ends Quit here with each document still in the list and the quit flag unset,
    // so the client can go on using its objects and try again.
    if (FAILED(hr)) return hr;
    while (!session().documents.empty()) CloseDocument(session(), session().documents.back());
    session().quit = true;
    return S_OK;
  }
};

// With nothrow, a failed allocation of the object gives a null pointer instead of an exception.
// The cast goes through IDispatch to settle which base the IUnknown pointer comes from.
IUnknown* CreateApplication() { return static_cast<IDispatch*>(new (std::nothrow) ApplicationObject()); }

}  // namespace

// Lies outside the unnamed namespace so that other source files can link to it; DocumentObject
// itself is known only in this one. The caller provides a slot, and several objects may be made
// for the same one.
DispatchObject* NewDocumentObject(const SessionPtr& session, const SlotPtr& slot) {
  return new DocumentObject(DocumentObject::Table(), UUIDOF(Word::_Document), session, slot);
}

}  // namespace zeqx::word

// Ties the class id and the ProgID to CreateApplication. That function sits in an unnamed
// namespace, whose names are visible through zeqx::word within the same source file, so the macro
// has to stay in this one.
ZEQX_COM_SERVER(Word::CLSID_Application, Word::kApplicationProgId, L"Word stand-in: documents as docx and text",
                zeqx::word::CreateApplication)
