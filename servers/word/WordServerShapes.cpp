// The Word server's pictures, shapes, indexes and page numbers:
// InlineShapes and InlineShape, Shapes and Shape, TablesOfContents and
// TablesOfFigures, and Sections down to PageNumbers.
#include "platform/base/FileSystem.h"
#include "platform/interfaces/Word.h"
#include "servers/word/Fields.h"
#include "servers/word/WordServerObject.h"

namespace zeqx::word {
namespace {

// What an Add answers when the object it makes has no members of its own
// that clients call (TableOfContents, TableOfFigures, PageNumber).
class AddedObject final : public WordObject {
 public:
  // Table and interface come from the caller because one class stands in for three kinds of
  // object. The label is copied text, so nothing in the document is looked up when it is asked for
  // later.
  AddedObject(const DispatchTable& table, REFIID iid, const SessionPtr& session, const SlotPtr& slot,
              std::wstring label)
      : WordObject(table, iid, session, slot), m_label(std::move(label)) {}
  // The name is a template argument, so each name gets its own function and with it its own static
  // table. A plain parameter would not do: the first caller's name would stay in the one table for
  // good.
  template <const wchar_t* kName>
  static const DispatchTable& Table() {
    // The member list is empty, so the object can be held and released but brings no members of
    // its own.
    static const DispatchTable table(kName, {});
    return table;
  }
  std::wstring JournalLabel() const override { return m_label; }

 private:
  std::wstring m_label;
};

// These are named arrays because a string literal cannot be a template argument of pointer type;
// an array with static storage can.
constexpr wchar_t kTableOfContents[] = L"TableOfContents";
constexpr wchar_t kTableOfFigures[] = L"TableOfFigures";
constexpr wchar_t kPageNumber[] = L"PageNumber";

// A flag as the index Adds take it: VT_I2 or VT_BOOL, nonzero is true;
// missing keeps Word's default.
HRESULT ReadFlag(DispatchCall& call, UINT i, bool* flag) {
  // Returning before the read leaves the flag alone, so the caller must have put the default in it
  // beforehand.
  if (call.IsMissing(i)) return S_OK;
  LONG value = 0;
  const HRESULT hr = call.Get(i, value);
  // The test is against zero and not against 1 because a VARIANT_BOOL true is -1. When the read
  // fails the flag keeps its old value.
  if (SUCCEEDED(hr)) *flag = value != 0;
  return hr;
}

// Reads a heading level into a LONG first, so that a value out of range never reaches the option.
// The LONG starts as the present level: a missing argument passes through the same check and is
// written back unchanged.
HRESULT ReadLevel(DispatchCall& call, UINT i, int* level) {
  LONG value = *level;
  const HRESULT hr = ReadOptional(call, i, value);
  if (FAILED(hr)) return hr;
  // Both ends are allowed: 1 and 9 pass, 0 and 10 fail the call before the level is written.
  if (value < 1 || value > 9) return call.Fail(kBadParameter, L"The heading level is out of range (1 to 9).");
  *level = static_cast<int>(value);
  return S_OK;
}

// ---- InlineShape and InlineShapes

class InlineShapeObject final : public WordObject {
 public:
  // The picture is shared with whoever else holds it, so the object can use it for as long as it
  // lives. Whether it may answer depends on the application and the document alone, by the
  // inherited Refuse.
  InlineShapeObject(const SessionPtr& session, const SlotPtr& slot, std::shared_ptr<Picture> picture)
      : WordObject(Table(), UUIDOF(Word::InlineShape), session, slot), m_picture(std::move(picture)) {}
  static const DispatchTable& Table() {
    // The same DISPID stands twice and the kind tells the entries apart: a get takes no argument,
    // a put takes the new text as its one argument.
    static const DispatchTable table(L"InlineShape", {
        Live<&InlineShapeObject::GetAlternativeText>(Word::InlineShape::AlternativeText, DISPATCH_PROPERTYGET,
                                                     L"AlternativeText", 0),
        Live<&InlineShapeObject::PutAlternativeText>(Word::InlineShape::AlternativeText, DISPATCH_PROPERTYPUT,
                                                     L"AlternativeText", 1),
    });
    return table;
  }
  std::wstring JournalLabel() const override { return L"InlineShape " + m_picture->name; }

  HRESULT GetAlternativeText(DispatchCall& call) { return call.Return(m_picture->altText.c_str()); }
  // The argument is read straight into the shared picture, so there is no separate step that
  // stores it, and the result of the read is the result of the call.
  HRESULT PutAlternativeText(DispatchCall& call) { return call.Get(0, m_picture->altText); }

