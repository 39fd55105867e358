// Reads a docx package into the document model; what the model does not
// hold stays in the kept package and in kept XML, written back unchanged.
#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

#include "platform/base/FileSystem.h"
#include "platform/base/TextCodec.h"
#include "platform/base/ZipPackage.h"
#include "servers/word/Docx.h"
#include "servers/word/DocxParts.h"

namespace zeqx::word {

using namespace docx;

namespace {

// Turns a zip package into the document model. ReadDocx opens the package and gives it to a
// Reader, whose Read parses the main part, loads relationships and styles, then walks the body.
// ReadBlocks passes paragraphs on to ReadParagraph and ReadRun, and tables to ReadTable, which
// calls ReadBlocks again for each cell. The walk shares m_pos, the running story position that
// gives bookmarks their ranges. Finally Read takes the modelled parts out of the package, and
// ReadDocx hands the remainder to the document.
constexpr unsigned kParse = pugi::parse_default | pugi::parse_ws_pcdata_single;
// Tables nested deeper than Word makes them are kept as XML, so that a
// hostile file cannot exhaust the stack of the model's walks.
constexpr int kMostNestedTables = 63;

std::wstring W(const char* utf8) { return Utf8ToWide(utf8); }

// An on/off property is on by its mere presence: a bare w:b counts as "true", and w:val of "0",
// "false" or "off" turns it off. A missing element is off.
bool IsOn(pugi::xml_node n) {
  if (!n) return false;
  const std::string v = n.attribute("w:val").as_string("true");
  return v != "0" && v != "false" && v != "off";
}

struct Relationship {
  std::string type, target;  // target resolved to a part name
};

// The size test comes first because s.size() - n is unsigned and would wrap for a string shorter
// than the tail.
bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Serves one Read call. It holds references to the document and the package, so both must outlive
// it, and its members gather state during the walk that Read uses up at the end.
class Reader {
 public:
  Reader(Document& doc, ZipPackage& package) : m_doc(doc), m_package(package) {}
  bool Read(std::wstring* error);

 private:
  void ReadRelationships();
  void ReadStyles();
  Blocks ReadBlocks(pugi::xml_node parent, bool story);
  void ReadParagraph(pugi::xml_node p, Blocks& out);
  void ReadRun(pugi::xml_node r, Paragraph& p);
  RunFormat ReadRunFormat(pugi::xml_node rPr);
  ParagraphFormat ReadParagraphFormat(pugi::xml_node pPr, RunFormat* mark);
  std::shared_ptr<Table> ReadTable(pugi::xml_node tbl);
  void ReadSection(pugi::xml_node sectPr);
  void Bookmark(pugi::xml_node n);
  // A TOC field that begins in this paragraph: its instruction, and the
  // paragraph where it ends; NULL node when none begins here.
  pugi::xml_node TocField(pugi::xml_node p, std::wstring* instruction);

