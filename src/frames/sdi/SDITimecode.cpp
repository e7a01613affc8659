/*
 * Parses a time code text into four byte fields. The helpers share and advance one index, and the
 * first failure ends the constructor with the later fields still at 0.
 */
#include "frames/sdi/SDITimecode.h"

#include <cctype>

namespace ZarnSDI {

namespace {

void skipBlanks(std::string const& text, size_t& at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
}

// An unsigned decimal number after optional blanks; its low eight bits are kept, as in the 8-bit field.
bool readNumber(std::string const& text, size_t& at, uint8_t& field)
{
    skipBlanks(text, at);
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) {
        return false;
    }
    uint32_t value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        // A long run of digits wraps modulo 2^32, which leaves the low eight bits right; 300 ends
        // up as 44.
        value = value * 10 + uint32_t(text[at] - '0');
        ++at;
    }
    field = static_cast<uint8_t>(value);
    return true;
}

bool readSeparator(std::string const& text, size_t& at)
{
    skipBlanks(text, at);
    if (at >= text.size()) {
        return false;
    }
    ++at;
    return true;
}

} // namespace

SDITimecode::SDITimecode(std::string const& text)
{
    size_t at = 0;
    uint8_t* const fields[] = {&hours, &minutes, &seconds, &frames};
    for (size_t i = 0; i < 4; ++i) {
        // The first number has no separator before it, so i > 0 guards that read.
        if ((i > 0 && !readSeparator(text, at)) || !readNumber(text, at, *fields[i])) {
            return;
        }
    }
}

} // namespace ZarnSDI