 private:
  std::shared_ptr<Picture> m_picture;
};

class InlineShapesObject final : public WordObject {
 public:
  // The scope is kept as an anchor and not as two numbers. Its start and end are read again at
  // each call, so the collection follows the range when edits move it.
  InlineShapesObject(const SessionPtr& session, const SlotPtr& slot, AnchorPtr scope)
      : WordObject(Table(), UUIDOF(Word::InlineShapes), session, slot), m_scope(std::move(scope)) {}
  static const DispatchTable& Table() {
    // Item is listed as a method and as a property get because late-bound clients may ask for it
    // in either way. AddPicture needs the file name only; its other three arguments may be left
    // out.
    static const DispatchTable table(L"InlineShapes", {
        Live<&InlineShapesObject::Item>(Word::InlineShapes::Item, DISPATCH_METHOD | DISPATCH_PROPERTYGET, L"Item", 1),
        Live<&InlineShapesObject::GetCount>(Word::InlineShapes::Count, DISPATCH_PROPERTYGET, L"Count", 0),
        Live<&InlineShapesObject::AddPicture>(Word::InlineShapes::AddPicture, DISPATCH_METHOD, L"AddPicture", 1, 4),
    });
    return table;
  }
  std::wstring JournalLabel() const override {
    if (m_scope == nullptr) return L"InlineShapes of " + DocumentLabel(document());
    return L"InlineShapes " + std::to_wstring(m_scope->start) + L"-" + std::to_wstring(m_scope->end);
  }

  HRESULT GetCount(DispatchCall& call) { return call.Return(static_cast<long>(Pictures().size())); }
  HRESULT Item(DispatchCall& call) {
    // The list is fetched once and used for both the check and the lookup, so the two cannot
    // disagree. With three pictures Item(3) takes pictures[2], while Item(0) and Item(4) end in
    // DISP_E_BADINDEX.
    const auto pictures = Pictures();
    size_t index = 0;
    const HRESULT hr = ReadIndex(call, 0, pictures.size(), &index);
    return FAILED(hr) ? hr : Hand(call, pictures[index - 1]);
  }
  // AddPicture(FileName, LinkToFile, SaveWithDocument, Range): the picture
  // is embedded and replaces the range (this collection's own range when
  // none is given, the start of the document for the document's).
  HRESULT AddPicture(DispatchCall& call) {
    std::wstring name;
    HRESULT hr = call.Get(0, name);
    if (FAILED(hr)) return hr;
    // Without a scope both ends are 0, an empty stretch, so nothing is replaced and the picture
    // goes in at the front.
    long start = m_scope != nullptr ? m_scope->start : 0;
    long end = m_scope != nullptr ? m_scope->end : 0;
    // Only arguments 0 and 3 are read. LinkToFile and SaveWithDocument are accepted by the member
    // table, but their values have no effect.
    if (!call.IsMissing(3)) {
      RangeObject* range = nullptr;
      hr = ReadRange(call, 3, document(), &range);
      if (FAILED(hr)) return hr;
      // An explicit range overrides the scope completely; it may lie outside the scope, since
      // ReadRange checks only that it is a range of this document.
      start = range->anchor()->start;
      end = range->anchor()->end;
    }
    std::wstring error;
    // The path goes through NativePath first, because clients pass it as wide text. The model
    // fills in the error text when it returns no picture.
    const auto picture = document().model->AddPicture(NativePath(name.c_str()), start, end, &error);
    // One error number covers whatever made the model refuse, so the text is what tells the causes
    // apart.
    if (picture == nullptr) return call.Fail(kFileNotOpened, error.c_str());
    return Hand(call, picture);
  }

 private:
  // Asks the model anew on each call, so Count and Item describe the document as it is now. A
  // client that got 3 from Count and then removed a picture must count again before it walks on by
  // index.
  std::vector<std::shared_ptr<Picture>> Pictures() const {
    const Document& model = *document().model;
    return m_scope != nullptr ? model.InlinePictures(m_scope->start, m_scope->end)
                              : model.InlinePictures(0, model.Length());
  }
  // Item and AddPicture both end here, so a picture just added and one found by index come back as
  // the same kind of object. Two calls for one picture make two objects that share it.
  HRESULT Hand(DispatchCall& call, const std::shared_ptr<Picture>& picture) {
    return ReturnObject(call, new InlineShapeObject(sessionPtr(), documentPtr(), picture));
  }