  Document& m_doc;
  ZipPackage& m_package;
  // Keyed by relationship id. External relationships are left out, so a lookup that succeeds gives
  // a target inside the package.
  std::map<std::string, Relationship> m_rels;
  // ReadRun, ReadSection and ReadStyles add to it, and Read works through it once the walk is
  // over. An id can occur more than once, for instance when two pictures share a relationship.
  std::vector<std::string> m_modelledRels;  // ids the model replaces
  std::map<std::string, std::pair<std::wstring, long>> m_openBookmarks;  // by w:id
  // Name, start and end of each closed bookmark, held back until the story is in the document.
  std::vector<std::tuple<std::wstring, long, long>> m_bookmarks;
  // Text adds its length; a picture, a paragraph's end, a table row's end and a TOC field add 1
  // each; kept XML adds nothing. After the paragraphs "ab" and "c" it stands at 5. A change to
  // what the model counts as a position must be matched here, or bookmarks shift.
  long m_pos = 0;
  int m_depth = 0;  // tables around the blocks being read
};

// The font of an rFonts that names one font for every script it names
// and nothing else (no theme fonts); other rFonts stay as the file has them.
bool OneFont(pugi::xml_node fonts, std::wstring* name) {
  // The names must agree across the scripts: ascii and hAnsi both "Arial" give "Arial", while
  // ascii "Arial" with cs "Times New Roman" fails. An attribute outside the four, such as
  // w:asciiTheme or w:hint, fails too, and the caller then keeps the whole element as XML.
  std::string found;
  for (pugi::xml_attribute a : fonts.attributes()) {
    const std::string attr = a.name();
    if (attr != "w:ascii" && attr != "w:hAnsi" && attr != "w:eastAsia" && attr != "w:cs") return false;
    if (!found.empty() && found != a.value()) return false;
    found = a.value();
  }
  if (found.empty()) return false;
  *name = W(found.c_str());
  return true;
}

// Sorts the children of a w:rPr into model fields and, for the remainder, keptXml in file order.
// It serves runs, paragraph marks and styles alike. A missing w:rPr gives the default format.
RunFormat Reader::ReadRunFormat(pugi::xml_node rPr) {
  RunFormat f;
  if (!rPr) return f;
  for (pugi::xml_node c = rPr.first_child(); c; c = c.next_sibling()) {
    const std::string name = c.name();
    if (name == "w:rStyle") {
      f.styleId = W(c.attribute("w:val").as_string());
    } else if (name == "w:rFonts" && OneFont(c, &f.fontName)) {
      // one name for every script: the model's font
    } else if (name == "w:b") {
      f.bold = IsOn(c);
    } else if (name == "w:color") {
      const std::string v = c.attribute("w:val").as_string();
      // An "auto" colour leaves colorRgb at its default. Other values are put in upper case, so
      // "ff0000" and "FF0000" give equal formats and ReadRun can join such runs.
      if (v != "auto") {
        f.colorRgb = v;
        std::transform(f.colorRgb.begin(), f.colorRgb.end(), f.colorRgb.begin(), [](unsigned char ch) { return std::toupper(ch); });
      }
    } else if (name == "w:sz") {
      // The file counts in half points: w:val 21 is 10.5 pt.
      f.size = c.attribute("w:val").as_float() / 2;
    } else if (name == "w:szCs") {
      // follows w:sz
    } else if (name == "w:vertAlign") {
      const std::string v = c.attribute("w:val").as_string();
      f.subscript = v == "subscript";
      f.superscript = v == "superscript";
    } else {
      f.keptXml += NodeXml(c);
    }
  }
  return f;
}

// Fills mark only when the w:pPr has a w:rPr, which formats the paragraph mark and not the runs. A
// w:sectPr found here, which ends an earlier section, goes into keptXml like other unmodelled
// properties.
ParagraphFormat Reader::ReadParagraphFormat(pugi::xml_node pPr, RunFormat* mark) {
  ParagraphFormat f;
  if (!pPr) return f;
  for (pugi::xml_node c = pPr.first_child(); c; c = c.next_sibling()) {
    const std::string name = c.name();
    if (name == "w:pStyle") {
      f.styleId = W(c.attribute("w:val").as_string());
      // An empty id stands for Normal, so paragraphs that name it and paragraphs without a
      // w:pStyle come out the same.
      if (f.styleId == L"Normal") f.styleId.clear();
    } else if (name == "w:jc") {
      f.alignment = JcToAlignment(c.attribute("w:val").as_string());
    } else if (name == "w:ind") {
      // Either w:left or w:start may carry the left indent, and w:left wins. A hanging indent
      // becomes a negative first line and takes precedence over w:firstLine: left 720 with hanging
      // 360 gives 36 pt and -18 pt.
      pugi::xml_attribute left = c.attribute("w:left") ? c.attribute("w:left") : c.attribute("w:start");
      f.leftIndent = static_cast<float>(TwipsToPoints(left.as_double()));
      if (c.attribute("w:hanging"))
        f.firstLineIndent = -static_cast<float>(TwipsToPoints(c.attribute("w:hanging").as_double()));
      else
        f.firstLineIndent = static_cast<float>(TwipsToPoints(c.attribute("w:firstLine").as_double()));
      f.keptXml += NodeXml(c);  // its right indent and the like: the writer updates it in place
    } else if (name == "w:rPr") {
      *mark = ReadRunFormat(c);
    } else {
      f.keptXml += NodeXml(c);
    }
  }
  return f;
}

// The end element is matched to its start by w:id, so the two may lie in different paragraphs or
// cells. An end without an open start is ignored, and a start that is never closed yields no
// bookmark.
void Reader::Bookmark(pugi::xml_node n) {
  const std::string id = n.attribute("w:id").as_string();
  if (std::strcmp(n.name(), "w:bookmarkStart") == 0) {
    m_openBookmarks[id] = {W(n.attribute("w:name").as_string()), m_pos};
  } else if (auto it = m_openBookmarks.find(id); it != m_openBookmarks.end()) {
    m_bookmarks.emplace_back(it->second.first, it->second.second, m_pos);
    m_openBookmarks.erase(it);
  }
}

// The name a drawing gives its shape (wp:docPr), searched through
// mc:AlternateContent and w:pict wrappers.
std::wstring ShapeName(pugi::xml_node n) {
  pugi::xml_node docPr = n.find_node([](pugi::xml_node x) { return std::strcmp(x.name(), "wp:docPr") == 0; });
  return docPr ? W(docPr.attribute("name").as_string()) : std::wstring();
}

// Goes through the children in order, because one w:r can mix text, tabs, breaks and drawings.
// Each child becomes text, a picture or a kept run, and all of them share the formatting read
// first.
void Reader::ReadRun(pugi::xml_node r, Paragraph& p) {
  const RunFormat format = ReadRunFormat(r.child("w:rPr"));
  auto text = [&](const std::wstring& t) {
    // Joins neighbouring text of equal format, since files often split a sentence over many runs.
    // A kept run or a picture in between stops the joining, which preserves the order.
    if (!p.runs.empty() && p.runs.back().keptXml.empty() && !p.runs.back().picture && p.runs.back().format == format)
      p.runs.back().text += t;
    else
      p.runs.push_back(Run{t, format, nullptr, {}, {}});
    m_pos += static_cast<long>(t.size());
  };
  auto kept = [&](pugi::xml_node child) {
    // The whole run around this one child, so that it keeps its formatting.
    pugi::xml_document holder;
    pugi::xml_node copy = holder.append_child("w:r");
    if (r.child("w:rPr")) copy.append_copy(r.child("w:rPr"));
    copy.append_copy(child);
    Run run;
    run.keptXml = NodeXml(copy);
    // An inline drawing gets here only when its picture could not be read, and it takes no shape
    // name. Anchored drawings and other wrappers do, so the shape can be found by name.
    if (std::strcmp(child.name(), "w:drawing") != 0 || !child.child("wp:inline")) run.shapeName = ShapeName(child);
    p.runs.push_back(std::move(run));
  };
  for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
    const std::string name = c.name();
    if (name == "w:rPr" || name == "w:lastRenderedPageBreak" || c.type() != pugi::node_element) continue;
    if (name == "w:t") {
      text(W(c.text().get()));
    } else if (name == "w:tab") {
      text(L"\t");
    } else if (name == "w:br" || name == "w:cr") {
      // A page break becomes a form feed and a line break a vertical tab, each taking one position
      // like any other character.
      text(std::strcmp(c.attribute("w:type").as_string(), "page") == 0 ? L"\f" : L"\v");
    } else if (name == "w:drawing" && c.child("wp:inline")) {
      pugi::xml_node inl = c.child("wp:inline");
      pugi::xml_node blip = inl.find_node([](pugi::xml_node x) { return std::strcmp(x.name(), "a:blip") == 0; });
      auto rel = m_rels.find(blip.attribute("r:embed").as_string());
      // A picture that is linked without r:embed, or whose relationship is external, finds no
      // entry in m_rels and so has no bytes.
      const std::string* bytes = rel == m_rels.end() ? nullptr : m_package.Find(rel->second.target);
      ImageInfo info;
      if (!bytes || !ReadImageInfo(*bytes, &info, nullptr)) {
        kept(c);  // a linked or unknown picture stays as it was
        continue;
      }
      auto picture = std::make_shared<Picture>();
      picture->bytes = *bytes;
      picture->type = info.type;
      picture->widthPt = EmuToPoints(inl.child("wp:extent").attribute("cx").as_double());
      picture->heightPt = EmuToPoints(inl.child("wp:extent").attribute("cy").as_double());
      picture->name = W(inl.child("wp:docPr").attribute("name").as_string());
      picture->altText = W(inl.child("wp:docPr").attribute("descr").as_string());
      // Recorded only once the picture is in the model. The fallback above must not reach this
      // line, because its kept XML still needs the relationship.
      m_modelledRels.push_back(rel->first);
      // The character \x01 stands for the picture in the run's text, so text length and m_pos
      // agree at one position. Its picture pointer also keeps following text from being appended
      // to this run.
      p.runs.push_back(Run{L"\x01", format, picture, {}, {}});
      m_pos += 1;
    } else {
      kept(c);
    }
  }
}

// Changes nothing in the reader, so when it answers a null node ReadBlocks can read the same
// paragraph the normal way.
pugi::xml_node Reader::TocField(pugi::xml_node p, std::wstring* instruction) {
  // The field must open the paragraph: no text before its begin.
  pugi::xml_node r = p.child("w:r");
  if (!r || !r.child("w:fldChar") || std::strcmp(r.child("w:fldChar").attribute("w:fldCharType").as_string(), "begin") != 0)
    return {};
  std::string instr;
  pugi::xml_node at = r.next_sibling("w:r");
  // The instruction may be split over several runs, so pieces are joined up to the next w:fldChar,
  // normally the separator. Outer spaces are then trimmed; the blank in "TOC " keeps out a longer
  // word that merely starts with those letters.
  for (; at && !at.child("w:fldChar"); at = at.next_sibling("w:r")) instr += at.child("w:instrText").text().get();
  const size_t first = instr.find_first_not_of(' ');
  if (first == std::string::npos || instr.compare(first, 4, "TOC ") != 0) return {};
  const size_t last = instr.find_last_not_of(' ');
  *instruction = W(instr.substr(first, last - first + 1).c_str());
  // Find the matching end, counting nested fields.
  int depth = 0;
  // Entries often hold fields of their own, such as page references. With begin, begin, end, end
  // the depth runs 1, 2, 1, 0, and the paragraph of the last end is returned. Anything other than
  // a paragraph before that end, a table for instance, means the field is not modelled.
  for (pugi::xml_node para = p; para; para = para.next_sibling()) {
    if (std::strcmp(para.name(), "w:p") != 0) return {};
    for (pugi::xml_node run : para.children("w:r")) {
      const std::string type = run.child("w:fldChar").attribute("w:fldCharType").as_string();
      if (type == "begin") ++depth;
      if (type == "end" && --depth == 0) return para;
    }
  }
  return {};
}

// Children are handled in file order, because a bookmark takes m_pos as it stands between two
// runs.
void Reader::ReadParagraph(pugi::xml_node node, Blocks& out) {
  Paragraph p;
  p.format = ReadParagraphFormat(node.child("w:pPr"), &p.markFormat);
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const std::string name = c.name();
    if (name == "w:pPr" || c.type() != pugi::node_element) continue;
    if (name == "w:r") {
      ReadRun(c, p);
    } else if (name == "w:bookmarkStart" || name == "w:bookmarkEnd") {
      Bookmark(c);
    } else if (name == "w:proofErr") {
      // spelling marks: not kept
    } else {
      Run run;
      run.keptXml = NodeXml(c);  // hyperlinks, content controls, simple fields, ...
      p.runs.push_back(std::move(run));
    }
  }
  // The paragraph mark counts after the content, so a bookmark closing at the end of the text ends
  // before the mark.
  m_pos += 1;
  out.push_back(std::move(p));
}

