// The Word server's text objects: Selection, Range, _Font,
// _ParagraphFormat, Paragraphs, Find, Styles and Style, Bookmarks and
// Bookmark, each a thin face over the document model.
#include "platform/base/FileSystem.h"
#include "platform/interfaces/Word.h"
#include "servers/word/WordServerObject.h"

namespace zeqx::word {
namespace {

// Serves Word's text objects over late-bound calls: each class's static table maps a dispatch id
// and call kind to a method, which reads its arguments, works on the document model or the
// document's selection, and returns a value, a new object or a failure. Range-like objects hold a
// shared anchor instead of fixed numbers. A range passes its own anchor to the objects it hands
// out, while the selection's font, paragraph format and shapes get a newly tracked one. Font puts
// at an insertion point are also kept in the document slot until the next text put. Styles and
// bookmarks are held by id or name, not by pointer.
std::wstring Span(long start, long end) { return std::to_wstring(start) + L"-" + std::to_wstring(end); }

// WdUnits other than characters are answered by the model where it can;
// -1 from it means it cannot.
HRESULT Moved(DispatchCall& call, long count) {
  // Zero passes this test because it is a count like any other: -1 becomes kBadParameter, while 0
  // or 3 is returned to the caller as it stands.
  if (count < 0) return call.Fail(kBadParameter, L"This unit is not supported here.");
  return call.Return(count);
}

// The fields change sets, over those of pending.
void AddTo(FontChange& pending, const FontChange& change) {
  // Each test asks whether the field is set, not what it holds. A change with bold set to false
  // therefore overrides a pending true, while a change without bold leaves the pending one as it
  // was.
  if (change.fontName) pending.fontName = change.fontName;
  if (change.size) pending.size = change.size;
  if (change.bold) pending.bold = change.bold;
  if (change.colorRgb) pending.colorRgb = change.colorRgb;
  if (change.subscript) pending.subscript = change.subscript;
  if (change.superscript) pending.superscript = change.superscript;
}

// ---- _Font: over a range; the selection's font at an insertion point is
// what the next text typed there takes.

class FontObject final : public WordObject {
 public:
  // The anchor is shared, not copied: a font made by a range follows that range when its bounds
  // are rewritten. ofSelection alone decides whether a put at an empty range is also remembered
  // for text typed later.
  FontObject(const SessionPtr& session, const SlotPtr& slot, AnchorPtr range, bool ofSelection)
      : WordObject(Table(), UUIDOF(Word::_Font), session, slot), m_range(std::move(range)),
        m_ofSelection(ofSelection) {}
  // The table is built on the first call and then shared by all objects of the class. A get and a
  // put carry the same id and differ in the call kind. The numbers after a name are its least and,
  // where a second is given, its greatest argument count.
  static const DispatchTable& Table() {
    static const DispatchTable table(L"_Font", {
        Live<&FontObject::GetBold>(Word::_Font::Bold, DISPATCH_PROPERTYGET, L"Bold", 0),
        Live<&FontObject::PutBold>(Word::_Font::Bold, DISPATCH_PROPERTYPUT, L"Bold", 1),
        Live<&FontObject::GetColorIndex>(Word::_Font::ColorIndex, DISPATCH_PROPERTYGET, L"ColorIndex", 0),
        Live<&FontObject::PutColorIndex>(Word::_Font::ColorIndex, DISPATCH_PROPERTYPUT, L"ColorIndex", 1),
        Live<&FontObject::GetSubscript>(Word::_Font::Subscript, DISPATCH_PROPERTYGET, L"Subscript", 0),
        Live<&FontObject::PutSubscript>(Word::_Font::Subscript, DISPATCH_PROPERTYPUT, L"Subscript", 1),
        Live<&FontObject::GetSuperscript>(Word::_Font::Superscript, DISPATCH_PROPERTYGET, L"Superscript", 0),
        Live<&FontObject::PutSuperscript>(Word::_Font::Superscript, DISPATCH_PROPERTYPUT, L"Superscript", 1),
        Live<&FontObject::GetSize>(Word::_Font::Size, DISPATCH_PROPERTYGET, L"Size", 0),
        Live<&FontObject::PutSize>(Word::_Font::Size, DISPATCH_PROPERTYPUT, L"Size", 1),
        Live<&FontObject::GetName>(Word::_Font::Name, DISPATCH_PROPERTYGET, L"Name", 0),
        Live<&FontObject::PutName>(Word::_Font::Name, DISPATCH_PROPERTYPUT, L"Name", 1),
    });
    return table;
  }
  // The bounds are read when the label is asked for, so one object can show different numbers in
  // the journal as its anchor changes.
  std::wstring JournalLabel() const override { return L"Font " + Span(m_range->start, m_range->end); }

  // Word answers the flags as -1 (true) or 0.
  HRESULT GetBold(DispatchCall& call) { return call.Return(Flag(Format().bold)); }
  HRESULT GetSubscript(DispatchCall& call) { return call.Return(Flag(Format().subscript)); }
  HRESULT GetSuperscript(DispatchCall& call) { return call.Return(Flag(Format().superscript)); }
  HRESULT GetSize(DispatchCall& call) { return call.Return(Format().size); }
  HRESULT GetName(DispatchCall& call) { return call.Return(Format().fontName.c_str()); }
  // The model keeps an RGB colour, so the index is worked out from it on a get and turned into RGB
  // on a put.
  HRESULT GetColorIndex(DispatchCall& call) { return call.Return(static_cast<long>(RgbToColorIndex(Format().colorRgb))); }

