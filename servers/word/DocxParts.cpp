// Shared pieces of the docx reader and writer.
#include "servers/word/DocxParts.h"

#include <cstring>
#include <sstream>

namespace zeqx::word::docx {

// Gives the docx code its tools for property XML and part names. PutOrdered places a property
// element by its rank in one of the order lists, a rank that OrderOf finds by linear scan. NodeXml
// and AppendXml turn nodes into text and text back into nodes, so XML outside the model can be
// held as plain strings. ResolveTarget makes a part name from a relationship's target. No state is
// held between calls.
const char* const kParagraphPropertyOrder[] = {
    "w:pStyle", "w:keepNext", "w:keepLines", "w:pageBreakBefore", "w:framePr", "w:widowControl", "w:numPr",
    "w:suppressLineNumbers", "w:pBdr", "w:shd", "w:tabs", "w:suppressAutoHyphens", "w:kinsoku", "w:wordWrap",
    "w:overflowPunct", "w:topLinePunct", "w:autoSpaceDE", "w:autoSpaceDN", "w:bidi", "w:adjustRightInd",
    "w:snapToGrid", "w:spacing", "w:ind", "w:contextualSpacing", "w:mirrorIndents", "w:suppressOverlap", "w:jc",
    "w:textDirection", "w:textAlignment", "w:textboxTightWrap", "w:outlineLvl", "w:divId", "w:cnfStyle", "w:rPr",
    "w:sectPr", "w:pPrChange", nullptr};
const char* const kRunPropertyOrder[] = {
    "w:rStyle", "w:rFonts", "w:b", "w:bCs", "w:i", "w:iCs", "w:caps", "w:smallCaps", "w:strike", "w:dstrike",
    "w:outline", "w:shadow", "w:emboss", "w:imprint", "w:noProof", "w:snapToGrid", "w:vanish", "w:webHidden",
    "w:color", "w:spacing", "w:w", "w:kern", "w:position", "w:sz", "w:szCs", "w:highlight", "w:u", "w:effect",
    "w:bdr", "w:shd", "w:fitText", "w:vertAlign", "w:rtl", "w:cs", "w:em", "w:lang", "w:eastAsianLayout",
    "w:specVanish", "w:oMath", nullptr};
const char* const kCellPropertyOrder[] = {"w:cnfStyle", "w:tcW", "w:gridSpan", "w:hMerge", "w:vMerge",
                                          "w:tcBorders", "w:shd", "w:noWrap", "w:tcMar", "w:textDirection",
                                          "w:tcFitText", "w:vAlign", "w:hideMark", nullptr};
const char* const kTablePropertyOrder[] = {
    "w:tblStyle", "w:tblpPr", "w:tblOverlap", "w:bidiVisual", "w:tblStyleRowBandSize", "w:tblStyleColBandSize",
    "w:tblW", "w:jc", "w:tblCellSpacing", "w:tblInd", "w:tblBorders", "w:shd", "w:tblLayout", "w:tblCellMar",
    "w:tblLook", nullptr};
const char* const kSectionPropertyOrder[] = {
    "w:headerReference", "w:footerReference", "w:footnotePr", "w:endnotePr", "w:type", "w:pgSz", "w:pgMar",
    "w:paperSrc", "w:pgBorders", "w:lnNumType", "w:pgNumType", "w:cols", "w:formProt", "w:vAlign", "w:noEndnote",
    "w:titlePg", "w:textDirection", "w:bidi", "w:rtlGutter", "w:docGrid", "w:printerSettings", nullptr};

namespace {
// The rank is the index in the list. The scan stops at the closing nullptr, so every list must end
// in one.
int OrderOf(const char* name, const char* const order[]) {
  for (int i = 0; order[i]; ++i)
    if (std::strcmp(order[i], name) == 0) return i;
  return 1 << 20;  // unknown names stay last
}
}  // namespace

// Inserts before the first sibling of higher rank. In a w:rPr holding w:b and w:sz, a new w:color
// (rank 18) passes w:b (2) and lands before w:sz (23).
pugi::xml_node PutOrdered(pugi::xml_node parent, const char* name, const char* const order[]) {
  // The old element goes with its attributes and children, so the node returned is empty and the
  // caller fills it completely.
  if (pugi::xml_node old = parent.child(name)) parent.remove_child(old);
  const int rank = OrderOf(name, order);
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element && OrderOf(child.name(), order) > rank)
      return parent.insert_child_before(name, child);
  return parent.append_child(name);
}

std::string NodeXml(const pugi::xml_node& node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
}

void AppendXml(pugi::xml_node parent, const std::string& xml) {
  // The whitespace flag matters for text such as a w:t holding one space, which the default parse
  // would drop.
  if (!xml.empty()) parent.append_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
}

std::string ResolveTarget(const std::string& folder, const std::string& target) {
  if (!target.empty() && target[0] == '/') return target.substr(1);
  std::string path = folder + target;
  // Fold "x/../" the way package readers do.
  for (size_t at; (at = path.find("/../")) != std::string::npos;) {
    // For "word/../media/a.png" at is 4 and prev is npos, so the first 8 characters go and
    // "media/a.png" is left. For "a/b/../c" prev is 1, and erasing 5 characters from index 2 gives
    // "a/c".
    const size_t prev = path.rfind('/', at == 0 ? 0 : at - 1);
    path.erase(prev == std::string::npos ? 0 : prev + 1, at + 4 - (prev == std::string::npos ? 0 : prev + 1));
  }
  return path;
}

}  // namespace zeqx::word::docx
