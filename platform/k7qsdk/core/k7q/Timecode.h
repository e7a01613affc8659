// Time-code texts of a K7Q clip, rendered like the application's own time codes: HH:MM:SS:FF, and above
// 30 fps the frame-pair form (first of a pair with '.' separators, second with ':').
#pragma once

#include <cstdint>
#include <string>

namespace k7q {

// `frames` counted from 00:00:00:00 at `rate` frames per second (rounded; 0 counts as 24). Wraps at 24 h.
std::string timecodeText(int64_t frames, double rate);

// Parses "HH:MM:SS:FF" (':' or ';' or '.') into frames from midnight; false on a malformed text.
bool parseTimecode(const std::string& text, double rate, int64_t& frames);

} // namespace k7q