  AnchorPtr m_scope;  // NULL: the whole document
};

// ---- Shape and Shapes: the anchored shapes a document or template holds.

class ShapeObject final : public WordObject {
 public:
  // Only the name is kept, no pointer into the model. The shape is therefore looked up again when
  // Delete runs, and it may have gone by then.
  ShapeObject(const SessionPtr& session, const SlotPtr& slot, std::wstring name)
      : WordObject(Table(), UUIDOF(Word::Shape), session, slot), m_name(std::move(name)) {}
  static const DispatchTable& Table() {
    static const DispatchTable table(L"Shape", {
        Live<&ShapeObject::Delete>(Word::Shape::Delete, DISPATCH_METHOD, L"Delete", 0),
    });
    return table;
  }
  std::wstring JournalLabel() const override { return L"Shape " + m_name; }

  HRESULT Delete(DispatchCall& call) {
    // The model's false is answered with the same error as a closed document, so a client handles
    // a lost shape and a lost document alike.
    if (!document().model->DeleteShape(m_name)) return call.Fail(kObjectDeleted, L"Object has been deleted.");
    return S_OK;
  }

 private:
  std::wstring m_name;
};

class ShapesObject final : public WordObject {
 public:
  using WordObject::WordObject;
  static const DispatchTable& Table() {
    static const DispatchTable table(L"Shapes", {
        Live<&ShapesObject::Item>(Word::Shapes::Item, DISPATCH_METHOD | DISPATCH_PROPERTYGET, L"Item", 1),
    });
    return table;
  }
  std::wstring JournalLabel() const override { return L"Shapes of " + DocumentLabel(document()); }

  // Item by name, or by number from 1.
  HRESULT Item(DispatchCall& call) {
    const std::vector<ShapeRef> shapes = document().model->Shapes();
    // The type of the variant decides, not its content: the string "2" is searched for as a name,
    // and only a number is taken as a position.
    if (call.Arg(0).vt == VT_BSTR) {
      std::wstring name;
      call.Get(0, name);
      for (const ShapeRef& shape : shapes) {
        // The comparison is exact, including upper and lower case, and the first shape of that
        // name in the model's order is the one returned.
        if (shape.name == name) return Hand(call, name);
      }
      return call.Fail(kNoSuchMember, L"The item with the specified name wasn't found.");
    }
    size_t index = 0;
    const HRESULT hr = ReadIndex(call, 0, shapes.size(), &index);
    // The number serves only to find the name. The object goes by that name afterwards, so it does
    // not slip to a neighbour when the deletion of an earlier shape shifts the numbers.
    return FAILED(hr) ? hr : Hand(call, shapes[index - 1].name);
  }

 private:
  HRESULT Hand(DispatchCall& call, const std::wstring& name) {
    return ReturnObject(call, new ShapeObject(sessionPtr(), documentPtr(), name));
  }
};

// ---- TablesOfContents and TablesOfFigures

class IndexesObject final : public WordObject {
 public:
  // Table and interface must be chosen together, so that the object answers under the identity its
  // members belong to. The choice uses the parameter, because the base is constructed before
  // m_figures has a value.
  IndexesObject(const SessionPtr& session, const SlotPtr& slot, bool figures)
      : WordObject(figures ? FiguresTable() : ContentsTable(), figures ? UUIDOF(Word::TablesOfFigures)
                                                                       : UUIDOF(Word::TablesOfContents),
                   session, slot),
        m_figures(figures) {}
  static const DispatchTable& ContentsTable() {
    static const DispatchTable table(L"TablesOfContents", {
        Live<&IndexesObject::AddContents>(Word::TablesOfContents::Add, DISPATCH_METHOD, L"Add", 1, 12),
        Live<&IndexesObject::GetFormat>(Word::TablesOfContents::Format, DISPATCH_PROPERTYGET, L"Format", 0),
        Live<&IndexesObject::PutFormat>(Word::TablesOfContents::Format, DISPATCH_PROPERTYPUT, L"Format", 1),
    });
    return table;
  }
  static const DispatchTable& FiguresTable() {
    // Add takes one argument more than its namesake for contents: Caption and IncludeLabel come
    // in, UseOutlineLevels drops out. There is no Format here.
    static const DispatchTable table(L"TablesOfFigures", {
        Live<&IndexesObject::AddFigures>(Word::TablesOfFigures::Add, DISPATCH_METHOD, L"Add", 1, 13),
    });
    return table;
  }
  std::wstring JournalLabel() const override {
    return (m_figures ? L"TablesOfFigures of " : L"TablesOfContents of ") + DocumentLabel(document());
  }

