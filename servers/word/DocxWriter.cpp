// Writes the document model as a docx package: the parts the model makes
// (document, styles, footer, media, relationships, content types) over
// the parts kept from the file it was read from.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "platform/base/TextCodec.h"
#include "platform/base/ZipPackage.h"
#include "servers/word/Docx.h"
#include "servers/word/DocxParts.h"

namespace zeqx::word {

using namespace docx;

namespace {

std::string U8(const std::wstring& text) { return WideToUtf8(text); }
std::string Num(long v) { return std::to_string(v); }

// The type holds the full URI, since AddRelationship puts kRelBase in front of the short name, and
// the target is relative to word/, as in "media/zqimage1.png".
struct Relationship {
  std::string id, type, target;
};

// Bookmark starts and ends by position, written where the walk meets them.
struct BookmarkEvent {
  long pos;
  // Breaks ties at one position: older bookmarks close before new ones open, and a collapsed
  // bookmark's end comes after its own start.
  int order;  // 0 end of a bookmark begun before, 1 start, 2 end of a collapsed one
  int id;
  std::string name;
};

// One Writer serves one save. SetFooterPart must run before DocumentXml, because the section
// refers to the footer's id, and NewRelationships and Media are complete only after DocumentXml,
// because its walk fills both lists. The walk also uses up m_events, m_next and m_pos, so
// DocumentXml is good for one call.
class Writer {
 public:
  explicit Writer(const Document& doc) : m_doc(doc) {}

  std::string DocumentXml();
  std::string StylesXml() const;
  std::string FooterXml() const;
  const std::vector<Relationship>& NewRelationships() const { return m_rels; }
  const std::vector<std::pair<std::string, std::string>>& Media() const { return m_media; }
  std::string FooterId() const { return m_footerId; }
  void SetFooterPart(const std::string& target) {
    m_footerId = AddRelationship("footer", target);
  }
  // Keeps the pointer without owning it, so the package must outlive the calls to UniquePart. With
  // null, names are checked against those already handed out and nothing else.
  void ReserveNames(const ZipPackage* kept) { m_kept = kept; }
  // Counts up from 1 until a name is free: if the package holds word/footer1.xml, the answer is
  // word/footer2.xml. m_used is needed as well, because media parts enter the package only after
  // the walk, and Find alone would give the same name twice.
  std::string UniquePart(const std::string& stem, const std::string& ext) {
    for (int n = 1;; ++n) {
      std::string name = stem + Num(n) + "." + ext;
      if ((!m_kept || !m_kept->Find(name)) && m_used.insert(name).second) return name;
    }
  }

 private:
  // The number comes from the list's size before the push, so the first id is rIdZq1 and no two
  // calls on one writer return the same id.
  std::string AddRelationship(const char* type, const std::string& target) {
    std::string id = "rIdZq" + Num(static_cast<long>(m_rels.size()) + 1);
    m_rels.push_back({id, std::string(kRelBase) + type, target});
    return id;
  }
  // Writes the pending bookmark events up to and including upTo as children of p, and moves m_next
  // past them so that each is written once. It relies on m_events being sorted by position. Start
  // and end are matched by w:id, so the end needs no name.
  void Emit(pugi::xml_node p, long upTo) {
    while (m_next < m_events.size() && m_events[m_next].pos <= upTo) {
      const BookmarkEvent& e = m_events[m_next++];
      pugi::xml_node b = p.append_child(e.order == 1 ? "w:bookmarkStart" : "w:bookmarkEnd");
      b.append_attribute("w:id") = e.id;
      if (e.order == 1) b.append_attribute("w:name") = e.name.c_str();
    }
  }
  void WriteBlocks(pugi::xml_node parent, const Blocks& blocks, bool story);
  void WriteParagraph(pugi::xml_node parent, const Paragraph& p, bool lastOfStory);
  void WriteParagraphProperties(pugi::xml_node p, const ParagraphFormat& f, const RunFormat& mark);
  void WriteRun(pugi::xml_node p, const Run& run);
  void WriteTable(pugi::xml_node parent, const Table& t);
  void WriteIndex(pugi::xml_node parent, const IndexField& f);
  void WriteSection(pugi::xml_node body);
  pugi::xml_node PictureDrawing(pugi::xml_node r, const Picture& picture);

