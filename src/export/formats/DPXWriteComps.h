#pragma once

#include <QString>

// The infix of the temporary file a frame is written to (MediaHelpers::createFileBeside).
constexpr char const* DPXTemporaryInfix = ".dpx-";

// Writes one RGB frame as a DPX file (header version "V2.0", one image element, no user data): 10-bit
// values packed three to a 32-bit word, or 16-bit values, in either byte order. `pixels` holds, top line
// first, height x width x 3 native 16-bit samples (R, G, B) when `sourceBitDepth` is 16, or height x width
// 32-bit words already packed as in a big-endian file when it is 10. The frame is written under a
// temporary name beside `path` and renamed over it, so `path` is either the whole new frame or what it was
// before. Returns 0 when the file was written, 2 when the disk was full or the file too large, 1 for any
// other failure (no file is left then). Safe to call from several threads for different files.
// `transfer` and `colorimetric` are the element's SMPTE 268M codes (2 is linear).
int DPXWriteComps(unsigned long height, unsigned long width, unsigned char const* pixels, QString const& path,
                  bool bigEndian, char const* creationTime, char const* sourceTime, char const* timecode,
                  char const* reelName, float frameRate, int transfer, int sourceBitDepth, int bitDepth,
                  int colorimetric = 2);
