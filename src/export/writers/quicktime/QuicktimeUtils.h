// QuickTime codec codes as text: a code's four characters, a code's display name, and the code of the
// compression settings held in a QuickTime atom container.
#pragma once

#include <cstdint>
#include <string>

namespace QuicktimeUtils {

// Writes the four bytes, most significant first, and a terminating zero into `text` (5 bytes at least).
void fourCCtoStr(std::uint32_t code, char* text);
// The display name of the code, or an empty text for a code not in the table (exact, case-sensitive).
std::string codecNameFromFourCC(char const* code);
// Finds the codec code in the container's spatial-settings atom; true only when a temporal-settings atom
// came before it. The whole scan stays inside the `length` bytes given.
bool fourCCfromAtomContainer(void const* container, std::int32_t length, std::uint32_t& code);

} // namespace QuicktimeUtils