  // Held by reference: the document must outlive the writer and stay unchanged while it is walked,
  // since bookmark positions and picture addresses are taken from it.
  const Document& m_doc;
  const ZipPackage* m_kept = nullptr;
  // Names already handed out by UniquePart, whether or not their parts are in the package yet.
  std::set<std::string> m_used;
  std::vector<Relationship> m_rels;
  std::vector<std::pair<std::string, std::string>> m_media;  // part name, bytes
  // Keyed by the picture's address, so runs that share one Picture object share one media part and
  // one relationship.
  std::map<const Picture*, std::string> m_pictureIds;
  std::vector<BookmarkEvent> m_events;
  // Index of the first event not yet written.
  size_t m_next = 0;
  // The walk's place in the story, in the same units as the bookmark positions. Each writer method
  // must advance it by just what its piece occupies, or later bookmarks land in the wrong place.
  long m_pos = 0;
  int m_drawingId = 1000;  // above the ids kept shapes use
  std::string m_footerId;
};

// Puts the kept XML in first and the modelled values over it, each placed by kRunPropertyOrder
// because the schema fixes the order of these elements. A default format adds no w:rPr at all, so
// callers must allow for its absence.
void WriteRunProperties(pugi::xml_node parent, const RunFormat& f) {
  if (f == RunFormat{}) return;
  pugi::xml_node rPr = parent.append_child("w:rPr");
  AppendXml(rPr, f.keptXml);
  if (!f.styleId.empty()) PutOrdered(rPr, "w:rStyle", kRunPropertyOrder).append_attribute("w:val") = U8(f.styleId).c_str();
  if (!f.fontName.empty()) {
    const std::string name = U8(f.fontName);
    pugi::xml_node fonts = PutOrdered(rPr, "w:rFonts", kRunPropertyOrder);
    // The model has one font name, so it is set for all four script ranges; otherwise East Asian
    // text could fall back to another font.
    for (const char* a : {"w:ascii", "w:eastAsia", "w:hAnsi", "w:cs"}) fonts.append_attribute(a) = name.c_str();
  }
  if (f.bold) PutOrdered(rPr, "w:b", kRunPropertyOrder);
  if (!f.colorRgb.empty()) PutOrdered(rPr, "w:color", kRunPropertyOrder).append_attribute("w:val") = f.colorRgb.c_str();
  if (f.size > 0) {
    // w:sz counts half-points: 10.5 points gives 21. Rounding keeps a float just under a whole
    // number from losing a half-point.
    const long half = std::lround(f.size * 2);
    PutOrdered(rPr, "w:sz", kRunPropertyOrder).append_attribute("w:val") = half;
    PutOrdered(rPr, "w:szCs", kRunPropertyOrder).append_attribute("w:val") = half;
  }
  // The element holds a single value, so subscript wins when both flags are set.
  if (f.subscript || f.superscript)
    PutOrdered(rPr, "w:vertAlign", kRunPropertyOrder).append_attribute("w:val") = f.subscript ? "subscript" : "superscript";
}

// Merges the modelled paragraph format into the kept properties, and the paragraph mark's run
// format into the nested w:rPr. It must run before any run is added, since w:pPr has to be the
// first child of w:p.
void Writer::WriteParagraphProperties(pugi::xml_node p, const ParagraphFormat& f, const RunFormat& mark) {
  // With nothing to say beyond the defaults, the paragraph gets no w:pPr.
  const bool plain = f.styleId.empty() && f.alignment == kAlignLeft && f.leftIndent == 0 && f.firstLineIndent == 0 &&
                     f.keptXml.empty() && mark == RunFormat{};
  if (plain) return;
  pugi::xml_node pPr = p.append_child("w:pPr");
  AppendXml(pPr, f.keptXml);
  if (!f.styleId.empty()) PutOrdered(pPr, "w:pStyle", kParagraphPropertyOrder).append_attribute("w:val") = U8(f.styleId).c_str();
  pugi::xml_node ind = pPr.child("w:ind");  // a file's, with its right indent
  if (!ind && (f.leftIndent != 0 || f.firstLineIndent != 0)) ind = PutOrdered(pPr, "w:ind", kParagraphPropertyOrder);
  // A w:ind from the file is rewritten even when both modelled indents are 0; otherwise an indent
  // removed in the model would come back from the kept XML.
  if (ind) {
    // The modelled indents replace the file's, in points and in characters.
    for (const char* a : {"w:left", "w:start", "w:leftChars", "w:startChars", "w:firstLine", "w:firstLineChars",
                          "w:hanging", "w:hangingChars"})
      ind.remove_attribute(a);
    // First-line and hanging indents are separate attributes that take positive values, so the
    // sign picks one: a first-line indent of -21 points is written as w:hanging 420, in twips of
    // 1/20 point.
    ind.append_attribute("w:left") = PointsToTwips(f.leftIndent);
    if (f.firstLineIndent >= 0)
      ind.append_attribute("w:firstLine") = PointsToTwips(f.firstLineIndent);
    else
      ind.append_attribute("w:hanging") = PointsToTwips(-f.firstLineIndent);
  }
  // A null answer means the alignment needs no element, and then none is written here.
  if (const char* jc = AlignmentToJc(f.alignment)) PutOrdered(pPr, "w:jc", kParagraphPropertyOrder).append_attribute("w:val") = jc;
  // WriteRunProperties appends a w:rPr of its own at the end of its parent, which would break the
  // order inside w:pPr. So it writes into a scratch element, whose children are copied into a
  // holder in the right place. The scratch element must go again, or "tmp" would end up in the
  // document.
  if (mark != RunFormat{}) {
    // The mark's format replaces the w:rPr that came with the kept XML; left in place, the old
    // properties would mix with the copied ones.
    if (pugi::xml_node old = pPr.child("w:rPr")) pPr.remove_child(old);
    pugi::xml_node holder = PutOrdered(pPr, "w:rPr", kParagraphPropertyOrder);
    pugi::xml_node tmp = p.append_child("tmp");
    WriteRunProperties(tmp, mark);
    for (pugi::xml_node c = tmp.child("w:rPr").first_child(); c; c = c.next_sibling()) holder.append_copy(c);
    p.remove_child(tmp);
  }
}

// Builds an inline drawing in run r. The bytes are stored at the first sight of a Picture, while
// the size, name and drawing id are written again for each use.
pugi::xml_node Writer::PictureDrawing(pugi::xml_node r, const Picture& picture) {
  // A reference into the map, empty for a picture not met before; filling it below also records
  // the id for later runs.
  std::string& rid = m_pictureIds[&picture];
  if (rid.empty()) {
    const std::string part = UniquePart("word/media/zqimage", ImageExtension(picture.type));
    m_media.emplace_back(part, picture.bytes);
    // Relationship targets are relative to word/, so the first five characters are dropped:
    // word/media/zqimage1.png becomes media/zqimage1.png.
    rid = AddRelationship("image", part.substr(5));
  }
  // DrawingML measures in EMU, 12700 to the point, so a picture 72 points wide gets cx 914400.
  const long cx = PointsToEmu(picture.widthPt), cy = PointsToEmu(picture.heightPt);
  // Incremented before use, so the first drawing gets 1001. Each use takes a new id even when the
  // image part is shared, because drawing ids should be unique in the document.
  const int id = ++m_drawingId;
  const std::string name = picture.name.empty() ? "Picture " + Num(id) : U8(picture.name);
  pugi::xml_node inl = r.append_child("w:drawing").append_child("wp:inline");
  for (const char* a : {"distT", "distB", "distL", "distR"}) inl.append_attribute(a) = 0;
  pugi::xml_node extent = inl.append_child("wp:extent");
  extent.append_attribute("cx") = cx;
  extent.append_attribute("cy") = cy;
  pugi::xml_node effect = inl.append_child("wp:effectExtent");
  for (const char* a : {"l", "t", "r", "b"}) effect.append_attribute(a) = 0;
  pugi::xml_node docPr = inl.append_child("wp:docPr");
  docPr.append_attribute("id") = id;
  docPr.append_attribute("name") = name.c_str();
  if (!picture.altText.empty()) docPr.append_attribute("descr") = U8(picture.altText).c_str();
  // The a: prefix is used here outside a:graphic, so it depends on the declaration DocumentXml
  // puts on the root element.
  inl.append_child("wp:cNvGraphicFramePr").append_child("a:graphicFrameLocks").append_attribute("noChangeAspect") = 1;
  pugi::xml_node graphic = inl.append_child("a:graphic");
  graphic.append_attribute("xmlns:a") = kNsA;
  pugi::xml_node data = graphic.append_child("a:graphicData");
  data.append_attribute("uri") = kNsPic;
  pugi::xml_node pic = data.append_child("pic:pic");
  pic.append_attribute("xmlns:pic") = kNsPic;
  pugi::xml_node nv = pic.append_child("pic:nvPicPr");
  pugi::xml_node cNvPr = nv.append_child("pic:cNvPr");
  cNvPr.append_attribute("id") = 0;
  cNvPr.append_attribute("name") = name.c_str();
  nv.append_child("pic:cNvPicPr");
  pugi::xml_node fill = pic.append_child("pic:blipFill");
  fill.append_child("a:blip").append_attribute("r:embed") = rid.c_str();
  fill.append_child("a:stretch").append_child("a:fillRect");
  pugi::xml_node spPr = pic.append_child("pic:spPr");
  pugi::xml_node xfrm = spPr.append_child("a:xfrm");
  pugi::xml_node off = xfrm.append_child("a:off");
  off.append_attribute("x") = 0;
  off.append_attribute("y") = 0;
  pugi::xml_node ext = xfrm.append_child("a:ext");
  // The shape repeats the size given in wp:extent; both come from the same cx and cy so that they
  // cannot differ.
  ext.append_attribute("cx") = cx;
  ext.append_attribute("cy") = cy;
  pugi::xml_node geom = spPr.append_child("a:prstGeom");
  geom.append_attribute("prst") = "rect";
  geom.append_child("a:avLst");
  return inl;
}

// Turns control characters into elements, since w:t cannot express them: tab becomes w:tab, \v a
// line break and \f a page break. The text "a\tb" gives w:t, w:tab, w:t within the one run.
void AppendText(pugi::xml_node r, const std::wstring& text) {
  size_t from = 0;
  // Writes the characters from "from" up to "to", and nothing when that range is empty, so
  // neighbouring control characters leave no empty w:t between them.
  auto flush = [&](size_t to) {
    if (to > from) {
      pugi::xml_node t = r.append_child("w:t");
      // Without this attribute, spaces at either end of the text may be dropped on reading, and
      // pieces split off by bookmarks often begin or end with one.
      t.append_attribute("xml:space") = "preserve";
      t.text().set(WideToUtf8(std::wstring_view(text).substr(from, to - from)).c_str());
    }
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c != L'\t' && c != L'\v' && c != L'\f') continue;
    flush(i);
    // Skips the control character itself, whose place the element takes.
    from = i + 1;
    if (c == L'\t')
      r.append_child("w:tab");
    else if (c == L'\v')
      r.append_child("w:br");
    else
      r.append_child("w:br").append_attribute("w:type") = "page";
  }
  flush(text.size());
}

// Kept XML goes out untouched, with no bookmarks written and m_pos left where it was, so such a
// run takes up no positions in this walk.
void Writer::WriteRun(pugi::xml_node p, const Run& run) {
  if (!run.keptXml.empty()) {
    AppendXml(p, run.keptXml);
    return;
  }
  const long length = Length(run);
  if (run.picture) {
    // A picture run is not split: bookmarks due at its start go before it, and one falling later
    // waits for the next Emit.
    Emit(p, m_pos);
    pugi::xml_node r = p.append_child("w:r");
    WriteRunProperties(r, run.format);
    PictureDrawing(r, *run.picture);
    m_pos += length;
    return;
  }
  // Split the run where bookmarks start or end inside it.
  long done = 0;
  // A run "abcdef" at position 10 with a bookmark from 12 to 14 becomes "ab", start, "cd", end,
  // "ef", each piece with the full run format. An empty run writes nothing.
  while (done < length) {
    // Must come before stop is worked out: it uses up the events due here, so the next one lies
    // further on and every pass writes at least one character.
    Emit(p, m_pos + done);
    long stop = length;
    // The comparison is strict, so an event right at the run's end is left to the next run or to
    // the paragraph's closing Emit.
    if (m_next < m_events.size() && m_events[m_next].pos < m_pos + length) stop = m_events[m_next].pos - m_pos;
    pugi::xml_node r = p.append_child("w:r");
    WriteRunProperties(r, run.format);
    AppendText(r, run.text.substr(done, stop - done));
    done = stop;
  }
  m_pos += length;
}

void Writer::WriteParagraph(pugi::xml_node parent, const Paragraph& para, bool lastOfStory) {
  pugi::xml_node p = parent.append_child("w:p");
  WriteParagraphProperties(p, para.format, para.markFormat);
  // Comes after the properties, as w:pPr must stay first.
  Emit(p, m_pos);
  for (const Run& run : para.runs) WriteRun(p, run);
  // Here m_pos is the position of the paragraph mark, so bookmarks there still fall inside this
  // paragraph. The story's last paragraph takes all that remain, however far their positions, so
  // that no bookmark start is left without its end.
  Emit(p, lastOfStory ? LONG_MAX : m_pos);
  // The paragraph mark itself takes one position.
  m_pos += 1;
}

// Style 0 writes the value alone. For the others, w:sz counts eighths of a point, so 4 is a
// half-point line.
void WriteBorder(pugi::xml_node borders, const char* side, int lineStyle) {
  pugi::xml_node b = borders.append_child(side);
  b.append_attribute("w:val") = LineStyleToBorder(lineStyle).c_str();
  if (lineStyle != 0) {
    b.append_attribute("w:sz") = 4;
    b.append_attribute("w:space") = 0;
    b.append_attribute("w:color") = "auto";
  }
}

// Writes the table's properties, grid and rows, with modelled values laid over the kept XML at
// each level. The cells' content goes back through WriteBlocks, so nested tables work and m_pos
// runs on through the cells.
void Writer::WriteTable(pugi::xml_node parent, const Table& t) {
  pugi::xml_node tbl = parent.append_child("w:tbl");
  pugi::xml_node tblPr = tbl.append_child("w:tblPr");
  AppendXml(tblPr, t.keptXml);
  if (!t.styleId.empty()) PutOrdered(tblPr, "w:tblStyle", kTablePropertyOrder).append_attribute("w:val") = U8(t.styleId).c_str();
  if (!tblPr.child("w:tblW")) {
    pugi::xml_node w = PutOrdered(tblPr, "w:tblW", kTablePropertyOrder);
    w.append_attribute("w:w") = 0;
    w.append_attribute("w:type") = "auto";
  }
  const Table::KeptBorders& kept = t.keptBorders;
  // If neither line style has changed since reading, the file's own borders go back with the
  // details the two modelled values cannot hold. When the file had none, no element is written.
  // After a change, all six borders are built anew.
  if (kept.fromFile && kept.outside == t.outsideLineStyle && kept.inside == t.insideLineStyle) {
    if (!kept.xml.empty()) AppendXml(PutOrdered(tblPr, "w:tblBorders", kTablePropertyOrder), kept.xml);
  } else {
    pugi::xml_node borders = PutOrdered(tblPr, "w:tblBorders", kTablePropertyOrder);
    for (const char* side : {"w:top", "w:left", "w:bottom", "w:right"}) WriteBorder(borders, side, t.outsideLineStyle);
    for (const char* side : {"w:insideH", "w:insideV"}) WriteBorder(borders, side, t.insideLineStyle);
  }
  pugi::xml_node grid = tbl.append_child("w:tblGrid");
  for (float w : t.gridWidths) grid.append_child("w:gridCol").append_attribute("w:w") = PointsToTwips(w);
  for (const Row& row : t.rows) {
    pugi::xml_node tr = tbl.append_child("w:tr");
    AppendXml(tr, row.keptXml);
    // The grid column where the current cell begins. It grows by gridSpan and not by 1, so widths
    // are looked up in the right columns after a merged cell.
    int g = 0;
    for (const Cell& cell : row.cells) {
      pugi::xml_node tc = tr.append_child("w:tc");
      pugi::xml_node tcPr = tc.append_child("w:tcPr");
      AppendXml(tcPr, cell.keptXml);
      // A cell without a width takes the sum of the columns it spans: starting at column 1 with a
      // span of 2, it adds columns 1 and 2. The ColumnCount() bound ends the sum when a span runs
      // past the grid.
      float width = cell.width;
      if (width <= 0)
        for (int i = g; i < g + cell.gridSpan && i < t.ColumnCount(); ++i) width += t.gridWidths[i];
      pugi::xml_node tcW = PutOrdered(tcPr, "w:tcW", kCellPropertyOrder);
      tcW.append_attribute("w:w") = PointsToTwips(width);
      tcW.append_attribute("w:type") = "dxa";
      if (cell.gridSpan > 1) PutOrdered(tcPr, "w:gridSpan", kCellPropertyOrder).append_attribute("w:val") = cell.gridSpan;
      // The first cell of a vertical merge says "restart"; a w:vMerge without a value means the
      // cell continues the one above.
      if (cell.vMerge == VMerge::Restart)
        PutOrdered(tcPr, "w:vMerge", kCellPropertyOrder).append_attribute("w:val") = "restart";
      else if (cell.vMerge == VMerge::Continue)
        PutOrdered(tcPr, "w:vMerge", kCellPropertyOrder);
      pugi::xml_node shd = tcPr.child("w:shd");  // a file's, with its pattern
      if (!shd && !cell.shadingRgb.empty()) {
        shd = PutOrdered(tcPr, "w:shd", kCellPropertyOrder);
        shd.append_attribute("w:val") = "clear";
        shd.append_attribute("w:color") = "auto";
      }
      // Replaces the fill and leaves the rest of a file's shading as it was; a cell with no colour
      // in the model gets "auto", which clears the old fill.
      if (shd) {
        shd.remove_attribute("w:fill");
        shd.append_attribute("w:fill") = cell.shadingRgb.empty() ? "auto" : cell.shadingRgb.c_str();
      }
      if (cell.verticalAlignment == 1 || cell.verticalAlignment == 3)
        PutOrdered(tcPr, "w:vAlign", kCellPropertyOrder).append_attribute("w:val") = cell.verticalAlignment == 1 ? "center" : "bottom";
      // Passes false because the last paragraph of a cell is not the end of the story, and must
      // not write out the bookmarks that lie further on.
      WriteBlocks(tc, cell.content, false);
      g += cell.gridSpan;
    }
    // Comes on top of the marks of the cells' paragraphs: a row of two cells with one empty
    // paragraph each takes 1 + 1 + 1 = 3 positions.
    m_pos += 1;  // the row mark
  }
}

// Each field mark sits in a run of its own. A field needs "begin", "separate" and "end" in that
// order, with the instruction before "separate" and the shown result after it.
void FieldChar(pugi::xml_node p, const char* type) {
  p.append_child("w:r").append_child("w:fldChar").append_attribute("w:fldCharType") = type;
}

// Computes the entries afresh from the story, styles and page, then writes one paragraph for each.
// A single field spans them all: it begins in the first paragraph and ends in the last.
void Writer::WriteIndex(pugi::xml_node parent, const IndexField& field) {
  const std::vector<IndexEntry> entries =
      ComputeEntries(field, m_doc.Story(), m_doc.Styles(), m_doc.GetSection().page);
  const bool figures = field.isTableOfFigures();
  // The right-aligned tab stands at the full text width, so page numbers line up on the right
  // margin behind their dots.
  const long tabPos = PointsToTwips(m_doc.GetSection().page.TextWidth());
  auto paragraph = [&](const std::wstring& styleId) {
    pugi::xml_node p = parent.append_child("w:p");
    pugi::xml_node pPr = p.append_child("w:pPr");
    pPr.append_child("w:pStyle").append_attribute("w:val") = U8(styleId).c_str();
    pugi::xml_node tab = pPr.append_child("w:tabs").append_child("w:tab");
    tab.append_attribute("w:val") = "right";
    tab.append_attribute("w:leader") = "dot";
    tab.append_attribute("w:pos") = tabPos;
    return p;
  };
  // Called for the first paragraph alone, whichever branch writes it, so pending bookmarks and the
  // instruction appear once.
  auto begin = [&](pugi::xml_node p) {
    Emit(p, m_pos);
    FieldChar(p, "begin");
    pugi::xml_node instr = p.append_child("w:r").append_child("w:instrText");
    instr.append_attribute("xml:space") = "preserve";
    instr.text().set((" " + U8(field.instruction) + " ").c_str());
    FieldChar(p, "separate");
  };
  // An index with no entries still needs a whole field with some result, so one paragraph carries
  // a placeholder text between the marks.
  if (entries.empty()) {
    pugi::xml_node p = paragraph(m_doc.Styles().IdOf(figures ? L"Table of Figures" : L"TOC 1"));
    begin(p);
    AppendText(p.append_child("w:r"), figures ? L"未找到图形项目表。" : L"未找到目录项。");
    FieldChar(p, "end");
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const IndexEntry& e = entries[i];
    pugi::xml_node p = paragraph(m_doc.Styles().IdOf(figures ? L"Table of Figures" : L"TOC " + std::to_wstring(e.level)));
    if (i == 0) begin(p);
    AppendText(p.append_child("w:r"), e.text);
    // AppendText turns the \t into w:tab, which carries the page number to the right-hand tab
    // stop.
    if (field.pageNumbers()) AppendText(p.append_child("w:r"), L"\t" + std::to_wstring(e.page));
    if (i + 1 == entries.size()) FieldChar(p, "end");
  }
  // The whole index counts as one position, whether it has no entries or fifty.
  m_pos += 1;
}

// The story flag is true for the body and false for table cells; it lets the final paragraph write
// out the remaining bookmarks. A kept block is copied as it is and does not move m_pos.
void Writer::WriteBlocks(pugi::xml_node parent, const Blocks& blocks, bool story) {
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Block& block = blocks[i];
    if (auto p = std::get_if<Paragraph>(&block))
      WriteParagraph(parent, *p, story && i + 1 == blocks.size());
    else if (auto t = std::get_if<std::shared_ptr<Table>>(&block))
      WriteTable(parent, **t);
    else if (auto f = std::get_if<std::shared_ptr<IndexField>>(&block))
      WriteIndex(parent, **f);
    else
      AppendXml(parent, std::get<KeptBlock>(block).xml);
  }
}

