// The style sheet of a document: paragraph, character and table styles with
// their English names and the Simplified Chinese names that a Chinese Word
// shows (Style.NameLocal), so that hosts written for Chinese Word find
// "标题 1" and "正文".
//
// In the file a built-in style keeps Word's own stored name (w:name
// "heading 1", "Normal", "caption", "toc 1", ...) and carries its local name
// as an alias (w:aliases "标题 1"); reading takes the local name from the
// built-in table when w:name is a built-in one (whatever the file's
// aliases), else from the first alias, else the name itself.
#pragma once

#include <string>
#include <vector>

#include "servers/word/Format.h"

namespace zeqx::word {

enum class StyleType { Paragraph, Character, Table, Numbering };

struct Style {
  std::wstring id;         // w:styleId, the key paragraphs and runs refer by
  std::wstring name;       // English: "Heading 1", "Normal", "Caption", or a custom name
  std::wstring nameLocal;  // what NameLocal answers: "标题 1", "正文", "题注"
  StyleType type = StyleType::Paragraph;
  std::wstring basedOn;    // a style id, or empty
  std::wstring next;       // the style of a paragraph begun at this one's end; empty: itself
  int outlineLevel = -1;   // 0..8 for Heading 1..9 (what a TOC \o collects), -1 none
  bool builtIn = false;
  // The style's own character formatting (a built-in heading's size and
  // bold), written for the styles this model makes and read for
  // pagination.
  RunFormat font;
  // The whole w:style element of a style read from a file, written back
  // unchanged; empty for a style this model made (written from the fields).
  std::string keptXml;
};

class StyleSheet {
 public:
  // Word's built-in set: Normal, Heading 1..9, Title, Caption, TOC 1..9,
  // Table of Figures, Header, Footer, Default Paragraph Font, Page Number,
  // Normal Table, Table Grid.
  static StyleSheet BuiltIn();

  const std::vector<Style>& Styles() const { return m_styles; }
  // By id, exact. NULL when absent.
  const Style* FindById(const std::wstring& id) const;
  // By English or local name as Selection.Style and Styles.Item accept
  // them: exact first, then the English name without regard to case
  // ("heading 1" is "Heading 1"). NULL when none.
  const Style* FindByName(const std::wstring& name) const;
  // The id of the style of that name (FindByName), else the built-in
  // style's own id, else the name: files name their styles' ids freely
  // (Chinese Word calls Heading 1 "1" and Normal "a").
  std::wstring IdOf(const std::wstring& name) const;
  // Adds a style, or replaces the one with its id in place.
  void Put(Style style);
  // Adds the built-in style of that id when the sheet lacks it (a document
  // read from a file that has no Caption style yet); false for an id that
  // is not a built-in one.
  bool EnsureBuiltIn(const std::wstring& id);

  // What the file keeps outside the styles (w:docDefaults, w:latentStyles),
  // as XML text; written back before the styles.
  std::string keptHeadXml;

  // The local name of a built-in English name (case-blind), "" when the
  // name is not a built-in one.
  static std::wstring BuiltInLocalName(const std::wstring& englishName);

 private:
  std::vector<Style> m_styles;
};

}  // namespace zeqx::word
