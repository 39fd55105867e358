// The base of the Word server's automation objects: what objects of one
// application and of one document share, the rule that objects of a quit
// application or a closed document refuse every call, and the failures in
// the forms Word gives them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/DispatchObject.h"
#include "servers/word/Document.h"
#include "servers/word/Selection.h"

#ifndef RPC_E_DISCONNECTED
#define RPC_E_DISCONNECTED static_cast<HRESULT>(0x80010108L)
#endif

namespace zeqx::word {

// Word's own error numbers, as the scode of an EXCEPINFO (0x800A0000 + n).
inline constexpr HRESULT kNoSuchMember = static_cast<HRESULT>(0x800A1735L);   // 5941
inline constexpr HRESULT kObjectDeleted = static_cast<HRESULT>(0x800A16C1L);  // 5825
inline constexpr HRESULT kFileNotOpened = static_cast<HRESULT>(0x800A1436L);  // 5174
inline constexpr HRESULT kBadParameter = static_cast<HRESULT>(0x800A1066L);   // 4198, "Command failed"

// One open document as the face sees it: the model, its window's
// selection and its file. The application's list holds it until Close;
// its objects keep it alive after, refusing calls.
struct DocumentSlot {
  std::unique_ptr<Document> model;
  std::unique_ptr<Selection> selection;
  std::string path;      // absolute native path; empty until saved or when new
  std::wstring name;     // FullName: the path as wide text, or "Document<n>"
  bool closed = false;
  // The text format the file was last saved in; none for a package.
  struct TextFormat {
    int codePage;
    int lineEnding;
  };
  std::optional<TextFormat> savedAsText;
  // A font put at a collapsed selection: the text typed next there takes it,
  // as Word's insertion point does.
  std::optional<FontChange> pendingFont;
  long pendingAt = -1;

  // The bookmarks' names in Word's order, kept between calls: clients walk
  // them by index, asking Count before each Item.
  const std::vector<std::wstring>& BookmarkNames();

 private:
  std::vector<std::wstring> m_bookmarkNames;
  unsigned long m_bookmarkGeneration = ~0UL;
};

// One started application. Its objects share it; Quit ends it for all.
struct Session {
  bool quit = false;
  bool visible = false;
  long windowState = 0;
  std::vector<std::shared_ptr<DocumentSlot>> documents;  // in the order opened
  std::shared_ptr<DocumentSlot> active;                  // the document the selection is in
  int untitled = 0;                                      // documents added so far: "Document<n>"
};

// The base of every object: an application object refuses calls once its
// application quit, a document's object once its document closed.
class WordObject : public DispatchObject {
 public:
  WordObject(const DispatchTable& table, REFIID iid, std::shared_ptr<Session> session,
             std::shared_ptr<DocumentSlot> document = nullptr)
      : DispatchObject(table, iid), m_session(std::move(session)), m_document(std::move(document)) {}

  // S_OK when the object may answer, else what it answers instead.
  HRESULT Refuse(DispatchCall& call) const;

 protected:
  Session& session() const { return *m_session; }
  const std::shared_ptr<Session>& sessionPtr() const { return m_session; }
  DocumentSlot& document() const { return *m_document; }
  const std::shared_ptr<DocumentSlot>& documentPtr() const { return m_document; }