// Lays the modelled page setup over the kept section XML. It needs the footer's id to be set
// already.
void Writer::WriteSection(pugi::xml_node body) {
  const Section& section = m_doc.GetSection();
  pugi::xml_node sectPr = body.append_child("w:sectPr");
  AppendXml(sectPr, section.keptXml);
  // The model's footer replaces the file's primary one.
  for (pugi::xml_node ref = sectPr.child("w:footerReference"); ref;) {
    // The next reference is fetched before the removal, since a removed node can no longer lead to
    // its sibling. A reference without a type counts as "default"; those for first and even pages
    // stay.
    pugi::xml_node next = ref.next_sibling("w:footerReference");
    const std::string type = ref.attribute("w:type").as_string("default");
    if (type == "default") sectPr.remove_child(ref);
    ref = next;
  }
  if (!m_footerId.empty()) {
    // Header and footer references must come before the other section properties, so it goes to
    // the front.
    pugi::xml_node ref = sectPr.prepend_child("w:footerReference");
    ref.append_attribute("w:type") = "default";
    ref.append_attribute("r:id") = m_footerId.c_str();
  }
  const PageSetup& page = section.page;
  pugi::xml_node pgSz = PutOrdered(sectPr, "w:pgSz", kSectionPropertyOrder);
  pgSz.append_attribute("w:w") = PointsToTwips(page.width);
  pgSz.append_attribute("w:h") = PointsToTwips(page.height);
  if (page.orientation == kLandscape) pgSz.append_attribute("w:orient") = "landscape";
  // A file's w:pgMar is reused, so its header, footer and gutter distances survive while the four
  // margins are overwritten.
  pugi::xml_node pgMar = sectPr.child("w:pgMar");
  if (!pgMar) pgMar = PutOrdered(sectPr, "w:pgMar", kSectionPropertyOrder);
  for (auto [name, value] : {std::pair<const char*, float>{"w:top", page.marginTop}, {"w:right", page.marginRight},
                             {"w:bottom", page.marginBottom}, {"w:left", page.marginLeft}}) {
    pugi::xml_attribute a = pgMar.attribute(name);
    (a ? a : pgMar.append_attribute(name)) = PointsToTwips(value);
  }
  // These values, in twips, fill in only what the file did not give.
  for (auto [name, value] : {std::pair<const char*, int>{"w:header", 851}, {"w:footer", 992}, {"w:gutter", 0}})
    if (!pgMar.attribute(name)) pgMar.append_attribute(name) = value;
  // This setting gives the first page a footer of its own, so the default footer with the page
  // number does not show there.
  if (!section.footer.numberFirstPage) PutOrdered(sectPr, "w:titlePg", kSectionPropertyOrder);
}

