// Still files written with GraphicsMagick for the still-image and still-sequence tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pellix::test {

// The 16-bit sample of channel c (0 red, 1 green, 2 blue) at x, y in frame `frame`.
std::uint16_t stillSample(int frame, int x, int y, int c);

// Writes a 16-bit RGB frame of the pattern above; the coder follows the extension (TIFF or DPX).
// Attributes (such as "DPX:mp.frame.rate") go into the file's header.
void writeStill(std::string const& path, int width, int height, int frame,
                std::vector<std::pair<std::string, std::string>> const& attributes = {});

// Puts a time code word (eight BCD digits, hour tens highest, with their flag bits) into a DPX file's
// television header, in the file's byte order, as another program stamps its frames. False when the file
// does not take it.
bool stampDpxTimeCode(std::string const& path, std::uint32_t word);

// Writes, with ffmpeg, a 16-bit RGB TIFF of the given size: white with a black middle 16 pixels in from
// each edge, as another program makes a frame of another size for a sequence. False when ffmpeg failed.
bool writeFramedStillWithFfmpeg(std::string const& path, int width, int height);

// The 16-bit RGB samples of a TIFF file as libtiff reads them, independently of GraphicsMagick; empty
// when the file is not 16-bit RGB.
std::vector<std::uint16_t> readTiffSamples(std::string const& path);

} // namespace pellix::test