// Reads the table's properties, its grid and then its rows. Cell content goes through ReadBlocks,
// so m_pos keeps running through the cells in reading order.
std::shared_ptr<Table> Reader::ReadTable(pugi::xml_node tbl) {
  auto t = std::make_shared<Table>();
  // Cleared so that the table carries only what the file says and not what a fresh Table may start
  // with.
  t->styleId.clear();
  t->keptXml.clear();
  for (pugi::xml_node c = tbl.child("w:tblPr").first_child(); c; c = c.next_sibling()) {
    const std::string name = c.name();
    if (name == "w:tblStyle") {
      t->styleId = W(c.attribute("w:val").as_string());
    } else if (name == "w:tblBorders") {
      // The model has one line style for the outside and one for the inside, taken from the top
      // and the insideH border; a missing side counts as "nil". The XML of every side is kept as
      // well, since left, right or bottom may differ.
      t->outsideLineStyle = BorderToLineStyle(c.child("w:top").attribute("w:val").as_string("nil"));
      t->insideLineStyle = BorderToLineStyle(c.child("w:insideH").attribute("w:val").as_string("nil"));
      for (pugi::xml_node side = c.first_child(); side; side = side.next_sibling()) t->keptBorders.xml += NodeXml(side);
    } else {
      t->keptXml += NodeXml(c);
    }
  }
  // The line styles as read are stored beside the borders' XML, which allows a later comparison
  // with the table's current styles.
  t->keptBorders.fromFile = true;
  t->keptBorders.outside = t->outsideLineStyle;
  t->keptBorders.inside = t->insideLineStyle;
  for (pugi::xml_node col : tbl.child("w:tblGrid").children("w:gridCol"))
    t->gridWidths.push_back(static_cast<float>(TwipsToPoints(col.attribute("w:w").as_double())));
  for (pugi::xml_node tr : tbl.children("w:tr")) {
    Row row;
    for (pugi::xml_node c = tr.first_child(); c; c = c.next_sibling()) {
      // Elements of a row that are not cells, such as w:trPr, are kept as XML on the row.
      if (std::strcmp(c.name(), "w:tc") != 0) {
        if (c.type() == pugi::node_element) row.keptXml += NodeXml(c);
        continue;
      }
      Cell cell;
      for (pugi::xml_node pr = c.child("w:tcPr").first_child(); pr; pr = pr.next_sibling()) {
        const std::string name = pr.name();
        // Only widths in twips are taken: 2880 gives 144 pt. A w:tcW of another type, such as a
        // percentage, is skipped and not kept, so the cell's width stays at its default.
        if (name == "w:tcW" && std::strcmp(pr.attribute("w:type").as_string("dxa"), "dxa") == 0)
          cell.width = static_cast<float>(TwipsToPoints(pr.attribute("w:w").as_double()));
        else if (name == "w:gridSpan")
          cell.gridSpan = std::clamp(pr.attribute("w:val").as_int(1), 1, 63);  // Word's most columns
        else if (name == "w:vMerge")
          cell.vMerge = std::strcmp(pr.attribute("w:val").as_string(), "restart") == 0 ? VMerge::Restart : VMerge::Continue;
        else if (name == "w:shd") {
          if (std::strcmp(pr.attribute("w:fill").as_string("auto"), "auto") != 0) cell.shadingRgb = pr.attribute("w:fill").as_string();
          cell.keptXml += NodeXml(pr);  // its pattern: the writer sets the fill in place
        }
        else if (name == "w:vAlign")
          cell.verticalAlignment = std::strcmp(pr.attribute("w:val").as_string(), "center") == 0   ? 1
                                   : std::strcmp(pr.attribute("w:val").as_string(), "bottom") == 0 ? 3
                                                                                                  : 0;
        else if (name != "w:tcW")
          cell.keptXml += NodeXml(pr);
      }
      cell.content = ReadBlocks(c, false);
      row.cells.push_back(std::move(cell));
    }
    if (row.cells.empty()) row.cells.emplace_back();  // a row always has a cell
    // The end of a row takes one position, after those of its cells.
    m_pos += 1;
    t->rows.push_back(std::move(row));
  }
  // A grid shorter than its rows (some writers leave it out) is filled in.
  int columns = 0;
  // The widest row decides: spans 2 and 1 in one row and 1 and 1 in another give 3 columns. Every
  // row has a cell of span 1 or more, so for a table with rows the division below never has a zero
  // divisor.
  for (const Row& row : t->rows) {
    int g = 0;
    for (const Cell& cell : row.cells) g += cell.gridSpan;
    columns = std::max(columns, g);
  }
  while (static_cast<int>(t->gridWidths.size()) < columns) t->gridWidths.push_back(m_doc.GetSection().page.TextWidth() / columns);
  return t;
}

