// Header parsers for PNG, JPEG, GIF and BMP: pixel size and resolution.
#include "servers/word/Picture.h"

#include <cstdint>
#include <cstdlib>

#include "platform/base/FileSystem.h"
#include "platform/base/TextCodec.h"

namespace zeqx::word {

namespace {

// Big-endian read of up to 4 bytes, without a bounds check: callers test the size first. The cast
// to unsigned char stops a byte of 0x80 or more from being sign-extended over the higher bits.
uint32_t Be(std::string_view b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}
// Little-endian counterpart of Be, with the same precondition: bytes 2C 01 give 300.
uint32_t Le(std::string_view b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

// Multiplying dots per metre by this gives dots per inch: 3780 becomes about 96.
constexpr double kInchesPerMetre = 0.0254;

bool ReadPng(std::string_view b, ImageInfo* info) {
  // The signature, then IHDR first of all chunks.
  if (b.size() < 24 || b.substr(12, 4) != "IHDR") return false;
  info->widthPx = Be(b, 16, 4);
  info->heightPx = Be(b, 20, 4);
  // Walks the chunks from just after the 8-byte signature, looking for the resolution.
  for (size_t at = 8; at + 8 <= b.size();) {
    const uint32_t length = Be(b, at, 4);
    const std::string_view type = b.substr(at + 4, 4);
    if (type == "pHYs" && length >= 9 && at + 8 + 9 <= b.size() &&
        static_cast<unsigned char>(b[at + 16]) == 1) {  // unit: metre
      const uint32_t x = Be(b, at + 8, 4), y = Be(b, at + 12, 4);
      if (x > 0 && y > 0) {
        info->dpiX = x * kInchesPerMetre;
        info->dpiY = y * kInchesPerMetre;
      }
    }
    // pHYs must come before the image data, so the search can end at IDAT. A length larger than
    // the file also ends it, keeping the size already read.
    if (type == "IDAT" || type == "IEND" || length > b.size()) break;
    // The 12 bytes are length, type and checksum. IHDR with 13 bytes of data leads from offset 8
    // to 33.
    at += 12 + static_cast<size_t>(length);
  }
  return true;
}

bool ReadJpeg(std::string_view b, ImageInfo* info) {
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (static_cast<unsigned char>(b[at]) != 0xFF) return false;
    const unsigned marker = static_cast<unsigned char>(b[at + 1]);
    if (marker == 0xFF) {  // fill byte
      // Moves one byte, not two, since the second 0xFF may itself begin the marker.
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
      at += 2;
      continue;
    }
    // The length counts its own two bytes but not the marker, hence the minimum of 2 and the step
    // of 2 + length.
    const size_t length = Be(b, at + 2, 2);
    if (length < 2 || at + 2 + length > b.size()) return false;
    const std::string_view seg = b.substr(at + 4, length - 2);
    if (marker == 0xE0 && seg.size() >= 12 && seg.substr(0, 5) == std::string_view("JFIF\0", 5)) {
      const unsigned units = static_cast<unsigned char>(seg[7]);
      const double x = Be(seg, 8, 2), y = Be(seg, 10, 2);
      // Unit 2 is dots per centimetre: 118 becomes 299.72 dpi. Unit 0 gives just an aspect ratio,
      // so the default of 96 stays.
      const double scale = units == 1 ? 1.0 : units == 2 ? 2.54 : 0;
      if (scale > 0 && x > 0 && y > 0) {
        info->dpiX = x * scale;
        info->dpiY = y * scale;
      }
    }
    // C4, C8 and CC lie within the range but are not frame headers, so they carry no picture size.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (seg.size() < 5) return false;
      // A frame holds one precision byte, then the height before the width.
      info->heightPx = Be(seg, 1, 2);
      info->widthPx = Be(seg, 3, 2);
      return true;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // no frame before the scan
    at += 2 + length;
  }
  return false;
}

bool ReadBmp(std::string_view b, ImageInfo* info) {
  if (b.size() < 26) return false;
  const uint32_t header = Le(b, 14, 4);
  // The 12-byte header stores 16-bit sizes and no resolution, so the dpi stays at 96.
  if (header == 12) {
    info->widthPx = Le(b, 18, 2);
    info->heightPx = Le(b, 20, 2);
    return true;
  }
  if (header < 40 || b.size() < 14 + 40) return false;
  // Read as signed, so a negative width is refused by the size check in ReadImageInfo.
  info->widthPx = static_cast<int32_t>(Le(b, 18, 4));
  info->heightPx = std::labs(static_cast<int32_t>(Le(b, 22, 4)));  // negative: stored top-down
  const int32_t x = static_cast<int32_t>(Le(b, 38, 4)), y = static_cast<int32_t>(Le(b, 42, 4));
  if (x > 0 && y > 0) {
    info->dpiX = x * kInchesPerMetre;
    info->dpiY = y * kInchesPerMetre;
  }
  return true;
}

}  // namespace

bool ReadImageInfo(std::string_view bytes, ImageInfo* info, std::wstring* error) {
  // Results gather in a local, so *info is untouched on failure.
  ImageInfo found;
  bool ok = false;
  const char* what = nullptr;
  // substr shortens its result at the end of the data, so input under 8 bytes simply does not
  // match. The explicit length compares the whole signature.
  if (bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) {
    found.type = ImageType::Png;
    what = "PNG";
    ok = ReadPng(bytes, &found);
  } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF") {
    found.type = ImageType::Jpeg;
    what = "JPEG";
    ok = ReadJpeg(bytes, &found);
  } else if (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a") {
    found.type = ImageType::Gif;
    what = "GIF";
    ok = bytes.size() >= 10;
    if (ok) {
      found.widthPx = Le(bytes, 6, 2);
      found.heightPx = Le(bytes, 8, 2);
    }
  } else if (bytes.substr(0, 2) == "BM") {
    found.type = ImageType::Bmp;
    what = "BMP";
    ok = ReadBmp(bytes, &found);
  }
  if (!what) {
    if (error) *error = L"The file is not a picture Word can insert (PNG, JPEG, GIF or BMP).";
    return false;
  }
  // Also catches headers that parse but give a zero dimension, which would make a picture of no
  // size.
  if (!ok || found.widthPx <= 0 || found.heightPx <= 0) {
    if (error) *error = L"The " + Utf8ToWide(what) + L" picture's header is damaged or gives no size.";
    return false;
  }
  *info = found;
  return true;
}

const char* ImageExtension(ImageType type) {
  switch (type) {
    case ImageType::Png: return "png";
    case ImageType::Jpeg: return "jpeg";
    case ImageType::Gif: return "gif";
    case ImageType::Bmp: return "bmp";
  }
  return "bin";
}

const char* ImageContentType(ImageType type) {
  switch (type) {
    case ImageType::Png: return "image/png";
    case ImageType::Jpeg: return "image/jpeg";
    case ImageType::Gif: return "image/gif";
    case ImageType::Bmp: return "image/bmp";
  }
  return "application/octet-stream";
}

bool LoadPicture(const std::string& path, Picture* picture, std::wstring* error) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    if (error) *error = L"The picture file " + Utf8ToWide(path) + L" cannot be read.";
    return false;
  }
  ImageInfo info;
  if (!ReadImageInfo(bytes, &info, error)) return false;
  // Nothing in *picture changes until reading and parsing have both succeeded. Its name and
  // alternative text are left to the caller.
  picture->bytes = std::move(bytes);
  picture->type = info.type;
  // A 600 pixel width at 300 dpi gives 144 pt.
  picture->widthPt = info.WidthPoints();
  picture->heightPt = info.HeightPoints();
  return true;
}

}  // namespace zeqx::word