// Raw format adds no line breaks or indents. If the document has no declaration node, pugixml
// writes a default one.
std::string ToXml(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  return out.str();
}

// The returned node belongs to doc and is valid only as long as doc lives.
pugi::xml_node Declared(pugi::xml_document& doc, const char* root) {
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  decl.append_attribute("standalone") = "yes";
  return doc.append_child(root);
}

// Collects and sorts the bookmark events, then walks the story once, writing them as their
// positions are reached. The walk also fills the media and relationship lists.
std::string Writer::DocumentXml() {
  for (const std::wstring& name : m_doc.BookmarkNames(true)) {
    const AnchorPtr a = m_doc.Bookmark(name);
    // Each bookmark adds two events, so half the count is its number: the third one finds 4 events
    // and gets id 2.
    const int id = static_cast<int>(m_events.size() / 2);
    m_events.push_back({a->start, 1, id, U8(name)});
    m_events.push_back({a->end, a->end == a->start ? 2 : 0, id, ""});
  }
  // Say A covers 3 to 5, B is collapsed at 5 and C covers 5 to 8. At position 5 the order is then
  // A's end, the starts of B and C, and B's end.
  std::stable_sort(m_events.begin(), m_events.end(), [](const BookmarkEvent& x, const BookmarkEvent& y) {
    return x.pos != y.pos ? x.pos < y.pos : x.order < y.order;
  });

  pugi::xml_document doc;
  pugi::xml_node root = Declared(doc, "w:document");
  // The file's root attributes go first, so namespace prefixes used in kept XML stay declared.
  // Ours are added only where missing, since a repeated attribute would make the XML malformed.
  for (const auto& [name, value] : m_doc.keptRootAttributes) root.append_attribute(name.c_str()) = value.c_str();
  for (auto [name, ns] : {std::pair<const char*, const char*>{"xmlns:w", kNsW}, {"xmlns:r", kNsR}, {"xmlns:wp", kNsWp},
                          {"xmlns:a", kNsA}, {"xmlns:pic", kNsPic}})
    if (!root.attribute(name)) root.append_attribute(name) = ns;
  pugi::xml_node body = root.append_child("w:body");
  WriteBlocks(body, m_doc.Story(), true);
  // Must follow the blocks, as the body's w:sectPr has to be its last child.
  WriteSection(body);
  return ToXml(doc);
}