  // The three flag puts differ only in the field they set, so each passes a member pointer to
  // PutFlag, which does the reading and applying.
  HRESULT PutBold(DispatchCall& call) { return PutFlag(call, &FontChange::bold); }
  HRESULT PutSubscript(DispatchCall& call) { return PutFlag(call, &FontChange::subscript); }
  HRESULT PutSuperscript(DispatchCall& call) { return PutFlag(call, &FontChange::superscript); }
  HRESULT PutSize(DispatchCall& call) {
    float size = 0;
    const HRESULT hr = call.Get(0, size);
    if (FAILED(hr)) return hr;
    // Both limits are allowed. The test is written as a negated "within range" so that a NaN,
    // which fails every comparison, is refused too; writing it as size < 1 or size > 1638 would
    // let one through.
    if (!(size >= 1.0f && size <= 1638.0f)) return call.Fail(kBadParameter, L"The font size is out of range.");
    FontChange change;
    change.size = size;
    return Apply(change);
  }
  HRESULT PutName(DispatchCall& call) {
    FontChange change;
    // The optional must hold a string before it is dereferenced on the next line, as Get writes
    // straight into it. If Get fails, the change is dropped and nothing is applied.
    change.fontName.emplace();
    const HRESULT hr = call.Get(0, *change.fontName);
    return FAILED(hr) ? hr : Apply(change);
  }
  HRESULT PutColorIndex(DispatchCall& call) {
    LONG index = 0;
    const HRESULT hr = call.Get(0, index);
    if (FAILED(hr)) return hr;
    // wdAuto is let through by a test of its own, whatever IsColorIndex says of it. Other values
    // must pass IsColorIndex before ColorIndexToRgb sees them.
    if (index != Word::wdAuto && !IsColorIndex(index)) return call.Fail(kBadParameter, L"The value is out of range.");
    FontChange change;
    change.colorRgb = ColorIndexToRgb(index);
    return Apply(change);
  }

 private:
  static long Flag(bool on) { return on ? -1 : 0; }
  // Nothing is cached: each get asks the model again for the range's present bounds, so a value
  // put through another object shows up here.
  RunFormat Format() const { return document().model->FormatAt(m_range->start, m_range->end); }
  HRESULT PutFlag(DispatchCall& call, std::optional<bool> FontChange::*field) {
    LONG value = 0;
    const HRESULT hr = call.Get(0, value);
    if (FAILED(hr)) return hr;
    FontChange change;
    // Any nonzero number turns the flag on, so -1 and 1 mean the same. Zero stores an explicit
    // false, which differs from leaving the field unset: it switches the flag off.
    change.*field = value != 0;
    return Apply(change);
  }
  HRESULT Apply(const FontChange& change) {
    DocumentSlot& slot = document();
    // The model is called for an empty range as well, but such a range has no text to carry the
    // format, which is why the selection's font also records the change below.
    slot.model->ApplyFont(m_range->start, m_range->end, change);
    // Only the selection's font at an insertion point gets here. Putting size 12 and then bold at
    // position 5 starts an empty change, adds the size, and on the second put finds pendingAt
    // still 5 and adds bold, so both are kept. A put at position 9 would start afresh and lose
    // them.
    if (m_ofSelection && m_range->start == m_range->end) {
      // Later puts at the same insertion point add to what is pending.
      if (!slot.pendingFont || slot.pendingAt != m_range->start) slot.pendingFont.emplace();
      AddTo(*slot.pendingFont, change);
      // SelectionObject::PutText compares this position with the place it types at, so it must be
      // stored together with the change.
      slot.pendingAt = m_range->start;
    }
    return S_OK;
  }

  AnchorPtr m_range;
  bool m_ofSelection;
};

// ---- _ParagraphFormat: the formatting of the paragraphs of a range.

class ParagraphFormatObject final : public WordObject {
 public:
  // The range is held as a shared anchor, and both reads and puts use its bounds at the time of
  // the call.
  ParagraphFormatObject(const SessionPtr& session, const SlotPtr& slot, AnchorPtr range)
      : WordObject(Table(), UUIDOF(Word::_ParagraphFormat), session, slot), m_range(std::move(range)) {}
  static const DispatchTable& Table() {
    static const DispatchTable table(L"_ParagraphFormat", {
        Live<&ParagraphFormatObject::GetAlignment>(Word::_ParagraphFormat::Alignment, DISPATCH_PROPERTYGET,
                                                   L"Alignment", 0),
        Live<&ParagraphFormatObject::PutAlignment>(Word::_ParagraphFormat::Alignment, DISPATCH_PROPERTYPUT,
                                                   L"Alignment", 1),
        Live<&ParagraphFormatObject::GetLeftIndent>(Word::_ParagraphFormat::LeftIndent, DISPATCH_PROPERTYGET,
                                                    L"LeftIndent", 0),
        Live<&ParagraphFormatObject::PutLeftIndent>(Word::_ParagraphFormat::LeftIndent, DISPATCH_PROPERTYPUT,
                                                    L"LeftIndent", 1),
        Live<&ParagraphFormatObject::GetFirstLineIndent>(Word::_ParagraphFormat::FirstLineIndent,
                                                         DISPATCH_PROPERTYGET, L"FirstLineIndent", 0),
        Live<&ParagraphFormatObject::PutFirstLineIndent>(Word::_ParagraphFormat::FirstLineIndent,
                                                         DISPATCH_PROPERTYPUT, L"FirstLineIndent", 1),
    });
    return table;
  }
  std::wstring JournalLabel() const override { return L"ParagraphFormat " + Span(m_range->start, m_range->end); }