// Reads the children of the body or of a table cell. story is true for the body only: TOC fields
// are recognised and a section is read there, while in a cell a TOC stays ordinary paragraphs.
Blocks Reader::ReadBlocks(pugi::xml_node parent, bool story) {
  Blocks out;
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
    const std::string name = c.name();
    if (c.type() != pugi::node_element || name == "w:tcPr") continue;
    if (name == "w:p") {
      std::wstring instruction;
      if (pugi::xml_node end = story ? TocField(c, &instruction) : pugi::xml_node()) {
        auto field = std::make_shared<IndexField>();
        field->instruction = instruction;
        out.emplace_back(field);
        m_pos += 1;
        // Jumps to the paragraph where the field ends, and the loop's step moves on from there.
        // Reading the entries as well would put them in the story twice and push m_pos off.
        c = end;  // the shown entries are computed again when written
        continue;
      }
      ReadParagraph(c, out);
    } else if (name == "w:tbl" && c.child("w:tr") && m_depth < kMostNestedTables) {
      ++m_depth;
      out.emplace_back(ReadTable(c));
      --m_depth;
    } else if (name == "w:sectPr") {
      if (story) ReadSection(c);
    } else if (name == "w:bookmarkStart" || name == "w:bookmarkEnd") {
      Bookmark(c);
    } else {
      out.push_back(KeptBlock{NodeXml(c)});
    }
  }
  // A story and a cell end in a paragraph.
  if (out.empty() || !std::holds_alternative<Paragraph>(out.back())) {
    // The added paragraph counts one position like a read one. It is needed after a closing table,
    // TOC field or kept block, and in an empty cell.
    out.push_back(Paragraph{});
    m_pos += 1;
  }
  return out;
}