const char* StyleTypeName(StyleType type) {
  switch (type) {
    case StyleType::Character: return "character";
    case StyleType::Table: return "table";
    case StyleType::Numbering: return "numbering";
    default: return "paragraph";
  }
}

// The name Word stores for a built-in style: lower case for the ones Word
// itself writes so ("heading 1", "caption", "toc 1").
std::string StoredName(const Style& s) {
  std::string name = U8(s.name);
  // A user's own style keeps its spelling, even if its name starts with "Heading".
  if (!s.builtIn) return name;
  static const char* const lower[] = {"Heading", "Caption", "TOC", "Table of Figures", "Header", "Footer", "Page Number"};
  for (const char* stem : lower)
    if (name.compare(0, std::strlen(stem), stem) == 0) {
      // Lowers the whole name, not just the stem. The parameter is unsigned because std::tolower
      // is undefined for negative values, which the bytes of UTF-8 text can be as plain char.
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      break;
    }
  return name;
}

// A bare fragment without a namespace declaration: it relies on xmlns:w standing on the w:styles
// root it is added to. It is used when the style sheet has no kept head. The size of 21
// half-points is 10.5 points.
const char kDocDefaults[] =
    "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:eastAsia=\"宋体\" "
    "w:hAnsi=\"Times New Roman\" w:cs=\"Times New Roman\"/><w:kern w:val=\"2\"/><w:sz w:val=\"21\"/>"
    "<w:szCs w:val=\"24\"/><w:lang w:val=\"en-US\" w:eastAsia=\"zh-CN\" w:bidi=\"ar-SA\"/></w:rPr></w:rPrDefault>"
    "<w:pPrDefault/></w:docDefaults>";

