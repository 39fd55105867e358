// Pictures: the small header parsers that give a PNG, JPEG, GIF or BMP
// file's pixel size and resolution (no image library), and the inline
// picture that the document model holds.
#pragma once

#include <string>
#include <string_view>

namespace zeqx::word {

enum class ImageType { Png, Jpeg, Gif, Bmp };

struct ImageInfo {
  ImageType type = ImageType::Png;
  long widthPx = 0;
  long heightPx = 0;
  // Dots per inch from the file (PNG pHYs, JFIF density, BMP pixels per
  // metre); 96 when the file does not say, as Word assumes. GIF has none.
  double dpiX = 96;
  double dpiY = 96;

  // Word's size of the picture: pixels at the file's resolution.
  double WidthPoints() const { return widthPx * 72.0 / dpiX; }
  double HeightPoints() const { return heightPx * 72.0 / dpiY; }
};

// Reads the header of an image file's bytes. False, with a description in
// *error, for bytes that are not one of the four formats or whose header
// is cut short or gives a zero size.
bool ReadImageInfo(std::string_view bytes, ImageInfo* info, std::wstring* error);

const char* ImageExtension(ImageType type);    // "png", "jpeg", "gif", "bmp"
const char* ImageContentType(ImageType type);  // "image/png", ...

// An inline picture: the file's bytes embedded in the document, shown at
// width x height points. One character of the story (see Story.h).
struct Picture {
  std::string bytes;
  ImageType type = ImageType::Png;
  double widthPt = 0;
  double heightPt = 0;
  std::wstring name;     // wp:docPr name ("Picture 3")
  std::wstring altText;  // wp:docPr descr: InlineShape.AlternativeText
};

// Reads an image file into a Picture sized from its pixels and resolution.
// False with a description for a missing, unreadable or non-image file.
bool LoadPicture(const std::string& path, Picture* picture, std::wstring* error);

}  // namespace zeqx::word