void Reader::ReadSection(pugi::xml_node sectPr) {
  Section& section = m_doc.GetSection();
  PageSetup& page = section.page;
  if (pugi::xml_node pgSz = sectPr.child("w:pgSz")) {
    // The fallback is multiplied by 20 because the attribute is in twips: a missing w:w turns the
    // present width into twips and back, leaving it as it was.
    page.width = static_cast<float>(TwipsToPoints(pgSz.attribute("w:w").as_double(page.width * 20)));
    page.height = static_cast<float>(TwipsToPoints(pgSz.attribute("w:h").as_double(page.height * 20)));
    page.orientation = std::strcmp(pgSz.attribute("w:orient").as_string(), "landscape") == 0 ? kLandscape : kPortrait;
    page.SetWidth(page.width);
  }
  if (pugi::xml_node m = sectPr.child("w:pgMar")) {
    // A margin missing from w:pgMar gets a fixed value: 1440 twips are 72 pt for top and bottom,
    // 1800 are 90 pt for left and right.
    page.marginTop = static_cast<float>(TwipsToPoints(m.attribute("w:top").as_double(1440)));
    page.marginBottom = static_cast<float>(TwipsToPoints(m.attribute("w:bottom").as_double(1440)));
    page.marginLeft = static_cast<float>(TwipsToPoints(m.attribute("w:left").as_double(1800)));
    page.marginRight = static_cast<float>(TwipsToPoints(m.attribute("w:right").as_double(1800)));
  }
  for (pugi::xml_node ref : sectPr.children("w:footerReference")) {
    // Only the default footer is modelled. First-page and even-page footers keep their parts and
    // relationships in the package.
    if (std::strcmp(ref.attribute("w:type").as_string("default"), "default") != 0) continue;
    auto rel = m_rels.find(ref.attribute("r:id").as_string());
    if (rel == m_rels.end()) continue;
    if (const std::string* bytes = m_package.Find(rel->second.target)) {
      // The bytes are copied before Remove drops the part they were found in.
      section.footer.keptXml = *bytes;
      m_package.Remove(rel->second.target);
      m_modelledRels.push_back(rel->first);
    }
  }
  if (sectPr.child("w:titlePg")) section.footer.numberFirstPage = false;
  std::string kept;
  for (pugi::xml_node c = sectPr.first_child(); c; c = c.next_sibling()) {
    const std::string name = c.name();
    // w:pgMar is kept although its four margins were read, because it also carries distances the
    // model does not take, such as those of header, footer and gutter.
    if (name != "w:pgSz" && name != "w:titlePg") kept += NodeXml(c);
  }
  section.keptXml = kept;
}

