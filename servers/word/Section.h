// The section of a document: its page setup and its primary footer.
// A document holds one section; section breaks inside a file read are kept
// in their paragraphs' properties and written back, not modelled.
#pragma once

#include <string>

namespace zeqx::word {

// Word's paper sizes (wdPaperSize) that the model knows the size of.
enum PaperSize {
  kPaper10x14 = 0,
  kPaper11x17 = 1,
  kPaperLetter = 2,
  kPaperLetterSmall = 3,
  kPaperLegal = 4,
  kPaperExecutive = 5,
  kPaperA3 = 6,
  kPaperA4 = 7,
  kPaperA4Small = 8,
  kPaperA5 = 9,
  kPaperB5 = 11,
  kPaperCustom = 41
};
// Word's orientation numbers (wdOrientation).
enum Orientation { kPortrait = 0, kLandscape = 1 };

struct PageSetup {
  float width = 595.3f;   // points; A4
  float height = 841.9f;
  int paperSize = kPaperA4;
  int orientation = kPortrait;
  float marginTop = 72, marginBottom = 72, marginLeft = 90, marginRight = 90;

  // PageWidth/PageHeight puts: the paper becomes custom unless the new
  // size is a known paper's.
  void SetWidth(float points);
  void SetHeight(float points);
  // PaperSize put: a known paper takes its size in the current
  // orientation; false for a number the model has no size for.
  bool SetPaperSize(int size);
  // Orientation put: swaps width and height when it changes; false for a
  // number other than 0 and 1.
  bool SetOrientation(int value);
  float TextWidth() const { return width - marginLeft - marginRight; }
  float TextHeight() const { return height - marginTop - marginBottom; }
};

// The primary footer. keptXml is the footer part of a file read (written
// back as it was); page numbers add a paragraph with a PAGE field.
struct Footer {
  std::string keptXml;
  bool pageNumbers = false;
  int pageNumberAlignment = 2;    // wdPageNumberAlignment: 0 left, 1 centre, 2 right
  // false: the first page has a footer of its own (w:titlePg), which
  // shows no page number.
  bool numberFirstPage = true;
};

struct Section {
  PageSetup page;
  Footer footer;
  // The w:sectPr of a file read, written back with the modelled page size
  // and footer put into it; empty for a new document.
  std::string keptXml;
};

}  // namespace zeqx::word