  // What a put of this object to another range carries: all three.
  ParagraphChange Whole() const {
    // The format is read once and all three fields are set from it, so the target paragraphs take
    // every value, including zero indents, and not just those that were put before.
    const ParagraphFormat format = Format();
    ParagraphChange change;
    change.alignment = format.alignment;
    change.leftIndent = format.leftIndent;
    change.firstLineIndent = format.firstLineIndent;
    return change;
  }

  HRESULT GetAlignment(DispatchCall& call) { return call.Return(static_cast<long>(Format().alignment)); }
  HRESULT GetLeftIndent(DispatchCall& call) { return call.Return(Format().leftIndent); }
  HRESULT GetFirstLineIndent(DispatchCall& call) { return call.Return(Format().firstLineIndent); }
  HRESULT PutAlignment(DispatchCall& call) {
    LONG value = 0;
    const HRESULT hr = call.Get(0, value);
    if (FAILED(hr)) return hr;
    // The check comes before the change is built, so a refused value leaves the paragraphs
    // untouched. ParagraphsObject::PutAlignment relies on it as well.
    if (!IsAlignment(static_cast<int>(value))) return call.Fail(kBadParameter, L"The value is out of range.");
    ParagraphChange change;
    change.alignment = static_cast<int>(value);
    return Apply(change);
  }
  HRESULT PutLeftIndent(DispatchCall& call) { return PutIndent(call, &ParagraphChange::leftIndent); }
  HRESULT PutFirstLineIndent(DispatchCall& call) { return PutIndent(call, &ParagraphChange::firstLineIndent); }

 private:
  // Reads look only at the start of the range, so over several paragraphs the answer is that of
  // the one holding the start. Puts go over the whole range, from start to end.
  ParagraphFormat Format() const { return document().model->ParagraphFormatAt(m_range->start); }
  HRESULT PutIndent(DispatchCall& call, std::optional<float> ParagraphChange::*field) {
    float points = 0;
    const HRESULT hr = call.Get(0, points);
    if (FAILED(hr)) return hr;
    // Negative indents are valid, and both limits are included: -1584 and 1584 pass, 1584.5 is
    // refused. The negated form also turns away a NaN.
    if (!(points >= -1584.0f && points <= 1584.0f)) return call.Fail(kBadParameter, L"The value is out of range.");
    ParagraphChange change;
    change.*field = points;
    return Apply(change);
  }
  HRESULT Apply(const ParagraphChange& change) {
    // The change goes to the model with the range's full extent, and only the field that a put has
    // set is filled in. A put of LeftIndent thus carries neither an alignment nor a first line
    // indent.
    document().model->ApplyParagraph(m_range->start, m_range->end, change);
    return S_OK;
  }

  AnchorPtr m_range;
};

// ---- Paragraphs of a range: their count and one alignment for all.

class ParagraphsObject final : public WordObject {
 public:
  // The anchor comes from the range that made this object, so the count follows the range when
  // text put through it changes its bounds.
  ParagraphsObject(const SessionPtr& session, const SlotPtr& slot, AnchorPtr range)
      : WordObject(Table(), UUIDOF(Word::Paragraphs), session, slot), m_range(std::move(range)) {}
  static const DispatchTable& Table() {
    static const DispatchTable table(L"Paragraphs", {
        Live<&ParagraphsObject::GetCount>(Word::Paragraphs::Count, DISPATCH_PROPERTYGET, L"Count", 0),
        Live<&ParagraphsObject::PutAlignment>(Word::Paragraphs::Alignment, DISPATCH_PROPERTYPUT, L"Alignment", 1),
    });
    return table;
  }
  std::wstring JournalLabel() const override { return L"Paragraphs " + Span(m_range->start, m_range->end); }

  HRESULT GetCount(DispatchCall& call) {
    return call.Return(static_cast<long>(document().model->ParagraphCount(m_range->start, m_range->end)));
  }
  HRESULT PutAlignment(DispatchCall& call) {
    // The format object lives on the stack for this one call and lends its value check and its way
    // of applying. No reference to it may be handed out or kept, as it is gone when the method
    // returns.
    ParagraphFormatObject format(sessionPtr(), documentPtr(), m_range);
    return format.PutAlignment(call);
  }

 private:
  AnchorPtr m_range;
};

// ---- Find: Execute searches from the selection and selects a hit.

class FindObject final : public WordObject {
 public:
  using WordObject::WordObject;
  // Every argument of Execute is optional, and up to 15 are accepted by the table. Those from the
  // tenth on must then be missing, which Execute checks itself.
  static const DispatchTable& Table() {
    static const DispatchTable table(L"Find", {
        Live<&FindObject::Execute>(Word::Find::Execute, DISPATCH_METHOD, L"Execute", 0, 15),
    });
    return table;
  }
  std::wstring JournalLabel() const override { return L"Find in " + DocumentLabel(document()); }

