// The selection's moves, typing, search, deletion, clipboard and file
// insertion over the document's positions.
#include "servers/word/Selection.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/base/FileSystem.h"
#include "servers/word/Docx.h"
#include "servers/word/TextExport.h"

namespace zeqx::word {

namespace {
// Both marks stop a paragraph scan, so a paragraph in a table cell ends at its cell mark.
bool IsMark(wchar_t c) { return c == L'\r' || c == L'\a'; }

// The boundary of the paragraph around pos: its first character, or its
// mark.
long ParagraphBoundary(const std::wstring& text, long pos, bool toEnd) {
  // The scan stops on the mark and not past it. In "ab\rcd\r" position 1 gives 2, and position 2,
  // already on the mark, stays 2.
  if (toEnd) {
    while (pos < static_cast<long>(text.size()) && !IsMark(text[pos])) ++pos;
    return pos;
  }
  while (pos > 0 && !IsMark(text[pos - 1])) --pos;
  // Looking at the character before pos keeps a position that sits on a mark in the paragraph
  // which that mark ends. In "ab\rcd\r" position 5 gives 3.
  return pos;
}

bool SameText(std::wstring_view a, std::wstring_view b, bool matchCase) {
  if (matchCase) return a == b;
  // The form of std::equal with both ends answers false for texts of different lengths, so b is
  // not read past its end.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](wchar_t x, wchar_t y) { return FoldCase(x) == FoldCase(y); });
}

bool IsHit(const std::wstring& story, long at, const std::wstring& text, bool matchCase, bool wholeWord) {
  const long n = static_cast<long>(text.size());
  // This has to come before the substr below, which throws for a start past the end and shortens a
  // range that runs over it.
  if (at < 0 || at + n > static_cast<long>(story.size())) return false;
  if (!SameText(std::wstring_view(story).substr(at, n), text, matchCase)) return false;
  if (!wholeWord) return true;
  // The story's two edges count as word boundaries. "cat" is a whole word in "cat." but not in
  // "cat_1", since '_' belongs to a word.
  const bool before = at > 0 && IsWordCharacter(story[at - 1]);
  const bool after = at + n < static_cast<long>(story.size()) && IsWordCharacter(story[at + n]);
  return !before && !after;
}
}  // namespace

// The positions live in the anchor, and Start() and End() read it at each call. Methods that edit
// therefore copy the start into a local before they change the document.
Selection::Selection(Document& document) : m_document(document), m_anchor(document.Track(0, 0)) {}

void Selection::Set(long start, long end) {
  const long n = m_document.Length();
  // The start is clamped first because it is the lower bound for the end. With a length of 10,
  // Set(7, 3) gives 7..7 and Set(12, 20) gives 10..10.
  m_anchor->start = std::clamp(start, 0L, n);
  m_anchor->end = std::clamp(end, m_anchor->start, n);
}

namespace {
long Farther(long target, long start, long end) { return std::max(std::labs(target - start), std::labs(target - end)); }
}  // namespace

// The target is worked out before anything moves, so an unknown unit leaves the selection as it
// was. Text before Start() is enough for the backward scan.
long Selection::HomeKey(int unit, int extend) {
  long target;
  if (unit == kUnitStory)
    target = 0;
  else if (unit == kUnitLine || unit == kUnitParagraph)
    target = ParagraphBoundary(m_document.Text(0, Start()), Start(), false);
  else
    return -1;
  if (extend) {
    // Taken before Set, which changes what Start() answers. The target is not behind Start(), so
    // the difference cannot be negative.
    const long moved = Start() - target;
    Set(target, End());
    return moved;
  }
  const long moved = Farther(target, Start(), End());
  Set(target, target);
  return moved;
}

// The mirror of HomeKey, scanning forward from End(), which needs the text behind the selection
// too. The story target is StoryEnd(), not Length().
long Selection::EndKey(int unit, int extend) {
  long target;
  if (unit == kUnitStory)
    target = m_document.StoryEnd();
  else if (unit == kUnitLine || unit == kUnitParagraph)
    target = ParagraphBoundary(m_document.Text(0, m_document.Length()), End(), true);
  else
    return -1;
  if (extend) {
    // The absolute value covers a target that lies before the current end.
    const long moved = std::labs(target - End());
    // Set would push an end lying before the start up to the start, so the start is lowered to the
    // target when needed.
    Set(std::min(Start(), target), target);
    return moved;
  }
  const long moved = Farther(target, Start(), End());
  Set(target, target);
  return moved;
}

// Move takes the direction from the sign, so counts below 1 are stopped here and cannot turn the
// move round. They answer 0 whatever the unit is.
long Selection::MoveLeft(int unit, long count, int extend) { return count < 1 ? 0 : Move(unit, -count, extend); }
long Selection::MoveRight(int unit, long count, int extend) { return count < 1 ? 0 : Move(unit, count, extend); }

// With 5..8 selected, three steps left without extend collapse to 5 for one step, then go two
// further to 3, and the answer is 3.
long Selection::Move(int unit, long count, int extend) {
  if (unit != kUnitCharacter) return -1;
  if (count == 0) return 0;
  const bool left = count < 0;
  long steps = left ? -count : count;
  long moved = 0;
  // A range collapses to the end it moves from first, which counts as one.
  if (!extend && End() > Start()) {
    moved = 1;
    --steps;
  }
  long pos = left ? Start() : End();
  // The lower bound of 0 keeps a position already past StoryEnd() from giving a negative step,
  // which would move it backwards.
  const long room = left ? pos : std::max(0L, m_document.StoryEnd() - pos);
  const long step = std::min(steps, room);
  pos += left ? -step : step;
  moved += step;
  // When extending, left moves the start alone and right moves the end alone, so an extending move
  // does not shrink the range.
  if (!extend)
    Set(pos, pos);
  else if (left)
    Set(pos, End());
  else
    Set(Start(), pos);
  return moved;
}

void Selection::TypeText(std::wstring_view text) {
  // A start behind StoryEnd() is pulled back to it, so new text goes in no later than there.
  // Paste, InsertPageBreak and InsertFile do the same.
  const long start = std::min(Start(), m_document.StoryEnd());
  const long n = m_document.Replace(start, End(), text);
  Set(start, start + n);
}

std::wstring Selection::Text() const { return m_document.Text(Start(), End()); }

bool Selection::Find(const std::wstring& text, bool matchCase, bool wholeWord, bool forward, int wrap) {
  if (text.empty()) return false;
  // A story's text has one character per position, so an index into this copy can be used directly
  // as a document position.
  const std::wstring story = m_document.Text(0, m_document.Length());
  const long n = static_cast<long>(story.size()), len = static_cast<long>(text.size());
  auto hit = [&](long at) { return IsHit(story, at, text, matchCase, wholeWord); };
  auto found = [&](long at) {
    Set(at, at + len);
    return true;
  };
  if (forward) {
    // Starting at the end keeps a repeated search from finding the selected hit again.
    for (long at = End(); at + len <= n; ++at)
      if (hit(at)) return found(at);
    // The second pass takes up the starts that the first one left out, including the selection's
    // own, so a sole hit is found again.
    if (wrap == 1)
      for (long at = 0; at < End() && at + len <= n; ++at)
        if (hit(at)) return found(at);
  } else {
    // A backward hit must end at or before the start. With the start at 5 and three characters
    // sought, the first try is at 2. A negative first try skips the loop.
    for (long at = Start() - len; at >= 0; --at)
      if (hit(at)) return found(at);
    if (wrap == 1)
      for (long at = n - len; at > Start() - len && at >= 0; --at)
        if (hit(at)) return found(at);
  }
  return false;
}

void Selection::Paste() {
  const long start = std::min(Start(), m_document.StoryEnd());
  const long n = m_document.Paste(start, End(), Clipboard::Get());
  // The selection collapses behind the pasted content, so a second paste follows the first instead
  // of replacing it.
  Set(start + n, start + n);
}

void Selection::InsertPageBreak() {
  const long start = std::min(Start(), m_document.StoryEnd());
  const long n = m_document.Replace(start, End(), L"\f");
  Set(start + n, start + n);
}

bool Selection::InsertFile(const std::string& path, std::wstring* error) {
  const long start = std::min(Start(), m_document.StoryEnd());
  long n = 0;
  Document other;
  std::wstring docxError;
  // The docx reader goes first and fills a separate document. Its error is held back, because a
  // plain text file fails here too and may still be read below.
  if (ReadDocx(path, other, &docxError)) {
    // The selection is removed only after the file has been read, so a failed read leaves document
    // and selection alone.
    m_document.Replace(start, End(), L"");
    n = m_document.InsertDocument(start, other);
  } else {
    std::wstring text;
    if (!ReadTextFile(path, &text, error)) {
      // A zip package that is not a readable docx says why it is not.
      std::string head;
      if (error && ReadWholeFile(path, head) && head.compare(0, 4, "PK\x03\x04") == 0) *error = docxError;
      return false;
    }
    n = m_document.Replace(start, End(), text);
  }
  Set(start + n, start + n);
  return true;
}

namespace {
// ClipboardFragment() hands out a reference, so its callers must hold this lock for as long as
// they use it.
std::mutex g_clipboardLock;
Fragment& ClipboardFragment() {
  // Built at the first call, so it does not depend on the order in which static objects of other
  // files are set up.
  static Fragment fragment;
  return fragment;
}
}  // namespace

void Clipboard::Put(Fragment fragment) {
  std::lock_guard<std::mutex> lock(g_clipboardLock);
  ClipboardFragment() = std::move(fragment);
}

Fragment Clipboard::Get() {
  std::lock_guard<std::mutex> lock(g_clipboardLock);
  // The returned copy is made before the lock is released, so a Put on another thread cannot
  // change it halfway.
  return ClipboardFragment();
}

}  // namespace zeqx::word