std::string Writer::StylesXml() const {
  pugi::xml_document doc;
  pugi::xml_node root = Declared(doc, "w:styles");
  root.append_attribute("xmlns:w") = kNsW;
  root.append_attribute("xmlns:r") = kNsR;
  const StyleSheet& sheet = m_doc.Styles();
  AppendXml(root, sheet.keptHeadXml.empty() ? kDocDefaults : sheet.keptHeadXml);
  for (const Style& s : sheet.Styles()) {
    // A style with kept XML is written back whole, and its modelled fields are not consulted here.
    if (!s.keptXml.empty()) {
      AppendXml(root, s.keptXml);
      continue;
    }
    pugi::xml_node style = root.append_child("w:style");
    style.append_attribute("w:type") = StyleTypeName(s.type);
    if (s.id == L"Normal" || s.id == L"DefaultParagraphFont" || s.id == L"TableNormal")
      style.append_attribute("w:default") = 1;
    style.append_attribute("w:styleId") = U8(s.id).c_str();
    style.append_child("w:name").append_attribute("w:val") = StoredName(s).c_str();
    if (!s.nameLocal.empty() && s.nameLocal != s.name)
      style.append_child("w:aliases").append_attribute("w:val") = U8(s.nameLocal).c_str();
    if (!s.basedOn.empty()) style.append_child("w:basedOn").append_attribute("w:val") = U8(s.basedOn).c_str();
    if (!s.next.empty()) style.append_child("w:next").append_attribute("w:val") = U8(s.next).c_str();
    if (s.builtIn && s.type == StyleType::Paragraph) style.append_child("w:qFormat");
    // Level 0 is the top outline level, so the test includes it; a negative value means the style
    // has none.
    if (s.outlineLevel >= 0) {
      pugi::xml_node pPr = style.append_child("w:pPr");
      pPr.append_child("w:keepNext");
      pPr.append_child("w:outlineLvl").append_attribute("w:val") = s.outlineLevel;
    }
    if (s.type == StyleType::Table) {
      pugi::xml_node tblPr = style.append_child("w:tblPr");
      pugi::xml_node mar = tblPr.append_child("w:tblCellMar");
      for (const char* side : {"w:left", "w:right"}) {
        pugi::xml_node m = mar.append_child(side);
        // 108 twips, or 5.4 points, of space on the left and right of each cell.
        m.append_attribute("w:w") = 108;
        m.append_attribute("w:type") = "dxa";
      }
    }
    WriteRunProperties(style, s.font);
  }
  return ToXml(doc);
}