  // Execute(FindText, MatchCase, MatchWholeWord, MatchWildcards,
  // MatchSoundsLike, MatchAllWordForms, Forward, Wrap, Format, ReplaceWith,
  // Replace, ...). The flags come as VT_I2 or VT_BOOL: nonzero is true.
  HRESULT Execute(DispatchCall& call) {
    std::wstring text;
    // The initial values stand for arguments the caller leaves out: all matching options off, a
    // forward search, and a stop at the end without wrapping.
    LONG matchCase = 0, wholeWord = 0, wildcards = 0, soundsLike = 0, allForms = 0, forward = 1;
    LONG wrap = Word::wdFindStop, format = 0;
    HRESULT hr = ReadOptional(call, 0, text);
    // The order here is the order of the arguments after the text: entry 0 is filled from argument
    // 1 and entry 7 from argument 8. Wrap and format are numbers of their own but are read the
    // same way. Moving an entry would read one option into another.
    LONG* flags[] = {&matchCase, &wholeWord, &wildcards, &soundsLike, &allForms, &forward, &wrap, &format};
    // The loop tests hr first, so reading stops at the first argument that fails and that failure
    // is what the caller gets.
    for (UINT i = 0; SUCCEEDED(hr) && i < 8; ++i) hr = ReadOptional(call, i + 1, *flags[i]);
    if (FAILED(hr)) return hr;
    // An unsupported option is refused only when it is switched on, so callers that pass all
    // arguments with these as false still get their search.
    if (wildcards != 0 || soundsLike != 0 || allForms != 0 || format != 0) {
      return call.Fail(kBadParameter, L"Wildcards, sounds-like, word forms and format searches are not supported.");
    }
    // Argument 9 is the replacement text. Anything given from there on is refused, even an empty
    // string, because ignoring it would report a hit while replacing nothing.
    for (UINT i = 9; i < call.Count(); ++i) {
      if (!call.IsMissing(i)) return call.Fail(kBadParameter, L"Replacing is not supported.");
    }
    // The selection does the search and moves to a hit itself, so this method only passes the
    // answer on. No match is a successful call that returns false, not a failure.
    const bool hit = document().selection->Find(text, matchCase != 0, wholeWord != 0, forward != 0,
                                                static_cast<int>(wrap));
    return call.Return(_variant_t(hit));
  }
};

// ---- Style and Styles

class StyleObject final : public WordObject {
 public:
  // The id is kept instead of a pointer to the model's Style, so that this object can outlive the
  // style without holding a dangling address.
  StyleObject(const SessionPtr& session, const SlotPtr& slot, std::wstring id)
      : WordObject(Table(), UUIDOF(Word::Style), session, slot), m_id(std::move(id)) {}
  static const DispatchTable& Table() {
    static const DispatchTable table(L"Style", {
        Live<&StyleObject::GetNameLocal>(Word::Style::NameLocal, DISPATCH_PROPERTYGET, L"NameLocal", 0),
    });
    return table;
  }
  std::wstring JournalLabel() const override { return L"Style " + m_id; }
  const std::wstring& id() const { return m_id; }

  HRESULT GetNameLocal(DispatchCall& call) {
    // The lookup is repeated on each call, which is how a style that has since gone is noticed and
    // reported as deleted.
    const Style* style = document().model->Styles().FindById(m_id);
    if (style == nullptr) return call.Fail(kObjectDeleted, L"Object has been deleted.");
    return call.Return(style->nameLocal.c_str());
  }

 private:
  std::wstring m_id;
};

// Finds a document's styles by name or number and hands out each as a StyleObject that carries
// only its id. The list itself stays in the model and is read anew on each call.
class StylesObject final : public WordObject {
 public:
  using WordObject::WordObject;
  static const DispatchTable& Table() {
    static const DispatchTable table(L"Styles", {
        Live<&StylesObject::Item>(Word::Styles::Item, DISPATCH_METHOD | DISPATCH_PROPERTYGET, L"Item", 1),
        Live<&StylesObject::GetCount>(Word::Styles::Count, DISPATCH_PROPERTYGET, L"Count", 0),
    });
    return table;
  }
  std::wstring JournalLabel() const override { return L"Styles of " + DocumentLabel(document()); }

  HRESULT GetCount(DispatchCall& call) { return call.Return(static_cast<long>(styles().size())); }
  // Item by number from 1, or by English or local name.
  HRESULT Item(DispatchCall& call) {
    // The argument's type picks the lookup: the string "2" is sought as a name, while the number 2
    // goes on to the index path. A null BSTR is by convention an empty string, so it is turned
    // into one before it is used.
    if (call.Arg(0).vt == VT_BSTR) {
      const Style* style = document().model->Styles().FindByName(call.Arg(0).bstrVal ? call.Arg(0).bstrVal : L"");
      return style == nullptr ? NoSuchMember(call) : Hand(call, *style);
    }
    size_t index = 0;
    // ReadIndex gets the size as its upper limit, and the subtraction below needs an index of at
    // least 1. With 5 styles, number 5 is element 4.
    const HRESULT hr = ReadIndex(call, 0, styles().size(), &index);
    return FAILED(hr) ? hr : Hand(call, styles()[index - 1]);
  }

 private:
  // This is a reference into the model's own list, so use it within the call and don't store it.
  const std::vector<Style>& styles() const { return document().model->Styles().Styles(); }
  HRESULT Hand(DispatchCall& call, const Style& style) {
    // Only the id leaves with the new object, so the reference to the style isn't needed once this
    // returns.
    return ReturnObject(call, new StyleObject(sessionPtr(), documentPtr(), style.id));
  }
};

// ---- Bookmark and Bookmarks

class BookmarkObject final : public WordObject {
 public:
  // Holds just the name. The bookmark's place is asked of the model when the range is wanted, so
  // it is the present one.
  BookmarkObject(const SessionPtr& session, const SlotPtr& slot, std::wstring name)
      : WordObject(Table(), UUIDOF(Word::Bookmark), session, slot), m_name(std::move(name)) {}
  static const DispatchTable& Table() {
    static const DispatchTable table(L"Bookmark", {
        Live<&BookmarkObject::GetName>(Word::Bookmark::Name, DISPATCH_PROPERTYGET, L"Name", 0),
        Live<&BookmarkObject::GetRange>(Word::Bookmark::Range, DISPATCH_PROPERTYGET, L"Range", 0),
    });
    return table;
  }
  std::wstring JournalLabel() const override { return L"Bookmark " + m_name; }

