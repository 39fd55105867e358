// Character and paragraph formatting of the Word document model, and the
// mapping of Word's colour indexes (wdColorIndex) to the RGB colours that a
// docx file stores.
#pragma once

#include <optional>
#include <string>

namespace zeqx::word {

// The character formatting a run carries. Empty or zero fields mean
// "as the paragraph's style says" and are not written to the file.
struct RunFormat {
  std::wstring fontName;   // one name for Latin and East Asian text
  float size = 0;          // points; 0: the style's
  bool bold = false;
  std::string colorRgb;    // "RRGGBB" upper case; empty: automatic
  bool subscript = false;  // at most one of subscript and superscript is set
  bool superscript = false;
  std::wstring styleId;    // a character style, empty for none
  // rPr children the model does not hold, kept from the file as XML text
  // and written back after the modelled ones.
  std::string keptXml;

  bool operator==(const RunFormat& other) const;
  bool operator!=(const RunFormat& other) const { return !(*this == other); }
};

// A change to character formatting: the fields that are set are applied,
// the others left as each run has them (Word's _Font puts).
struct FontChange {
  std::optional<std::wstring> fontName;
  std::optional<float> size;
  std::optional<bool> bold;
  std::optional<std::string> colorRgb;
  std::optional<bool> subscript;    // true also clears superscript
  std::optional<bool> superscript;  // true also clears subscript
  void ApplyTo(RunFormat& format) const;
};

// Word's paragraph alignment numbers (wdParagraphAlignment).
enum Alignment { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2, kAlignJustify = 3 };

struct ParagraphFormat {
  std::wstring styleId;        // empty: the default paragraph style
  int alignment = kAlignLeft;  // wdParagraphAlignment
  float leftIndent = 0;        // points
  float firstLineIndent = 0;   // points; negative is a hanging indent
  // pPr children the model does not hold (spacing, numbering, tabs, an
  // inner section break, ...), kept from the file as XML text.
  std::string keptXml;
};

// A change to paragraph formatting (Word's _ParagraphFormat puts).
struct ParagraphChange {
  std::optional<int> alignment;
  std::optional<float> leftIndent;
  std::optional<float> firstLineIndent;
  void ApplyTo(ParagraphFormat& format) const;
};

// Word's colour indexes: 0 automatic, 1 black, 2 blue, 3 turquoise, 4
// bright green, 5 pink, 6 red, 7 yellow, 8 white, 9 dark blue, 10 teal,
// 11 green, 12 violet, 13 dark red, 14 dark yellow, 15 grey 50%, 16 grey 25%.
// ColorIndexToRgb gives "" for 0 and for an index Word does not have (the
// caller refuses those); RgbToColorIndex gives 0 for "" and
// kColorIndexUndefined for a colour that no index names exactly.
constexpr int kColorIndexUndefined = 9999999;  // Word's wdUndefined
// Word's paragraph alignments as OOXML w:jc values: left (0, the default,
// which has no value), centre, right, justify, distribute, and the kashida
// and Thai justifications (5, 7, 8, 9; Word has no 6).
bool IsAlignment(int alignment);
const char* AlignmentToJc(int alignment);  // NULL for left and for what is no alignment
int JcToAlignment(const std::string& jc);  // left for a value it does not know

bool IsColorIndex(int index);
std::string ColorIndexToRgb(int index);
int RgbToColorIndex(const std::string& rgb);

}  // namespace zeqx::word
