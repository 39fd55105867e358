// A cell format as the workbook model keeps it: a partial style whose set
// fields override those of the levels under it (cell over row over column
// over sheet), and the table that gives each distinct style one small id.
//
// Values are Excel's own: colours 0x00BBGGRR, alignments, line styles and
// patterns as Excel's constants, orientation -4166 (vertical) or -90..90.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/interfaces/Excel.h"

namespace zeqx::excel {

// Colour conversions: Excel's 0x00BBGGRR and the 0xRRGGBB of files.
constexpr uint32_t BgrToRgb(uint32_t bgr) {
  return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}
constexpr uint32_t RgbToBgr(uint32_t rgb) { return BgrToRgb(rgb); }

// The four sides a cell's border has; a range's edges 7-12 map onto them.
enum class Side : uint8_t { Left, Top, Bottom, Right };

struct Border {
  int lineStyle = Excel::xlLineStyleNone;
  uint32_t color = 0;
  bool operator==(const Border& o) const { return lineStyle == o.lineStyle && color == o.color; }
};

// Each field that a level may set.
enum class Field : uint8_t {
  FontName, FontSize, FontColor, Bold,
  FillColor, Pattern, PatternColor,
  BorderLeft, BorderTop, BorderBottom, BorderRight,
  HAlign, VAlign, Wrap, Orientation, NumberFormat,
  Count
};

constexpr Field BorderField(Side side) { return static_cast<Field>(static_cast<int>(Field::BorderLeft) + static_cast<int>(side)); }

struct Style {
  uint32_t set = 0;  // bit (1 << Field) for each field this level sets
  std::string fontName = "Calibri";
  double fontSize = 11;
  uint32_t fontColor = 0;
  bool bold = false;
  uint32_t fillColor = 0xFFFFFF;
  int pattern = Excel::xlNone;
  uint32_t patternColor = 0;
  Border borders[4];  // by Side
  int hAlign = Excel::xlHAlignGeneral;
  int vAlign = Excel::xlVAlignBottom;
  bool wrap = false;
  int orientation = Excel::xlHorizontal;
  std::string numberFormat = "General";

  bool Has(Field f) const { return (set >> static_cast<int>(f)) & 1u; }
  void Mark(Field f) { set |= 1u << static_cast<int>(f); }
  const Border& border(Side s) const { return borders[static_cast<int>(s)]; }
  Border& border(Side s) { return borders[static_cast<int>(s)]; }
  // Copies field f from other and marks it set.
  void Take(const Style& other, Field f);
  // This level over base: base's fields where this one sets none.
  Style Over(const Style& base) const;
  // Whether field f holds the same value in both (set bits ignored).
  bool SameField(const Style& other, Field f) const;
  // Whether every field holds the same value (set bits ignored).
  bool SameFormat(const Style& other) const;
  // Fills key with a text that is equal for equal styles, set bits included.
  void KeyInto(std::string& key) const;
};

// Distinct styles by id; id 0 is the style that sets nothing. Ids stay
// valid for the table's life, so cells, rows and columns keep just an id.
class StyleTable {
 public:
  StyleTable();
  uint32_t Intern(const Style& style);
  const Style& operator[](uint32_t id) const { return m_styles[id]; }
  // The id of style id with field f taken from value.
  uint32_t With(uint32_t id, Field f, const Style& value);
  // The style of the four levels resolved by Excel's rule, cached by ids.
  const Style& Resolve(uint32_t cell, uint32_t row, uint32_t column, uint32_t sheet);

 private:
  std::vector<Style> m_styles;
  std::unordered_map<std::string, uint32_t> m_ids;
  std::string m_key;  // reused, so that finding a known style allocates nothing
  // The last change of each (id, field): a report puts the same few
  // formats over and over, and a remembered change needs no interning.
  struct Change {
    Style value;  // only the changed field counts
    uint32_t to = 0;
  };
  std::unordered_map<uint64_t, Change> m_changes;  // key: id << 8 | field
  struct LevelsHash {
    size_t operator()(const std::array<uint32_t, 4>& ids) const noexcept;
  };
  std::unordered_map<std::array<uint32_t, 4>, Style, LevelsHash> m_resolved;
};

}  // namespace zeqx::excel
