// Overlaying, comparing and interning the model's partial styles.
#include "servers/excel/Style.h"

#include <cstring>

namespace zeqx::excel {

// Copies one field and marks it set here, whether or not o has it set, so a caller that cares must
// ask Has first, as Over does. Count returns before Mark because it is no real field.
void Style::Take(const Style& o, Field f) {
  switch (f) {
    case Field::FontName: fontName = o.fontName; break;
    case Field::FontSize: fontSize = o.fontSize; break;
    case Field::FontColor: fontColor = o.fontColor; break;
    case Field::Bold: bold = o.bold; break;
    case Field::FillColor: fillColor = o.fillColor; break;
    case Field::Pattern: pattern = o.pattern; break;
    case Field::PatternColor: patternColor = o.patternColor; break;
    case Field::BorderLeft:
    case Field::BorderTop:
    case Field::BorderBottom:
    case Field::BorderRight: {
      // A border's index is its distance from BorderLeft, so the four border enumerators must stay
      // consecutive and in the order of the borders array.
      const int i = static_cast<int>(f) - static_cast<int>(Field::BorderLeft);
      borders[i] = o.borders[i];
      break;
    }
    case Field::HAlign: hAlign = o.hAlign; break;
    case Field::VAlign: vAlign = o.vAlign; break;
    case Field::Wrap: wrap = o.wrap; break;
    case Field::Orientation: orientation = o.orientation; break;
    case Field::NumberFormat: numberFormat = o.numberFormat; break;
    case Field::Count: return;
  }
  Mark(f);
}

// Fields set in this style win and the rest come from base. The result has the set fields of both,
// so layers can be chained.
Style Style::Over(const Style& base) const {
  if (set == 0) return base;
  Style out = base;
  for (int f = 0; f < static_cast<int>(Field::Count); ++f)
    if (Has(static_cast<Field>(f))) out.Take(*this, static_cast<Field>(f));
  return out;
}

// Compares values only and ignores which fields are set: a default left alone equals the same
// value set on purpose.
bool Style::SameField(const Style& o, Field f) const {
  switch (f) {
    case Field::FontName: return fontName == o.fontName;
    case Field::FontSize: return fontSize == o.fontSize;
    case Field::FontColor: return fontColor == o.fontColor;
    case Field::Bold: return bold == o.bold;
    case Field::FillColor: return fillColor == o.fillColor;
    case Field::Pattern: return pattern == o.pattern;
    case Field::PatternColor: return patternColor == o.patternColor;
    case Field::BorderLeft:
    case Field::BorderTop:
    case Field::BorderBottom:
    case Field::BorderRight: {
      const int i = static_cast<int>(f) - static_cast<int>(Field::BorderLeft);
      return borders[i] == o.borders[i];
    }
    case Field::HAlign: return hAlign == o.hAlign;
    case Field::VAlign: return vAlign == o.vAlign;
    case Field::Wrap: return wrap == o.wrap;
    case Field::Orientation: return orientation == o.orientation;
    case Field::NumberFormat: return numberFormat == o.numberFormat;
    case Field::Count: break;
  }
  return true;
}

// Looser than sharing an id, since Intern's key also holds the set mask: two styles can have the
// same format and different ids.
bool Style::SameFormat(const Style& o) const {
  for (int f = 0; f < static_cast<int>(Field::Count); ++f)
    if (!SameField(o, static_cast<Field>(f))) return false;
  return true;
}

// The fields' bytes one after the other: interning runs on every format
// put, so the key is built with two appends and no formatting.
void Style::KeyInto(std::string& key) const {
  struct Numbers {
    double fontSize;
    uint32_t set, fontColor, fillColor, patternColor;
    int32_t pattern, hAlign, vAlign, orientation;
    int32_t lines[4];
    uint32_t lineColors[4];
    uint32_t fontNameSize;
    bool bold, wrap;
  } numbers;
  std::memset(&numbers, 0, sizeof numbers);  // padding too, so equal styles give equal bytes
  numbers.fontSize = fontSize;
  // The mask belongs in the key: a style that sets bold to false must override a bold row, so it
  // can't share an id with one that leaves bold unset.
  numbers.set = set, numbers.fontColor = fontColor, numbers.fillColor = fillColor;
  numbers.patternColor = patternColor, numbers.pattern = pattern, numbers.hAlign = hAlign;
  numbers.vAlign = vAlign, numbers.orientation = orientation;
  for (int i = 0; i < 4; ++i) numbers.lines[i] = borders[i].lineStyle, numbers.lineColors[i] = borders[i].color;
  // The length marks where the font name ends. Without it, "Arial" with format "0" and "Arial0"
  // with an empty format would append the same bytes.
  numbers.fontNameSize = static_cast<uint32_t>(fontName.size());
  numbers.bold = bold, numbers.wrap = wrap;
  key.assign(reinterpret_cast<const char*>(&numbers), sizeof numbers);
  key += fontName;
  key += numberFormat;
}

// Interned first, the default style gets id 0.
StyleTable::StyleTable() { Intern(Style()); }

// An id is the style's index in m_styles, so entries must never be reordered or removed. m_key is
// a shared scratch buffer, overwritten by each call.
uint32_t StyleTable::Intern(const Style& style) {
  style.KeyInto(m_key);
  auto it = m_ids.find(m_key);
  if (it != m_ids.end()) return it->second;
  const auto id = static_cast<uint32_t>(m_styles.size());
  m_styles.push_back(style);
  m_ids.emplace(m_key, id);
  return id;
}

uint32_t StyleTable::With(uint32_t id, Field f, const Style& value) {
  // Remembers the last change per style and field. The field takes the low 8 bits, so id 3 with
  // field 2 gives 3 * 256 + 2 = 770, and field numbers must stay below 256.
  const auto [it, fresh] = m_changes.try_emplace(uint64_t(id) << 8 | static_cast<uint64_t>(f));
  Change& change = it->second;
  // A fresh entry's value is still a default that could match by chance, before any target id has
  // been stored.
  if (!fresh && change.value.SameField(value, f)) return change.to;
  // Works on a copy, because changing the stored style would alter every user of this id and leave
  // its key in m_ids wrong.
  Style style = m_styles[id];
  style.Take(value, f);
  change.to = Intern(style);
  change.value.Take(value, f);
  return change.to;
}

size_t StyleTable::LevelsHash::operator()(const std::array<uint32_t, 4>& ids) const noexcept {
  uint64_t h = 1469598103934665603ull;
  // Multiplying after each xor makes position count, so swapped cell and row ids tend to hash
  // apart.
  for (uint32_t id : ids) h = (h ^ id) * 1099511628211ull;
  return static_cast<size_t>(h);
}

// Results are cached by the four ids and stay right only while interned styles never change. If
// the column sets bold and the row sets it to false, a cell that leaves it unset is not bold.
const Style& StyleTable::Resolve(uint32_t cell, uint32_t row, uint32_t column, uint32_t sheet) {
  const std::array<uint32_t, 4> ids{cell, row, column, sheet};
  auto it = m_resolved.find(ids);
  if (it != m_resolved.end()) return it->second;
  // Sheet under column under row under cell; fields nobody sets keep the defaults.
  Style out = m_styles[cell].Over(m_styles[row].Over(m_styles[column].Over(m_styles[sheet])));
  return m_resolved.emplace(ids, std::move(out)).first->second;
}

}  // namespace zeqx::excel