  // Add(Range, UseHeadingStyles, UpperHeadingLevel, LowerHeadingLevel,
  // UseFields, TableID, RightAlignPageNumbers, IncludePageNumbers,
  // AddedStyles, UseHyperlinks, HidePageNumbersInWebView, UseOutlineLevels).
  HRESULT AddContents(DispatchCall& call) {
    // A new TocOptions holds the defaults, and the readers below overwrite only what the caller
    // gave.
    TocOptions options;
    // Reading starts at argument 1; the range, argument 0, is left to Add. The first failure stops
    // the chain and is returned, so the document is untouched until all the options have been
    // read. For Add(range, True, 1, 3) the flag becomes true, the levels 1 and 3, and the rest
    // keep their defaults.
    HRESULT hr = ReadFlag(call, 1, &options.useHeadingStyles);
    if (SUCCEEDED(hr)) hr = ReadLevel(call, 2, &options.upperHeadingLevel);
    if (SUCCEEDED(hr)) hr = ReadLevel(call, 3, &options.lowerHeadingLevel);
    if (SUCCEEDED(hr)) hr = ReadFlag(call, 4, &options.useFields);
    if (SUCCEEDED(hr)) hr = ReadOptional(call, 5, options.tableId);
    if (SUCCEEDED(hr)) hr = ReadFlag(call, 6, &options.rightAlignPageNumbers);
    if (SUCCEEDED(hr)) hr = ReadFlag(call, 7, &options.includePageNumbers);
    if (SUCCEEDED(hr)) hr = ReadOptional(call, 8, options.addedStyles);
    if (SUCCEEDED(hr)) hr = ReadFlag(call, 9, &options.useHyperlinks);
    if (SUCCEEDED(hr)) hr = ReadFlag(call, 10, &options.hidePageNumbersInWebView);
    if (SUCCEEDED(hr)) hr = ReadFlag(call, 11, &options.useOutlineLevels);
    if (FAILED(hr)) return hr;
    // The options matter to the model only as the text of the field instruction, which is built
    // here and inserted by the Add that both kinds share.
    return Add(call, TableOfContentsInstruction(options), AddedObject::Table<kTableOfContents>(),
               UUIDOF(Word::TableOfContents));
  }

  // Add(Range, Caption, IncludeLabel, UseHeadingStyles, UpperHeadingLevel,
  // LowerHeadingLevel, UseFields, TableID, RightAlignPageNumbers,
  // IncludePageNumbers, AddedStyles, UseHyperlinks, HidePageNumbersInWebView).
  HRESULT AddFigures(DispatchCall& call) {
    TocOptions options;
    // These two defaults differ from those for contents and must be set before the reading, or
    // they would overwrite what the caller passed.
    options.caption = L"Figure";
    options.useHeadingStyles = false;
    HRESULT hr = ReadOptional(call, 1, options.caption);
    if (SUCCEEDED(hr)) hr = ReadFlag(call, 2, &options.includeLabel);
    if (SUCCEEDED(hr)) hr = ReadFlag(call, 3, &options.useHeadingStyles);
    // The two extra arguments at the front shift the positions: the upper level is argument 4 here
    // and argument 2 in AddContents.
    if (SUCCEEDED(hr)) hr = ReadLevel(call, 4, &options.upperHeadingLevel);
    if (SUCCEEDED(hr)) hr = ReadLevel(call, 5, &options.lowerHeadingLevel);
    if (SUCCEEDED(hr)) hr = ReadFlag(call, 6, &options.useFields);
    if (SUCCEEDED(hr)) hr = ReadOptional(call, 7, options.tableId);
    if (SUCCEEDED(hr)) hr = ReadFlag(call, 8, &options.rightAlignPageNumbers);
    if (SUCCEEDED(hr)) hr = ReadFlag(call, 9, &options.includePageNumbers);
    if (SUCCEEDED(hr)) hr = ReadOptional(call, 10, options.addedStyles);
    if (SUCCEEDED(hr)) hr = ReadFlag(call, 11, &options.useHyperlinks);
    if (SUCCEEDED(hr)) hr = ReadFlag(call, 12, &options.hidePageNumbersInWebView);
    if (FAILED(hr)) return hr;
    // A missing caption has kept "Figure", so this catches a caption that was passed but is empty.
    if (options.caption.empty()) return call.Fail(kBadParameter, L"A table of figures needs a caption label.");
    return Add(call, TableOfFiguresInstruction(options), AddedObject::Table<kTableOfFigures>(),
               UUIDOF(Word::TableOfFigures));
  }