// Must run before ReadStyles and the walk, which look in m_rels for the styles part, the pictures
// and the footer. A package without this part leaves the map empty.
void Reader::ReadRelationships() {
  const std::string* bytes = m_package.Find(kMainRels);
  if (!bytes) return;
  pugi::xml_document rels;
  rels.load_buffer(bytes->data(), bytes->size());
  for (pugi::xml_node r : rels.child("Relationships").children("Relationship")) {
    const std::string type = r.attribute("Type").as_string();
    // Keeps the last segment of the type address, such as "image" or "styles", which the later
    // comparisons use.
    const std::string short_type = type.substr(type.rfind('/') + 1);
    if (std::strcmp(r.attribute("TargetMode").as_string(), "External") == 0) continue;
    m_rels[r.attribute("Id").as_string()] = {short_type, ResolveTarget("word/", r.attribute("Target").as_string())};
  }
}

// Replaces the document's styles by those of the file, or leaves them in place when there is no
// styles part, then fills in missing built-in ones.
void Reader::ReadStyles() {
  static const StyleSheet builtIns = StyleSheet::BuiltIn();
  const std::string* bytes = m_package.Find(kStylesPart);
  StyleSheet& sheet = m_doc.Styles();
  if (bytes) {
    pugi::xml_document doc;
    doc.load_buffer(bytes->data(), bytes->size(), kParse);
    sheet = StyleSheet();
    for (pugi::xml_node c = doc.child("w:styles").first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      if (std::strcmp(c.name(), "w:style") != 0) {
        // Elements outside the styles themselves, such as document defaults and latent styles, are
        // gathered here.
        sheet.keptHeadXml += NodeXml(c);
        continue;
      }
      Style s;
      s.id = W(c.attribute("w:styleId").as_string());
      const std::string type = c.attribute("w:type").as_string("paragraph");
      s.type = type == "character" ? StyleType::Character
               : type == "table"   ? StyleType::Table
               : type == "numbering" ? StyleType::Numbering
                                   : StyleType::Paragraph;
      s.name = W(c.child("w:name").attribute("w:val").as_string());
      const std::wstring builtInLocal = StyleSheet::BuiltInLocalName(s.name);
      const std::wstring aliases = W(c.child("w:aliases").attribute("w:val").as_string());
      s.builtIn = !builtInLocal.empty();
      if (s.builtIn) {
        // The English name as Word shows it ("Heading 1", not the stored "heading 1").
        const Style* canonical = builtIns.FindByName(s.name);
        s.name = canonical->name;
        s.nameLocal = builtInLocal;
      } else {
        // Only the first alias serves as the local name: "Body,Text body" gives "Body".
        s.nameLocal = aliases.empty() ? s.name : aliases.substr(0, aliases.find(L','));
      }
      s.basedOn = W(c.child("w:basedOn").attribute("w:val").as_string());
      s.next = W(c.child("w:next").attribute("w:val").as_string());
      s.outlineLevel = c.child("w:pPr").child("w:outlineLvl").attribute("w:val").as_int(-1);
      s.font = ReadRunFormat(c.child("w:rPr"));
      // The whole style is kept, including what was just read into fields, so properties the model
      // lacks are not lost.
      s.keptXml = NodeXml(c);
      sheet.Put(std::move(s));
    }
    m_package.Remove(kStylesPart);
  }
  // Word's built-in styles are always there; those the file lacks are added.
  for (const Style& b : builtIns.Styles())
    if (!sheet.FindById(b.id) && !sheet.FindByName(b.name)) sheet.Put(b);
  // Marks the styles relationship as modelled whether or not its part was found, so Read takes it
  // out of the list.
  for (const auto& [id, rel] : m_rels)
    if (rel.type == "styles") m_modelledRels.push_back(id);
}

