// Page setup rules: known paper sizes and orientation.
#include "servers/word/Section.h"

#include <cmath>
#include <utility>

namespace zeqx::word {

namespace {
struct Paper {
  int size;
  float shortSide, longSide;  // points
};
// A size read back names the first paper of that size: Letter and A4
// rather than their "small" twins.
constexpr Paper kPapers[] = {{kPaperLetter, 612.0f, 792.0f},
                             {kPaperA3, 841.9f, 1190.55f},
                             {kPaperA4, 595.3f, 841.9f},
                             {kPaperA5, 419.55f, 595.3f},
                             {kPaperB5, 515.9f, 728.5f},
                             {kPaperLegal, 612.0f, 1008.0f},
                             {kPaperExecutive, 522.0f, 756.0f},
                             {kPaper10x14, 720.0f, 1008.0f},
                             {kPaper11x17, 792.0f, 1224.0f},
                             {kPaperLetterSmall, 612.0f, 792.0f},
                             {kPaperA4Small, 595.3f, 841.9f}};

// Word rounds page sizes to twentieths of a point in the file; a paper
// matches within a point, as a size typed in centimetres does.
bool Near(float a, float b) { return std::fabs(a - b) < 1.0f; }
}  // namespace

void PageSetup::SetWidth(float points) {
  width = points;
  paperSize = kPaperCustom;
  for (const Paper& p : kPapers)
    if (Near(std::fmin(width, height), p.shortSide) && Near(std::fmax(width, height), p.longSide)) {
      paperSize = p.size;
      break;
    }
}

void PageSetup::SetHeight(float points) {
  height = points;
  SetWidth(width);
}

bool PageSetup::SetPaperSize(int size) {
  for (const Paper& p : kPapers)
    if (p.size == size) {
      width = orientation == kLandscape ? p.longSide : p.shortSide;
      height = orientation == kLandscape ? p.shortSide : p.longSide;
      paperSize = size;
      return true;
    }
  return false;
}

bool PageSetup::SetOrientation(int value) {
  if (value != kPortrait && value != kLandscape) return false;
  if (value != orientation && (value == kLandscape) != (width > height)) std::swap(width, height);
  orientation = value;
  return true;
}

}  // namespace zeqx::word