  // Format applies to every table of contents of the document (WdTocFormat 0 to 6).
  HRESULT GetFormat(DispatchCall& call) {
    const auto indexes = document().model->Indexes(false);
    // The first table of contents speaks for them all, as PutFormat writes one value to each.
    // Without any the answer is 0.
    return call.Return(static_cast<long>(indexes.empty() ? 0 : indexes.front()->format));
  }
  HRESULT PutFormat(DispatchCall& call) {
    LONG format = 0;
    const HRESULT hr = call.Get(0, format);
    if (FAILED(hr)) return hr;
    if (format < Word::wdTOCTemplate || format > 6) return call.Fail(kBadParameter, L"The value is out of range.");
    // The value was checked before the loop, so a refused format changes none of them. With no
    // table of contents the loop does nothing and the call still succeeds; the format is not
    // remembered for one added later.
    for (const auto& index : document().model->Indexes(false)) index->format = static_cast<int>(format);
    return S_OK;
  }

 private:
  // The field goes at the range, which then stands behind it, so that a
  // second index added at the same range follows the first.
  HRESULT Add(DispatchCall& call, const std::wstring& instruction, const DispatchTable& table, REFIID iid) {
    RangeObject* range = nullptr;
    const HRESULT hr = ReadRange(call, 0, document(), &range);
    if (FAILED(hr)) return hr;
    // The anchor itself is handed over, not its start and end, because the model has to move it
    // behind the new field. Copied numbers would leave the caller's range in front, and a second
    // index would land before the first.
    const auto field = document().model->AddIndex(*range->anchor(), instruction);
    if (field == nullptr) return call.Fail(kBadParameter, L"An index cannot be put there.");
    // The returned object keeps the instruction as its label and holds no link to the field
    // itself.
    return ReturnObject(call, new AddedObject(table, iid, sessionPtr(), documentPtr(), field->instruction));
  }

  bool m_figures;
};

// ---- Sections down to PageNumbers. The model holds one section with a
// primary footer.

class PageNumbersObject final : public WordObject {
 public:
  using WordObject::WordObject;
  static const DispatchTable& Table() {
    static const DispatchTable table(L"PageNumbers", {
        Live<&PageNumbersObject::Add>(Word::PageNumbers::Add, DISPATCH_METHOD, L"Add", 0, 2),
    });
    return table;
  }
  std::wstring JournalLabel() const override { return L"PageNumbers of " + DocumentLabel(document()); }

  // Add(PageNumberAlignment, FirstPage): a PAGE field in the footer.
  HRESULT Add(DispatchCall& call) {
    // The defaults stand when the arguments are missing: right-aligned, with a number on the first
    // page.
    LONG alignment = Word::wdAlignPageNumberRight;
    bool firstPage = true;
    HRESULT hr = ReadOptional(call, 0, alignment);
    if (SUCCEEDED(hr)) hr = ReadFlag(call, 1, &firstPage);
    if (FAILED(hr)) return hr;
    // wdAlignPageNumberLeft to Right, Inside (3), Outside (4).
    if (alignment < Word::wdAlignPageNumberLeft || alignment > 4) {
      return call.Fail(kBadParameter, L"The value is out of range.");
    }
    // This must be a reference: the assignments below change the document's own footer, and a copy
    // would lose them.
    Footer& footer = document().model->GetSection().footer;
    // Page numbers are a setting of the footer and not a list. A second Add overwrites alignment
    // and first-page choice instead of adding another number, which is why the label can be a
    // fixed "PageNumber 1".
    footer.pageNumbers = true;
    footer.pageNumberAlignment = static_cast<int>(alignment);
    footer.numberFirstPage = firstPage;
    return ReturnObject(call, new AddedObject(AddedObject::Table<kPageNumber>(), UUIDOF(Word::PageNumber),
                                              sessionPtr(), documentPtr(), L"PageNumber 1"));
  }
};

class HeaderFooterObject final : public WordObject {
 public:
  using WordObject::WordObject;
  static const DispatchTable& Table() {
    static const DispatchTable table(L"HeaderFooter", {
        Live<&HeaderFooterObject::GetPageNumbers>(Word::HeaderFooter::PageNumbers, DISPATCH_PROPERTYGET,
                                                  L"PageNumbers", 0),
    });
    return table;
  }
  std::wstring JournalLabel() const override { return L"Footer 1 of " + DocumentLabel(document()); }

