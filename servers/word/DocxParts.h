// What the docx reader and writer share: the package's part names,
// relationship and content types, namespaces, the schema order of property
// elements, and unit conversions. Private to the engine.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace zeqx::word::docx {

inline constexpr const char* kMainPart = "word/document.xml";
inline constexpr const char* kMainRels = "word/_rels/document.xml.rels";
inline constexpr const char* kStylesPart = "word/styles.xml";
inline constexpr const char* kSettingsPart = "word/settings.xml";
inline constexpr const char* kContentTypes = "[Content_Types].xml";
inline constexpr const char* kPackageRels = "_rels/.rels";

inline constexpr const char* kRelBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
inline constexpr const char* kNsW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* kNsR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kNsWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr const char* kNsA = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* kNsPic = "http://schemas.openxmlformats.org/drawingml/2006/picture";
inline constexpr const char* kNsPackageRels = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char* kNsContentTypes = "http://schemas.openxmlformats.org/package/2006/content-types";

inline constexpr const char* kTypeWml = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

// Schema order of the children of property elements: the writer puts a
// modelled property among kept ones where the schema wants it (Word
// refuses a file whose properties are out of order).
extern const char* const kParagraphPropertyOrder[];
extern const char* const kRunPropertyOrder[];
extern const char* const kCellPropertyOrder[];
extern const char* const kTablePropertyOrder[];
extern const char* const kSectionPropertyOrder[];

// Adds an element named name to parent at its place in order (a
// NULL-terminated list); an existing one of that name is replaced.
pugi::xml_node PutOrdered(pugi::xml_node parent, const char* name, const char* const order[]);

inline double TwipsToPoints(double twips) { return twips / 20.0; }
inline long PointsToTwips(double points) { return static_cast<long>(points * 20.0 + (points < 0 ? -0.5 : 0.5)); }
inline long PointsToEmu(double points) { return static_cast<long>(points * 12700.0 + 0.5); }
inline double EmuToPoints(double emu) { return emu / 12700.0; }

// Serialised XML of a node, without declaration or indentation.
std::string NodeXml(const pugi::xml_node& node);
// Appends the elements of kept XML text to parent.
void AppendXml(pugi::xml_node parent, const std::string& xml);

// The folder a relationship's target is relative to ("word/" for the
// main part's) joined with the target; a target starting with '/' is
// absolute in the package.
std::string ResolveTarget(const std::string& folder, const std::string& target);

}  // namespace zeqx::word::docx