  HRESULT GetName(DispatchCall& call) { return call.Return(m_name.c_str()); }
  HRESULT GetRange(DispatchCall& call) {
    const AnchorPtr anchor = document().model->Bookmark(m_name);
    // A bookmark object can outlast its bookmark. GetName still answers from the stored name then,
    // but a range can't be made and the call fails.
    if (anchor == nullptr) return call.Fail(kObjectDeleted, L"Object has been deleted.");
    // The new range is made from the two positions and tracks an anchor for itself, so the bounds
    // its text puts write are not written to the bookmark's anchor here.
    return ReturnObject(call, NewRange(sessionPtr(), documentPtr(), anchor->start, anchor->end));
  }

 private:
  std::wstring m_name;
};

// Looks bookmarks up in two ways: by name straight in the model, and by number through the slot's
// list of names. Either way the caller gets a BookmarkObject that knows only the name.
class BookmarksObject final : public WordObject {
 public:
  using WordObject::WordObject;
  static const DispatchTable& Table() {
    static const DispatchTable table(L"Bookmarks", {
        Live<&BookmarksObject::Item>(Word::Bookmarks::Item, DISPATCH_METHOD | DISPATCH_PROPERTYGET, L"Item", 1),
        Live<&BookmarksObject::GetCount>(Word::Bookmarks::Count, DISPATCH_PROPERTYGET, L"Count", 0),
        Live<&BookmarksObject::Exists>(Word::Bookmarks::Exists, DISPATCH_METHOD, L"Exists", 1),
    });
    return table;
  }
  std::wstring JournalLabel() const override { return L"Bookmarks of " + DocumentLabel(document()); }

  HRESULT GetCount(DispatchCall& call) {
    // The count comes from the same list that Item indexes, so 1 to Count are the numbers that
    // Item can answer.
    return call.Return(static_cast<long>(document().BookmarkNames().size()));
  }
  // Item by number from 1 (in name order) or by exact name.
  HRESULT Item(DispatchCall& call) {
    // A string is taken as a name and is checked against the model before an object is made, so an
    // unknown name fails here and not at the first use of the object.
    if (call.Arg(0).vt == VT_BSTR) {
      std::wstring name;
      call.Get(0, name);
      return document().model->Bookmark(name) == nullptr ? NoSuchMember(call) : Hand(call, name);
    }
    const std::vector<std::wstring>& names = document().BookmarkNames();
    size_t index = 0;
    const HRESULT hr = ReadIndex(call, 0, names.size(), &index);
    // Names are numbered from 1 for the caller and from 0 in the vector: number 1 gives names[0].
    // With no bookmarks the list is empty, and no index may get this far.
    return FAILED(hr) ? hr : Hand(call, names[index - 1]);
  }
  HRESULT Exists(DispatchCall& call) {
    std::wstring name;
    const HRESULT hr = call.Get(0, name);
    if (FAILED(hr)) return hr;
    // This is the same model lookup that Item makes for a name, so the two agree on what exists.
    // An unknown name is a plain false, not an error.
    return call.Return(_variant_t(document().model->Bookmark(name) != nullptr));
  }

 private:
  HRESULT Hand(DispatchCall& call, const std::wstring& name) {
    return ReturnObject(call, new BookmarkObject(sessionPtr(), documentPtr(), name));
  }
};

// ---- Selection: the document window's insertion point or range.

class SelectionObject final : public WordObject {
 public:
  using WordObject::WordObject;
  static const DispatchTable& Table() {
    static const DispatchTable table(L"Selection", {
        Live<&SelectionObject::GetText>(Word::Selection::Text, DISPATCH_PROPERTYGET, L"Text", 0),
        Live<&SelectionObject::PutText>(Word::Selection::Text, DISPATCH_PROPERTYPUT, L"Text", 1),
        Live<&SelectionObject::GetFont>(Word::Selection::Font, DISPATCH_PROPERTYGET, L"Font", 0),
        Live<&SelectionObject::PutStyle>(Word::Selection::Style, DISPATCH_PROPERTYPUT, L"Style", 1),
        Live<&SelectionObject::GetSections>(Word::Selection::Sections, DISPATCH_PROPERTYGET, L"Sections", 0),
        Live<&SelectionObject::Paste>(Word::Selection::Paste, DISPATCH_METHOD, L"Paste", 0),
        Live<&SelectionObject::InsertBreak>(Word::Selection::InsertBreak, DISPATCH_METHOD, L"InsertBreak", 0, 1),
        Live<&SelectionObject::InsertFile>(Word::Selection::InsertFile, DISPATCH_METHOD, L"InsertFile", 1, 5),
        Live<&SelectionObject::GetFind>(Word::Selection::Find, DISPATCH_PROPERTYGET, L"Find", 0),
        Live<&SelectionObject::GetRange>(Word::Selection::Range, DISPATCH_PROPERTYGET, L"Range", 0),
        Live<&SelectionObject::GetInlineShapes>(Word::Selection::InlineShapes, DISPATCH_PROPERTYGET,
                                                L"InlineShapes", 0),
        Live<&SelectionObject::MoveLeft>(Word::Selection::MoveLeft, DISPATCH_METHOD, L"MoveLeft", 0, 3),
        Live<&SelectionObject::HomeKey>(Word::Selection::HomeKey, DISPATCH_METHOD, L"HomeKey", 0, 2),
        Live<&SelectionObject::EndKey>(Word::Selection::EndKey, DISPATCH_METHOD, L"EndKey", 0, 2),
        Live<&SelectionObject::ClearFormatting>(Word::Selection::ClearFormatting, DISPATCH_METHOD,
                                                L"ClearFormatting", 0),
        Live<&SelectionObject::GetParagraphFormat>(Word::Selection::ParagraphFormat, DISPATCH_PROPERTYGET,
                                                   L"ParagraphFormat", 0),
        Live<&SelectionObject::PutParagraphFormat>(Word::Selection::ParagraphFormat, DISPATCH_PROPERTYPUT,
                                                   L"ParagraphFormat", 1),
    });
    return table;
  }
  // The label shows where the selection is when it is asked for, as this object stores no
  // position.
  std::wstring JournalLabel() const override { return L"Selection " + Span(selection().Start(), selection().End()); }