  // Nothing but session and document is passed down the chain from Sections to here, so the
  // objects made on the way hold no state of their own and a client may keep or drop them freely.
  HRESULT GetPageNumbers(DispatchCall& call) {
    return ReturnObject(call, new PageNumbersObject(PageNumbersObject::Table(), UUIDOF(Word::PageNumbers),
                                                    sessionPtr(), documentPtr()));
  }
};

class HeadersFootersObject final : public WordObject {
 public:
  using WordObject::WordObject;
  static const DispatchTable& Table() {
    static const DispatchTable table(L"HeadersFooters", {
        Live<&HeadersFootersObject::Item>(Word::HeadersFooters::Item, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                          L"Item", 1),
    });
    return table;
  }
  std::wstring JournalLabel() const override { return L"Footers of " + DocumentLabel(document()); }

  // Item(wdHeaderFooterPrimary): the first-page and even-page footers
  // (2, 3) are not modelled.
  HRESULT Item(DispatchCall& call) {
    LONG index = 0;
    const HRESULT hr = call.Get(0, index);
    if (FAILED(hr)) return hr;
    // Two kinds of failure are told apart: 0 or 4 is no valid index at all, while 2 or 3 is a
    // valid one that gets an error with an explanation in the test below.
    if (index < Word::wdHeaderFooterPrimary || index > 3) return DISP_E_BADINDEX;
    if (index != Word::wdHeaderFooterPrimary) {
      return call.Fail(kBadParameter, L"Only the primary footer (1) is supported.");
    }
    return ReturnObject(call, new HeaderFooterObject(HeaderFooterObject::Table(), UUIDOF(Word::HeaderFooter),
                                                     sessionPtr(), documentPtr()));
  }
};

class SectionObject final : public WordObject {
 public:
  using WordObject::WordObject;
  static const DispatchTable& Table() {
    static const DispatchTable table(L"Section", {
        Live<&SectionObject::GetFooters>(Word::Section::Footers, DISPATCH_PROPERTYGET, L"Footers", 0),
    });
    return table;
  }
  std::wstring JournalLabel() const override { return L"Section 1 of " + DocumentLabel(document()); }

  HRESULT GetFooters(DispatchCall& call) {
    return ReturnObject(call, new HeadersFootersObject(HeadersFootersObject::Table(), UUIDOF(Word::HeadersFooters),
                                                       sessionPtr(), documentPtr()));
  }
};

class SectionsObject final : public WordObject {
 public:
  using WordObject::WordObject;
  static const DispatchTable& Table() {
    static const DispatchTable table(L"Sections", {
        Live<&SectionsObject::Item>(Word::Sections::Item, DISPATCH_METHOD | DISPATCH_PROPERTYGET, L"Item", 1),
    });
    return table;
  }
  std::wstring JournalLabel() const override { return L"Sections of " + DocumentLabel(document()); }

  HRESULT Item(DispatchCall& call) {
    size_t index = 0;
    // The count is the constant 1, so Item(1) is the one call that passes, and the index has no
    // further use once it is checked.
    const HRESULT hr = ReadIndex(call, 0, 1, &index);
    if (FAILED(hr)) return hr;
    return ReturnObject(call, new SectionObject(SectionObject::Table(), UUIDOF(Word::Section), sessionPtr(),
                                                documentPtr()));
  }
};

}  // namespace

// A scope narrows the collection to a range; NULL must be passed for the whole document, as the
// methods take their bounds from this choice.
DispatchObject* NewInlineShapes(const SessionPtr& session, const SlotPtr& slot, AnchorPtr scope) {
  return new InlineShapesObject(session, slot, std::move(scope));
}

DispatchObject* NewShapes(const SessionPtr& session, const SlotPtr& slot) {
  // The class inherits its base's constructor, so table and interface are named here and have to
  // match the class. InlineShapesObject names its own.
  return new ShapesObject(ShapesObject::Table(), UUIDOF(Word::Shapes), session, slot);
}

DispatchObject* NewSections(const SessionPtr& session, const SlotPtr& slot) {
  return new SectionsObject(SectionsObject::Table(), UUIDOF(Word::Sections), session, slot);
}

DispatchObject* NewIndexes(const SessionPtr& session, const SlotPtr& slot, bool tablesOfFigures) {
  return new IndexesObject(session, slot, tablesOfFigures);
}

}  // namespace zeqx::word
