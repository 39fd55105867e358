// Formatting values of the document model and Word's colour index table.
#include "servers/word/Format.h"

#include <array>

namespace zeqx::word {

namespace {
// The position is the alignment number, so the order must not change. The null entries are 0
// (left) and the unused 6.
const char* const kJc[] = {nullptr, "center", "right", "both", "distribute",
                           "mediumKashida", nullptr, "highKashida", "lowKashida", "thaiDistribute"};
constexpr int kJcCount = sizeof kJc / sizeof kJc[0];
}  // namespace

// Left is tested on its own because AlignmentToJc gives null for it as well as for invalid
// numbers.
bool IsAlignment(int alignment) { return alignment == kAlignLeft || AlignmentToJc(alignment) != nullptr; }

const char* AlignmentToJc(int alignment) { return alignment >= 0 && alignment < kJcCount ? kJc[alignment] : nullptr; }

int JcToAlignment(const std::string& jc) {
  // "end" is a second spelling of right that the table lacks, so it is written back as "right".
  if (jc == "end") return kAlignRight;
  // Null entries must be skipped, as comparing a std::string with a null pointer is undefined.
  for (int i = 0; i < kJcCount; ++i)
    if (kJc[i] != nullptr && jc == kJc[i]) return i;
  return kAlignLeft;  // "left", "start" and what the model does not know
}

// keptXml counts too, so runs that agree in every modelled field still differ if their kept
// properties do.
bool RunFormat::operator==(const RunFormat& other) const {
  return fontName == other.fontName && size == other.size && bold == other.bold &&
         colorRgb == other.colorRgb && subscript == other.subscript &&
         superscript == other.superscript && styleId == other.styleId && keptXml == other.keptXml;
}

void FontChange::ApplyTo(RunFormat& format) const {
  if (fontName) format.fontName = *fontName;
  if (size) format.size = *size;
  if (bold) format.bold = *bold;
  if (colorRgb) format.colorRgb = *colorRgb;
  if (subscript) {
    format.subscript = *subscript;
    // Turning subscript off leaves superscript alone. If a change sets both to true, superscript
    // is applied second and wins.
    if (*subscript) format.superscript = false;
  }
  if (superscript) {
    format.superscript = *superscript;
    if (*superscript) format.subscript = false;
  }
}

void ParagraphChange::ApplyTo(ParagraphFormat& format) const {
  if (alignment) format.alignment = *alignment;
  if (leftIndent) format.leftIndent = *leftIndent;
  if (firstLineIndent) format.firstLineIndent = *firstLineIndent;
}

namespace {
// Index 1..16 of wdColorIndex, as Word shows them.
constexpr std::array<const char*, 17> kColorTable = {
    "",       "000000", "0000FF", "00FFFF", "00FF00", "FF00FF", "FF0000", "FFFF00", "FFFFFF",
    "000080", "008080", "008000", "800080", "800000", "808000", "808080", "C0C0C0"};
}  // namespace

bool IsColorIndex(int index) { return index >= 0 && index < static_cast<int>(kColorTable.size()); }

std::string ColorIndexToRgb(int index) { return IsColorIndex(index) ? kColorTable[index] : ""; }

int RgbToColorIndex(const std::string& rgb) {
  if (rgb.empty()) return 0;
  // Starts at 1 because entry 0 is the empty automatic colour. The match is exact and in upper
  // case: "FF0000" gives 6, "ff0000" gives kColorIndexUndefined.
  for (size_t i = 1; i < kColorTable.size(); ++i)
    if (rgb == kColorTable[i]) return static_cast<int>(i);
  return kColorIndexUndefined;
}

}  // namespace zeqx::word