// Starts from the kept footer when it can be parsed, else from an empty one, and adds the page
// number paragraph after whatever is there.
std::string Writer::FooterXml() const {
  const Footer& footer = m_doc.GetSection().footer;
  pugi::xml_document doc;
  // parse_ws_pcdata_single keeps text made up of spaces alone when it is an element's only
  // content; the default parse would drop it and join words in the footer.
  if (!footer.keptXml.empty()) doc.load_buffer(footer.keptXml.data(), footer.keptXml.size(),
                                               pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single);
  pugi::xml_node root = doc.child("w:ftr");
  if (!root) {
    // Clears whatever was loaded, so the new root does not stand beside another one.
    doc.reset();
    root = Declared(doc, "w:ftr");
    root.append_attribute("xmlns:w") = kNsW;
    root.append_attribute("xmlns:r") = kNsR;
  }
  if (footer.pageNumbers) {
    pugi::xml_node p = root.append_child("w:p");
    pugi::xml_node pPr = p.append_child("w:pPr");
    pPr.append_child("w:pStyle").append_attribute("w:val") = U8(m_doc.Styles().IdOf(L"Footer")).c_str();
    // Any value other than 0 and 1 is written as right.
    const char* jc = footer.pageNumberAlignment == 0 ? "left" : footer.pageNumberAlignment == 1 ? "center" : "right";
    pPr.append_child("w:jc").append_attribute("w:val") = jc;
    FieldChar(p, "begin");
    pugi::xml_node instr = p.append_child("w:r").append_child("w:instrText");
    instr.append_attribute("xml:space") = "preserve";
    instr.text().set(" PAGE ");
    FieldChar(p, "separate");
    p.append_child("w:r").append_child("w:t").text().set("1");
    FieldChar(p, "end");
  }
  return ToXml(doc);
}

