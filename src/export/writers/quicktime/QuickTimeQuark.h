// Big-endian writing of QuickTime atoms. An atom is written into a growing buffer: begin() leaves room for
// its size, end() fills it in, so no atom has to state its size before its children exist.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QuickTimeQuark
{
public:
    void u8(std::uint8_t v) { m_bytes.push_back(v); }
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void u64(std::uint64_t v);
    void f64(double v);
    // Four bytes as they stand ("moov").
    void code(char const* fourCC);
    void zero(std::size_t n) { m_bytes.insert(m_bytes.end(), n, 0); }
    void bytes(void const* data, std::size_t n);
    // A length byte and at most 254 characters, zero-filled to `fieldSize` when that is given.
    void pascal(std::string const& text, std::size_t fieldSize = 0);

    // Starts an atom of `type` (full atoms write their version and flags themselves); returns its start.
    std::size_t begin(char const* type);
    void end(std::size_t start);

    std::vector<std::uint8_t> const& data() const { return m_bytes; }
    std::size_t size() const { return m_bytes.size(); }

    // The least multiple of b strictly above a.
    static std::uint64_t AlignedSize(std::uint64_t a, std::uint64_t b) { return a + b - (a + b) % b; }

    // The camera metadata keys, "com.zarn.camera." and a short name each, in ascending key id; a key's
    // row is what the metadata atoms refer to.
    static int GetKeyCount();
    static bool GetKeyName(int row, std::string& name);
    static bool GetIndexFromKey(std::uint32_t id, int& row);
    // Logs an id that no row holds.
    static bool GetItemTypeAndLocale(std::uint32_t id, int& row, std::uint32_t& type, std::uint16_t& country,
                                     std::uint16_t& language);

private:
    std::vector<std::uint8_t> m_bytes;
};
