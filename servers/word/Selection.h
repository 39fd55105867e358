// The selection of a document window: an insertion point or a range, and
// the keyboard-like operations Word's Selection object offers over it.
// Counts answered are characters (or units) moved or deleted, 0 when
// nothing moved, as Word answers them.
#pragma once

#include <string>

#include "servers/word/Document.h"

namespace zeqx::word {

// WdUnits as the engine takes them.
enum Unit { kUnitCharacter = 1, kUnitWord = 2, kUnitParagraph = 4, kUnitLine = 5, kUnitStory = 6 };

class Selection {
 public:
  explicit Selection(Document& document);  // an insertion point at 0

  long Start() const { return m_anchor->start; }
  long End() const { return m_anchor->end; }
  const AnchorPtr& GetAnchor() const { return m_anchor; }
  void Set(long start, long end);

  // HomeKey/EndKey: unit 6 the story, 5 the line (a paragraph: the model
  // has no lines), 4 the paragraph; extend 0 moves the insertion point,
  // 1 extends the selection to there. Answers how many characters the
  // farther end of the selection moved (0: it already was an insertion
  // point there); -1 for a unit the model does not move by.
  long HomeKey(int unit, int extend);
  long EndKey(int unit, int extend);
  // MoveLeft/MoveRight by characters (unit 1): a range first collapses to
  // its start (left) or end (right), which counts as one; extend 1 moves
  // that end alone. Answers the count moved (0 for a count below 1); -1
  // for another unit.
  long MoveLeft(int unit, long count, int extend);
  long MoveRight(int unit, long count, int extend);

  // Selection.Text put: replaces the selection, which then covers the
  // inserted text.
  void TypeText(std::wstring_view text);
  std::wstring Text() const;

  // Selection.Delete(unit, count): Document::DeleteUnits on the selection.
  long Delete(int unit, long count) { return m_document.DeleteUnits(*m_anchor, unit, count); }

  // Find.Execute: searches from the selection's end (forward) or start
  // (backward); wrap 1 (wdFindContinue) goes on from the other end of the
  // story, 0 and 2 stop there. A hit becomes the selection. Whole word:
  // the hit is not next to a letter, digit or '_' on either side.
  bool Find(const std::wstring& text, bool matchCase, bool wholeWord, bool forward, int wrap);

  void Paste();                                   // the process clipboard at the selection
  void InsertPageBreak();                         // InsertBreak(7): replaces the selection
  // InsertFile: a docx file's story, or a text file (UTF-8, UTF-16 with a
  // BOM, else code page 936) at the selection, which then is an insertion
  // point behind it. False with a description for a missing file or one
  // that is neither.
  bool InsertFile(const std::string& path, std::wstring* error);

 private:
  long Move(int unit, long count, int extend);  // count < 0: left

  Document& m_document;
  AnchorPtr m_anchor;
};

// The clipboard: one per process, as the system's.
class Clipboard {
 public:
  static void Put(Fragment fragment);
  static Fragment Get();  // empty when nothing was copied
};

}  // namespace zeqx::word