// The content types: the kept file's, less the parts gone, with ours.
std::string ContentTypes(const ZipPackage& package, bool asTemplate) {
  pugi::xml_document kept;
  // In a new package this entry is still an empty string, so the parse yields no Types element and
  // the loops below find nothing to copy.
  if (const std::string* old = package.Find(kContentTypes)) kept.load_buffer(old->data(), old->size());
  pugi::xml_document doc;
  pugi::xml_node root = Declared(doc, "Types");
  root.append_attribute("xmlns") = kNsContentTypes;
  std::set<std::string> defaults;
  auto addDefault = [&](const std::string& ext, const std::string& type) {
    // The first type given for an extension wins. The kept file's come first, so its choice stands
    // and ours fill the gaps.
    if (!defaults.insert(ext).second) return;
    pugi::xml_node d = root.append_child("Default");
    d.append_attribute("Extension") = ext.c_str();
    d.append_attribute("ContentType") = type.c_str();
  };
  for (pugi::xml_node d : kept.child("Types").children("Default"))
    addDefault(d.attribute("Extension").as_string(), d.attribute("ContentType").as_string());
  addDefault("rels", "application/vnd.openxmlformats-package.relationships+xml");
  addDefault("xml", "application/xml");
  for (ImageType t : {ImageType::Png, ImageType::Jpeg, ImageType::Gif, ImageType::Bmp})
    addDefault(ImageExtension(t), ImageContentType(t));
  // A map leaves one entry for each part name, and the assignments below replace the kept ones.
  // That is how a document saved as a template changes the type of its main part.
  std::map<std::string, std::string> overrides;
  for (pugi::xml_node o : kept.child("Types").children("Override"))
    overrides[o.attribute("PartName").as_string()] = o.attribute("ContentType").as_string();
  const std::string wml = kTypeWml;
  overrides["/word/document.xml"] = wml + (asTemplate ? "template.main+xml" : "document.main+xml");
  overrides["/word/styles.xml"] = wml + "styles+xml";
  overrides["/word/settings.xml"] = wml + "settings+xml";
  for (const auto& [part, bytes] : package.Parts())
    if (part.compare(0, 11, "word/footer") == 0 && part.find('/', 5) == std::string::npos)
      overrides["/" + part] = wml + "footer+xml";
  for (const auto& [name, type] : overrides) {
    // Override names start with a slash and package names do not, so the first character is
    // dropped for the lookup.
    if (!package.Find(name.substr(1))) continue;
    pugi::xml_node o = root.append_child("Override");
    o.append_attribute("PartName") = name.c_str();
    o.append_attribute("ContentType") = type.c_str();
  }
  return ToXml(doc);
}

// Appends to the kept relationships, whose ids must survive because kept XML refers to them by
// r:id. With null or unreadable input it starts a new list.
std::string Relationships(const std::string* kept, const std::vector<Relationship>& added) {
  pugi::xml_document doc;
  if (kept) doc.load_buffer(kept->data(), kept->size());
  pugi::xml_node root = doc.child("Relationships");
  if (!root) {
    doc.reset();
    root = Declared(doc, "Relationships");
    root.append_attribute("xmlns") = kNsPackageRels;
  }
  for (const Relationship& r : added) {
    pugi::xml_node rel = root.append_child("Relationship");
    rel.append_attribute("Id") = r.id.c_str();
    rel.append_attribute("Type") = r.type.c_str();
    rel.append_attribute("Target") = r.target.c_str();
  }
  return ToXml(doc);
}

// Written only when the package has no settings part; a kept one is left as it is.
const char kSettings[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"420\"/>"
    "<w:characterSpacingControl w:val=\"compressPunctuation\"/>"
    "<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" "
    "w:val=\"15\"/></w:compat></w:settings>";

// Used for a package without root relationships. This is the link through which a reader finds
// word/document.xml.
const char kPackageRelsXml[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument\" Target=\"word/document.xml\"/></Relationships>";

}  // namespace

// Ignores case, so "Report.DOTX" counts as a template. The length test comes before the
// subtraction, which would wrap around for a path shorter than the ending.
bool IsTemplateName(const std::string& path) {
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  auto ends = [&](const char* s) {
    const size_t n = std::strlen(s);
    return lower.size() >= n && lower.compare(lower.size() - n, n, s) == 0;
  };
  return ends(".dot") || ends(".dotx");
}

// Returns the code from Save, 0 for success. The order of steps matters: the footer's name before
// the walk, the walk before its relationships and media are read, and the content types after all
// other parts.
int WriteDocx(const Document& document, const std::string& path, bool asTemplate, std::wstring* error) {
  ZipPackage package;
  // Works on a copy, so the package held by the document is not changed, even if saving fails.
  if (const ZipPackage* kept = document.KeptPackage()) package = *kept;
  // Some readers sniff the first part: the content types go first in a new package.
  if (!package.Find(kContentTypes)) package.Set(kContentTypes, std::string());
  Writer writer(document);
  writer.ReserveNames(&package);
  const Footer& footer = document.GetSection().footer;
  std::string footerPart;
  if (footer.pageNumbers || !footer.keptXml.empty()) {
    // Takes a name not yet in the package, so a kept footer for first or even pages is not
    // overwritten.
    footerPart = writer.UniquePart("word/footer", "xml");
    writer.SetFooterPart(footerPart.substr(5));
  }
  // Has to come before NewRelationships and Media are read, as both are still without pictures
  // until the walk is done.
  std::string main = writer.DocumentXml();
  if (!package.Find(kPackageRels)) package.Set(kPackageRels, kPackageRelsXml);
  package.Set(kMainPart, std::move(main));
  package.Set(kStylesPart, writer.StylesXml());
  // A copy, so the styles and settings entries are added here without touching the writer's own
  // list.
  std::vector<Relationship> rels = writer.NewRelationships();
  rels.push_back({"rIdZqStyles", std::string(kRelBase) + "styles", "styles.xml"});
  if (!package.Find(kSettingsPart)) {
    package.Set(kSettingsPart, kSettings);
    rels.push_back({"rIdZqSettings", std::string(kRelBase) + "settings", "settings.xml"});
  }
  if (!footerPart.empty()) package.Set(footerPart, writer.FooterXml());
  for (const auto& [part, bytes] : writer.Media()) package.Set(part, bytes);
  package.Set(kMainRels, Relationships(package.Find(kMainRels), rels));
  package.Set(kContentTypes, ContentTypes(package, asTemplate));
  std::string message;
  const int rc = package.Save(path, &message);
  // The error text is set on failure alone, and the caller may pass null to do without it.
  if (rc != 0 && error) *error = L"The document cannot be saved as " + Utf8ToWide(path) + L": " + Utf8ToWide(message);
  return rc;
}

}  // namespace zeqx::word