  HRESULT GetText(DispatchCall& call) { return call.Return(selection().Text().c_str()); }
  HRESULT PutText(DispatchCall& call) {
    std::wstring text;
    const HRESULT hr = call.Get(0, text);
    // Text that can't be read ends the call before anything is typed, and a pending font stays in
    // place for the next put.
    if (FAILED(hr)) return hr;
    DocumentSlot& slot = document();
    // The start must be read before typing, because TypeText changes the selection. It is both the
    // position to compare with pendingAt and the start of the text to format.
    const long at = selection().Start();
    selection().TypeText(text);
    // What was put at the insertion point before typing formats the text.
    if (slot.pendingFont && slot.pendingAt == at) slot.model->ApplyFont(at, selection().End(), *slot.pendingFont);
    // The pending font is dropped whether it was used or not. If it was put at 5 and the text goes
    // in at 9, it isn't applied, and a later put at 5 won't find it either.
    slot.pendingFont.reset();
    return S_OK;
  }
  HRESULT GetFont(DispatchCall& call) {
    // The font gets a snapshot of the selection, so moving the selection later doesn't redirect a
    // font object the caller has kept. The true marks it as the selection's, which lets it leave a
    // pending font.
    return ReturnObject(call, new FontObject(sessionPtr(), documentPtr(), Snapshot(), true));
  }
  // Style = a name (English or local) or a Style object of this document.
  HRESULT PutStyle(DispatchCall& call) {
    std::wstring name;
    if (call.Arg(0).vt == VT_DISPATCH) {
      StyleObject* style = nullptr;
      const HRESULT hr = call.GetOwn(0, style);
      if (FAILED(hr)) return hr;
      // The id is sought in this document's model, so what gets applied is the style this document
      // has under that id, or nothing if it has none.
      const Style* found = document().model->Styles().FindById(style->id());
      if (found == nullptr) return NoSuchMember(call);
      // ApplyStyle works by name, so both kinds of argument end up as a name and share the call
      // below.
      name = found->name;
    } else {
      const HRESULT hr = call.Get(0, name);
      if (FAILED(hr)) return hr;
    }
    // A name that came in as a string has not been checked before this point. The model's refusal
    // is what turns an unknown style into an error.
    if (!document().model->ApplyStyle(selection().Start(), selection().End(), name)) return NoSuchMember(call);
    return S_OK;
  }
  HRESULT GetSections(DispatchCall& call) { return ReturnObject(call, NewSections(sessionPtr(), documentPtr())); }
  HRESULT Paste(DispatchCall&) {
    selection().Paste();
    return S_OK;
  }
  // InsertBreak(Type): a page break (7, the default) replaces the selection.
  HRESULT InsertBreak(DispatchCall& call) {
    LONG type = Word::wdPageBreak;
    const HRESULT hr = ReadOptional(call, 0, type);
    if (FAILED(hr)) return hr;
    // Other break types are refused before the selection is touched, so a failed call changes
    // nothing.
    if (type != Word::wdPageBreak) return call.Fail(kBadParameter, L"Only page breaks (7) are supported.");
    selection().InsertPageBreak();
    return S_OK;
  }
  // InsertFile(FileName, Range, ConfirmConversions, Link, Attachment): a
  // docx or text file, whole.
  HRESULT InsertFile(DispatchCall& call) {
    std::wstring name, part;
    HRESULT hr = call.Get(0, name);
    if (SUCCEEDED(hr)) hr = ReadOptional(call, 1, part);
    if (FAILED(hr)) return hr;
    // An empty or omitted Range argument means the whole file. A named part fails outright, as
    // inserting everything instead would give the caller more than was asked for.
    if (!part.empty()) return call.Fail(kBadParameter, L"Inserting a part of a file is not supported.");
    std::wstring error;
    // The reason is filled in by the selection and passed on as the error text, so error must
    // outlive the Fail call.
    if (!selection().InsertFile(NativePath(name.c_str()), &error)) return call.Fail(kFileNotOpened, error.c_str());
    return S_OK;
  }
  HRESULT GetFind(DispatchCall& call) {
    // FindObject takes over the base constructor, so its table and interface id must be passed in
    // here; both have to belong to the class being made.
    return ReturnObject(call, new FindObject(FindObject::Table(), UUIDOF(Word::Find), sessionPtr(), documentPtr()));
  }
  HRESULT GetRange(DispatchCall& call) {
    return ReturnObject(call, NewRange(sessionPtr(), documentPtr(), selection().Start(), selection().End()));
  }
  HRESULT GetInlineShapes(DispatchCall& call) {
    return ReturnObject(call, NewInlineShapes(sessionPtr(), documentPtr(), Snapshot()));
  }
  // MoveLeft(Unit, Count, Extend), HomeKey(Unit, Extend), EndKey(Unit,
  // Extend): Word's defaults are a character, once, and the line.
  HRESULT MoveLeft(DispatchCall& call) {
    LONG unit = Word::wdCharacter, count = 1, extend = Word::wdMove;
    HRESULT hr = ReadOptional(call, 0, unit);
    // Each read runs only if the one before succeeded, so hr keeps the first failure and the
    // selection moves only when all three arguments are good.
    if (SUCCEEDED(hr)) hr = ReadOptional(call, 1, count);
    if (SUCCEEDED(hr)) hr = ReadOptional(call, 2, extend);
    if (FAILED(hr)) return hr;
    return Moved(call, selection().MoveLeft(static_cast<int>(unit), count, static_cast<int>(extend)));
  }
  // Home and End take the same arguments with the same defaults, so Key handles both and gets the
  // movement as a member pointer.
  HRESULT HomeKey(DispatchCall& call) { return Key(call, &Selection::HomeKey); }
  HRESULT EndKey(DispatchCall& call) { return Key(call, &Selection::EndKey); }
  HRESULT ClearFormatting(DispatchCall&) {
    document().model->ClearFormatting(selection().Start(), selection().End());
    // A font put at the insertion point but not yet used must go as well, or the next text typed
    // there would bring the cleared formatting back.
    document().pendingFont.reset();
    return S_OK;
  }
  HRESULT GetParagraphFormat(DispatchCall& call) {
    return ReturnObject(call, new ParagraphFormatObject(sessionPtr(), documentPtr(), Snapshot()));
  }
  // ParagraphFormat = a _ParagraphFormat of ours: its paragraph's
  // formatting goes to the selected paragraphs.
  HRESULT PutParagraphFormat(DispatchCall& call) {
    ParagraphFormatObject* format = nullptr;
    // The argument has to be one of this server's own format objects, because Whole is a C++
    // method and can't be reached through a foreign dispatch interface.
    const HRESULT hr = call.GetOwn(0, format);
    if (FAILED(hr)) return hr;
    // Whole reads its source before the model applies anything, so giving the selection its own
    // ParagraphFormat works: the first paragraph's values are copied out and then spread over the
    // rest.
    document().model->ApplyParagraph(selection().Start(), selection().End(), format->Whole());
    return S_OK;
  }