 private:
  std::shared_ptr<Session> m_session;
  std::shared_ptr<DocumentSlot> m_document;
};

// A member whose handler runs only while its object may answer.
template <auto Method>
DispatchMember Live(DISPID id, WORD kinds, const wchar_t* name, UINT minArgs, UINT maxArgs) {
  using T = typename detail::HandlerClass<decltype(Method)>::type;
  return {id, kinds, name, minArgs, maxArgs, [](DispatchObject& self, DispatchCall& call) -> HRESULT {
            T& object = static_cast<T&>(self);
            const HRESULT refused = object.Refuse(call);
            return refused != S_OK ? refused : (object.*Method)(call);
          }};
}
template <auto Method>
DispatchMember Live(DISPID id, WORD kinds, const wchar_t* name, UINT args) {
  return Live<Method>(id, kinds, name, args, args);
}

// Answers a new object, handing the caller the reference it was made with.
inline HRESULT ReturnObject(DispatchCall& call, DispatchObject* object) {
  return call.Return(_variant_t(static_cast<IDispatch*>(object), false));
}
// "no object": a VT_DISPATCH holding NULL.
inline HRESULT ReturnNothing(DispatchCall& call) { return call.Return(_variant_t(static_cast<IDispatch*>(nullptr))); }

// A 1-based index for a collection of count members: DISP_E_BADINDEX when
// it is outside, the reading's failure when it is no number.
HRESULT ReadIndex(DispatchCall& call, UINT i, size_t count, size_t* index);

// Word's "The requested member of the collection does not exist."
inline HRESULT NoSuchMember(DispatchCall& call) {
  return call.Fail(kNoSuchMember, L"The requested member of the collection does not exist.");
}

// Reads an optional argument: keeps the default when it is missing.
template <class T>
HRESULT ReadOptional(DispatchCall& call, UINT i, T& value) {
  return call.IsMissing(i) ? S_OK : call.Get(i, value);
}

// A Range: a stretch of a document's story that moves with its edits.
// Tables.Add, InlineShapes.AddPicture and the index Adds take one back.
class RangeObject final : public WordObject {
 public:
  RangeObject(const std::shared_ptr<Session>& session, const std::shared_ptr<DocumentSlot>& slot, long start,
              long end);
  static const DispatchTable& Table();
  const std::shared_ptr<DocumentSlot>& slot() const { return documentPtr(); }
  const AnchorPtr& anchor() const { return m_anchor; }
  std::wstring JournalLabel() const override;

  HRESULT GetText(DispatchCall& call);
  HRESULT PutText(DispatchCall& call);
  HRESULT GetStart(DispatchCall& call);
  HRESULT GetEnd(DispatchCall& call);
  HRESULT GetFont(DispatchCall& call);
  HRESULT GetParagraphs(DispatchCall& call);
  HRESULT InsertAfter(DispatchCall& call);
  HRESULT Copy(DispatchCall& call);
  HRESULT Delete(DispatchCall& call);
  HRESULT GetInlineShapes(DispatchCall& call);
  HRESULT Select(DispatchCall& call);

 private:
  AnchorPtr m_anchor;
};

// Range argument i of a call on document slot: DISP_E_TYPEMISMATCH for an
// object not ours, a failure for a range of another document.
HRESULT ReadRange(DispatchCall& call, UINT i, const DocumentSlot& slot, RangeObject** range);

// The objects that one file hands to another; each starts with one
// reference, the caller's.
using SessionPtr = std::shared_ptr<Session>;
using SlotPtr = std::shared_ptr<DocumentSlot>;
DispatchObject* NewDocumentObject(const SessionPtr& session, const SlotPtr& slot);
DispatchObject* NewSelection(const SessionPtr& session, const SlotPtr& slot);
DispatchObject* NewRange(const SessionPtr& session, const SlotPtr& slot, long start, long end);
DispatchObject* NewBookmarks(const SessionPtr& session, const SlotPtr& slot);
DispatchObject* NewStyles(const SessionPtr& session, const SlotPtr& slot);
DispatchObject* NewTables(const SessionPtr& session, const SlotPtr& slot);
// The inline pictures of the whole document (scope NULL) or of a range.
DispatchObject* NewInlineShapes(const SessionPtr& session, const SlotPtr& slot, AnchorPtr scope);
DispatchObject* NewShapes(const SessionPtr& session, const SlotPtr& slot);
DispatchObject* NewSections(const SessionPtr& session, const SlotPtr& slot);
DispatchObject* NewIndexes(const SessionPtr& session, const SlotPtr& slot, bool tablesOfFigures);

// A document's Name: its file's name without the folder, or "Document<n>".
std::wstring DocumentName(const DocumentSlot& slot);
// "Document report.docx": the label of a document's objects.
inline std::wstring DocumentLabel(const DocumentSlot& slot) { return L"Document " + DocumentName(slot); }

}  // namespace zeqx::word
