// Excel's constants beside the names SpreadsheetML gives them. Each table
// is in the order of SpreadsheetML's (and libxlsxwriter's) enumeration, so
// an index is also libxlsxwriter's value: the writer, the reader and the
// HTML writer share one mapping.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/interfaces/Excel.h"

namespace zeqx::excel {

struct NamedConstant {
  int excel;
  const char* name;
};

// Fill patterns (patternFill/@patternType).
inline constexpr NamedConstant kPatterns[] = {
    {Excel::xlNone, "none"},          {Excel::xlSolid, "solid"},          {Excel::xlGray50, "mediumGray"},
    {Excel::xlGray75, "darkGray"},    {Excel::xlGray25, "lightGray"},     {Excel::xlHorizontal, "darkHorizontal"},
    {Excel::xlVertical, "darkVertical"}, {Excel::xlDown, "darkDown"}, {Excel::xlUp, "darkUp"},
    {Excel::xlChecker, "darkGrid"},   {Excel::xlSemiGray75, "darkTrellis"}, {Excel::xlLightHorizontal, "lightHorizontal"},
    {Excel::xlLightVertical, "lightVertical"}, {Excel::xlLightDown, "lightDown"}, {Excel::xlLightUp, "lightUp"},
    {Excel::xlGrid, "lightGrid"},     {Excel::xlCrissCross, "lightTrellis"}, {Excel::xlGray16, "gray125"},
    {Excel::xlGray8, "gray0625"},
};

// Border line styles (border/*/@style); Excel's weights beyond thin read
// back as a continuous line.
inline constexpr NamedConstant kLineStyles[] = {
    {Excel::xlLineStyleNone, "none"}, {Excel::xlContinuous, "thin"},  {Excel::xlContinuous, "medium"},
    {Excel::xlDash, "dashed"},        {Excel::xlDot, "dotted"},        {Excel::xlContinuous, "thick"},
    {Excel::xlDouble, "double"},      {Excel::xlContinuous, "hair"},   {Excel::xlDash, "mediumDashed"},
    {Excel::xlDashDot, "dashDot"},    {Excel::xlDashDot, "mediumDashDot"}, {Excel::xlDashDotDot, "dashDotDot"},
    {Excel::xlDashDotDot, "mediumDashDotDot"}, {Excel::xlSlantDashDot, "slantDashDot"},
};

// Horizontal alignment (alignment/@horizontal), then vertical
// (alignment/@vertical), as libxlsxwriter numbers them one after the other.
inline constexpr NamedConstant kHAligns[] = {
    {Excel::xlHAlignGeneral, "general"}, {Excel::xlHAlignLeft, "left"},   {Excel::xlHAlignCenter, "center"},
    {Excel::xlHAlignRight, "right"},     {Excel::xlHAlignFill, "fill"},   {Excel::xlHAlignJustify, "justify"},
    {Excel::xlHAlignCenterAcrossSelection, "centerContinuous"}, {Excel::xlHAlignDistributed, "distributed"},
};
inline constexpr NamedConstant kVAligns[] = {
    {Excel::xlVAlignTop, "top"},         {Excel::xlVAlignBottom, "bottom"}, {Excel::xlVAlignCenter, "center"},
    {Excel::xlVAlignJustify, "justify"}, {Excel::xlVAlignDistributed, "distributed"},
};

// The index of Excel's constant in table (the first that has it), or -1.
template <size_t N>
constexpr int IndexOfConstant(const NamedConstant (&table)[N], int excel) {
  for (size_t i = 0; i < N; ++i)
    if (table[i].excel == excel) return static_cast<int>(i);
  return -1;
}
// The index of a name in table, or -1.
template <size_t N>
int IndexOfName(const NamedConstant (&table)[N], std::string_view name) {
  for (size_t i = 0; i < N; ++i)
    if (name == table[i].name) return static_cast<int>(i);
  return -1;
}

// Excel's orientation of SpreadsheetML's textRotation (0-90 up, 91-180
// down, 255 stacked).
inline int OrientationOfRotation(int rotation) {
  if (rotation == 255) return Excel::xlVertical;
  if (rotation > 90 && rotation <= 180) return 90 - rotation;
  return rotation;
}

}  // namespace zeqx::excel
