// Overlaying, comparing and interning the model's partial styles.
#include "servers/excel/Style.h"


namespace zeqx::excel {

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

Style Style::Over(const Style& base) const {
  if (set == 0) return base;
  Style out = base;
  for (int f = 0; f < static_cast<int>(Field::Count); ++f)
    if (Has(static_cast<Field>(f))) out.Take(*this, static_cast<Field>(f));
  return out;
}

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

bool Style::SameFormat(const Style& o) const {
  for (int f = 0; f < static_cast<int>(Field::Count); ++f)
    if (!SameField(o, static_cast<Field>(f))) return false;
  return true;
}

// The fields' bytes one after the other: interning runs on every format
// put, so the key is built without any formatting.
void Style::KeyInto(std::string& key) const {
  key.clear();
  auto put = [&](const auto& value) { key.append(reinterpret_cast<const char*>(&value), sizeof value); };
  put(set), put(fontSize), put(fontColor), put(bold), put(fillColor), put(pattern), put(patternColor);
  for (const Border& b : borders) put(b.lineStyle), put(b.color);
  put(hAlign), put(vAlign), put(wrap), put(orientation);
  put(fontName.size());
  key += fontName;
  key += numberFormat;
}

StyleTable::StyleTable() { Intern(Style()); }

uint32_t StyleTable::Intern(const Style& style) {
  style.KeyInto(m_key);
  auto it = m_ids.find(m_key);
  if (it != m_ids.end()) return it->second;
  const auto id = static_cast<uint32_t>(m_styles.size());
  m_styles.push_back(style);
  m_ids.emplace(m_key, id);
  return id;
}

size_t StyleTable::LevelsHash::operator()(const std::array<uint32_t, 4>& ids) const noexcept {
  uint64_t h = 1469598103934665603ull;
  for (uint32_t id : ids) h = (h ^ id) * 1099511628211ull;
  return static_cast<size_t>(h);
}

const Style& StyleTable::Resolve(uint32_t cell, uint32_t row, uint32_t column, uint32_t sheet) {
  const std::array<uint32_t, 4> ids{cell, row, column, sheet};
  auto it = m_resolved.find(ids);
  if (it != m_resolved.end()) return it->second;
  // Sheet under column under row under cell; fields nobody sets keep the defaults.
  Style out = m_styles[cell].Over(m_styles[row].Over(m_styles[column].Over(m_styles[sheet])));
  return m_resolved.emplace(ids, std::move(out)).first->second;
}

}  // namespace zeqx::excel
