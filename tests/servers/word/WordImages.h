// Small image files for the Word engine's tests, written by Python's
// standard library (no image library on the machine): a PNG with a pHYs
// resolution, a GIF, a BMP and a JPEG header.
#pragma once

#include <string>

#include "support/TestSupport.h"

namespace zeqx_test {

// Writes name.png (w x h pixels at dpi), name.gif, name.bmp and name.jpg
// into folder; returns false when Python fails.
inline bool WriteTestImages(const std::string& folder, int w, int h, int dpi) {
  const char* script = R"PY(
import struct, sys, zlib
folder, w, h, dpi = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
def chunk(t, d):
    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
raw = b''.join(b'\x00' + bytes([200, 30, 30]) * w for _ in range(h))
ppm = round(dpi / 0.0254)
png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
       + chunk(b'pHYs', struct.pack('>IIB', ppm, ppm, 1)) + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
open(folder + '/pic.png', 'wb').write(png)
gif = b'GIF89a' + struct.pack('<HH', w, h) + b'\x80\x00\x00' + b'\x00\x00\x00\xff\xff\xff' + b',' + struct.pack('<HHHH', 0, 0, w, h) + b'\x00\x02\x02\x44\x01\x00;'
open(folder + '/pic.gif', 'wb').write(gif)
row = (b'\x00\x00\xff' * w + b'\x00' * ((4 - (w * 3) % 4) % 4))
bmp_data = row * h
bmp = b'BM' + struct.pack('<IHHI', 54 + len(bmp_data), 0, 0, 54) + struct.pack('<IiiHHIIiiII', 40, w, -h, 1, 24, 0, len(bmp_data), ppm, ppm, 0, 0) + bmp_data
open(folder + '/pic.bmp', 'wb').write(bmp)
jfif = b'\xff\xd8' + b'\xff\xe0' + struct.pack('>H', 16) + b'JFIF\x00\x01\x01\x01' + struct.pack('>HH', dpi, dpi) + b'\x00\x00'
sof = b'\xff\xc0' + struct.pack('>HBHHB', 17, 8, h, w, 3) + b'\x01\x11\x00\x02\x11\x00\x03\x11\x00'
open(folder + '/pic.jpg', 'wb').write(jfif + sof + b'\xff\xd9')
)PY";
  return RunPython(script, ShellQuote(folder) + " " + std::to_string(w) + " " + std::to_string(h) + " " +
                               std::to_string(dpi)) == 0;
}

}  // namespace zeqx_test