// Both failures return before the document or the package is changed. The order after that is
// fixed: relationships, styles, story, bookmarks, and the package last, when m_modelledRels is
// complete.
bool Reader::Read(std::wstring* error) {
  // The main part: what the package's relationships name, else the usual name.
  std::string mainPart = kMainPart;
  if (const std::string* rels = m_package.Find(kPackageRels)) {
    pugi::xml_document doc;
    doc.load_buffer(rels->data(), rels->size());
    for (pugi::xml_node r : doc.child("Relationships").children("Relationship"))
      if (EndsWith(r.attribute("Type").as_string(), "/officeDocument"))
        mainPart = ResolveTarget("", r.attribute("Target").as_string());
  }
  const std::string* main = m_package.Find(mainPart);
  // A main part under another name is refused too, because the relationship part and the "word/"
  // folder used for targets are fixed.
  if (!main || mainPart != kMainPart) {
    if (error) *error = L"The file is not a Word document: it has no word/document.xml.";
    return false;
  }
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(main->data(), main->size(), kParse);
  pugi::xml_node root = doc.child("w:document");
  if (!parsed || !root.child("w:body")) {
    if (error) *error = L"The Word document is damaged: its word/document.xml does not parse (" + W(parsed.description()) + L").";
    return false;
  }
  ReadRelationships();
  ReadStyles();
  // The root's attributes include the namespace declarations that the prefixes in kept XML depend
  // on.
  for (pugi::xml_attribute a : root.attributes()) m_doc.keptRootAttributes.emplace_back(a.name(), a.value());
  m_pos = 0;
  m_doc.MutableStory() = ReadBlocks(root.child("w:body"), true);
  // Bookmarks are placed after the story is assigned, since their positions refer to the finished
  // text.
  for (const auto& [name, start, end] : m_bookmarks)
    if (!name.empty()) m_doc.PutBookmark(name, start, end);

  // What the model now holds leaves the kept package: the main part, the
  // styles, the primary footer and the inline pictures' media (unless a
  // kept relationship still uses the part).
  std::string relsText;
  if (const std::string* rels = m_package.Find(kMainRels)) {
    pugi::xml_document relsDoc;
    relsDoc.load_buffer(rels->data(), rels->size());
    pugi::xml_node list = relsDoc.child("Relationships");
    // All modelled entries go before any target is checked; otherwise one still waiting for
    // removal would count as a user. If rId5 is an inline picture and rId7 a kept shape on the
    // same image, rId5 goes and the image stays for rId7. For a repeated id the second lookup
    // gives a null node, and remove_child does nothing.
    for (const std::string& id : m_modelledRels)
      list.remove_child(list.find_child_by_attribute("Relationship", "Id", id.c_str()));
    for (const std::string& id : m_modelledRels) {
      const std::string& target = m_rels[id].target;
      bool used = false;
      for (pugi::xml_node r : list.children("Relationship"))
        used = used || ResolveTarget("word/", r.attribute("Target").as_string()) == target;
      // Only images are dropped here, because the styles and footer parts were already removed
      // where they were read.
      if (!used && m_rels[id].type == "image") m_package.Remove(target);
    }
    std::ostringstream out;
    relsDoc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    m_package.Set(kMainRels, out.str());
  }
  m_package.Remove(mainPart);
  return true;
}

}  // namespace

// The document receives the package only on success. Moving the unique_ptr leaves the ZipPackage
// at its address, so the reader's reference holds until the function returns.
bool ReadDocx(const std::string& path, Document& document, std::wstring* error) {
  if (!IsRegularFile(path)) {
    if (error) *error = L"The file " + Utf8ToWide(path) + L" cannot be found.";
    return false;
  }
  auto package = std::make_unique<ZipPackage>();
  std::string message;
  if (!package->Read(path, &message)) {
    if (error) *error = L"The file " + Utf8ToWide(path) + L" is not a Word document: " + Utf8ToWide(message);
    return false;
  }
  Reader reader(document, *package);
  if (!reader.Read(error)) return false;
  document.KeptPackage() = std::move(package);
  return true;
}

}  // namespace zeqx::word