 private:
  Selection& selection() const { return *document().selection; }
  // The selection's extent now, as a range of its own.
  AnchorPtr Snapshot() const { return document().model->Track(selection().Start(), selection().End()); }
  HRESULT Key(DispatchCall& call, long (Selection::*key)(int, int)) {
    // The line is the default unit here, unlike the character in MoveLeft, and a plain move is the
    // default rather than extending the selection.
    LONG unit = kUnitLine, extend = Word::wdMove;
    HRESULT hr = ReadOptional(call, 0, unit);
    if (SUCCEEDED(hr)) hr = ReadOptional(call, 1, extend);
    if (FAILED(hr)) return hr;
    // The movement's count goes through Moved, so a unit the selection can't handle becomes an
    // error instead of a returned -1.
    return Moved(call, (selection().*key)(static_cast<int>(unit), static_cast<int>(extend)));
  }
};

}  // namespace

// ---- Range

RangeObject::RangeObject(const SessionPtr& session, const SlotPtr& slot, long start, long end)
    : WordObject(Table(), UUIDOF(Word::Range), session, slot), m_anchor(slot->model->Track(start, end)) {}

// Start and End have gets only, so a caller can't set a range's bounds directly. They change
// through text puts or through edits the model tracks.
const DispatchTable& RangeObject::Table() {
  static const DispatchTable table(L"Range", {
      Live<&RangeObject::GetText>(Word::Range::Text, DISPATCH_PROPERTYGET, L"Text", 0),
      Live<&RangeObject::PutText>(Word::Range::Text, DISPATCH_PROPERTYPUT, L"Text", 1),
      Live<&RangeObject::GetStart>(Word::Range::Start, DISPATCH_PROPERTYGET, L"Start", 0),
      Live<&RangeObject::GetEnd>(Word::Range::End, DISPATCH_PROPERTYGET, L"End", 0),
      Live<&RangeObject::GetFont>(Word::Range::Font, DISPATCH_PROPERTYGET, L"Font", 0),
      Live<&RangeObject::GetParagraphs>(Word::Range::Paragraphs, DISPATCH_PROPERTYGET, L"Paragraphs", 0),
      Live<&RangeObject::InsertAfter>(Word::Range::InsertAfter, DISPATCH_METHOD, L"InsertAfter", 1),
      Live<&RangeObject::Copy>(Word::Range::Copy, DISPATCH_METHOD, L"Copy", 0),
      Live<&RangeObject::Delete>(Word::Range::Delete, DISPATCH_METHOD, L"Delete", 0, 2),
      Live<&RangeObject::GetInlineShapes>(Word::Range::InlineShapes, DISPATCH_PROPERTYGET, L"InlineShapes", 0),
      Live<&RangeObject::Select>(Word::Range::Select, DISPATCH_METHOD, L"Select", 0),
  });
  return table;
}

// The label follows the anchor, so after text has been put through the range it shows the new
// bounds.
std::wstring RangeObject::JournalLabel() const { return L"Range " + Span(m_anchor->start, m_anchor->end); }

HRESULT RangeObject::GetText(DispatchCall& call) {
  return call.Return(document().model->Text(m_anchor->start, m_anchor->end).c_str());
}
HRESULT RangeObject::GetStart(DispatchCall& call) { return call.Return(m_anchor->start); }
HRESULT RangeObject::GetEnd(DispatchCall& call) { return call.Return(m_anchor->end); }

// The range then covers the new text, as in Word.
HRESULT RangeObject::PutText(DispatchCall& call) {
  std::wstring text;
  const HRESULT hr = call.Get(0, text);
  if (FAILED(hr)) return hr;
  // The start is copied first because the anchor is tracked by the model, and Replace may move it
  // while it edits.
  const long start = m_anchor->start;
  // The length comes from the model's answer, not from the string, so the new end fits what was
  // really inserted.
  const long inserted = document().model->Replace(start, m_anchor->end, text);
  m_anchor->start = start;
  // For a range 4-9 that is given "abc", an answer of 3 makes it 4-7. Empty text with an answer of
  // 0 leaves it collapsed at 4.
  m_anchor->end = start + inserted;
  return S_OK;
}

// Appends at the range's end; the range grows over it.
HRESULT RangeObject::InsertAfter(DispatchCall& call) {
  std::wstring text;
  const HRESULT hr = call.Get(0, text);
  if (FAILED(hr)) return hr;
  const long start = m_anchor->start;
  const long end = m_anchor->end;
  // The same position as start and end makes this a pure insertion. Both bounds were saved above,
  // since the edit may shift the tracked anchor.
  const long inserted = document().model->Replace(end, end, text);
  // Both bounds are written back from the saved values, whatever tracking did to them. A range 4-9
  // with 3 characters inserted becomes 4-12, so repeated calls append one after the other.
  m_anchor->start = start;
  m_anchor->end = end + inserted;
  return S_OK;
}

HRESULT RangeObject::GetFont(DispatchCall& call) {
  // The font shares this range's anchor and so covers the new text after a put through the range.
  // The false keeps a put at a collapsed range from becoming a pending font, which belongs to the
  // selection alone.
  return ReturnObject(call, new FontObject(sessionPtr(), documentPtr(), m_anchor, false));
}
HRESULT RangeObject::GetParagraphs(DispatchCall& call) {
  // The same anchor is passed on, not a copy of its bounds, so the paragraphs object keeps up with
  // later changes to the range.
  return ReturnObject(call, new ParagraphsObject(sessionPtr(), documentPtr(), m_anchor));
}
HRESULT RangeObject::Copy(DispatchCall&) {
  // The model makes the copy and Clipboard takes it; the document's selection plays no part, so
  // copying a range leaves it where it is.
  Clipboard::Put(document().model->Copy(m_anchor->start, m_anchor->end));
  return S_OK;
}

// Delete(Unit, Count): a range goes whole; a collapsed one deletes Count
// characters after it (before it when negative). Answers what went.
HRESULT RangeObject::Delete(DispatchCall& call) {
  LONG unit = Word::wdCharacter, count = 1;
  HRESULT hr = ReadOptional(call, 0, unit);
  if (SUCCEEDED(hr)) hr = ReadOptional(call, 1, count);
  if (FAILED(hr)) return hr;
  // A temporary Selection over the same model lends its deleting rules to the range. It is
  // separate from the document's own selection, which this method doesn't set.
  Selection range(*document().model);
  range.Set(m_anchor->start, m_anchor->end);
  // The anchor isn't written back here, unlike in PutText: after the deletion its bounds are left
  // to the model's tracking.
  return Moved(call, range.Delete(static_cast<int>(unit), count));
}

HRESULT RangeObject::GetInlineShapes(DispatchCall& call) {
  return ReturnObject(call, NewInlineShapes(sessionPtr(), documentPtr(), m_anchor));
}

HRESULT RangeObject::Select(DispatchCall&) {
  // The bounds are copied into the document's selection, which then goes its own way: later
  // changes to this range don't move it.
  document().selection->Set(m_anchor->start, m_anchor->end);
  // Selecting also makes this range's document the session's active one, even if another was
  // active before.
  session().active = documentPtr();
  return S_OK;
}

// RangeObject is given plain positions and tracks an anchor for itself, so two ranges made from
// the same numbers can be changed apart from each other.
DispatchObject* NewRange(const SessionPtr& session, const SlotPtr& slot, long start, long end) {
  return new RangeObject(session, slot, start, end);
}

// SelectionObject is in the unnamed namespace and can't be named from other source files, so they
// get one through this function. It stores no position: two of them for one document act on the
// same selection.
DispatchObject* NewSelection(const SessionPtr& session, const SlotPtr& slot) {
  return new SelectionObject(SelectionObject::Table(), UUIDOF(Word::Selection), session, slot);
}

DispatchObject* NewBookmarks(const SessionPtr& session, const SlotPtr& slot) {
  return new BookmarksObject(BookmarksObject::Table(), UUIDOF(Word::Bookmarks), session, slot);
}

// Like the bookmarks and the selection, this class uses the base constructor, so the table and the
// interface id given here must both be those of Styles.
DispatchObject* NewStyles(const SessionPtr& session, const SlotPtr& slot) {
  return new StylesObject(StylesObject::Table(), UUIDOF(Word::Styles), session, slot);
}

}  // namespace zeqx::word
