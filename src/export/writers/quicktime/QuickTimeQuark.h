// The root of every QuickTime atom: big-endian writing through a cursor, and the camera metadata keys.
// A cursor is a byte pointer into a buffer its caller sized exactly; a null cursor writes nothing.
#pragma once

#include <cstdint>
#include <string>

class BaseList;
class PascalString;

class QuickTimeQuark
{
public:
    virtual ~QuickTimeQuark() = default;

    static void WriteQT(std::uint8_t*& p, std::uint64_t value);
    static void WriteQT(std::uint8_t*& p, std::uint32_t value);
    static void WriteQT(std::uint8_t*& p, std::int32_t value) { WriteQT(p, std::uint32_t(value)); }
    static void WriteQT(std::uint8_t*& p, std::uint16_t value);
    static void WriteQT(std::uint8_t*& p, std::uint8_t value);
    static void WriteQT(std::uint8_t*& p, double value);
    // Array lengths are in bytes.
    static void WriteQT(std::uint8_t*& p, std::uint32_t const* values, std::uint32_t length);
    static void WriteQT(std::uint8_t*& p, std::int32_t const* values, std::uint32_t length);
    static void WriteQT(std::uint8_t*& p, std::uint16_t const* values, std::uint32_t length);
    static void WriteQT(std::uint8_t*& p, float const* values, std::uint32_t length);
    static void WriteQT(std::uint8_t*& p, void const* bytes, std::uint32_t length);
    // A zero-terminated text with its terminator.
    static void WriteQT(std::uint8_t*& p, char const* text);
    static void WriteQT(std::uint8_t*& p, PascalString const& text);
    static void WriteQT(std::uint8_t*& p, BaseList const& list);
    // Four bytes as they lie in memory: codes held in file order ("moov").
    static void WriteAtomTypeQT(std::uint8_t*& p, char const* code);
    static void ZeroQT(std::uint8_t*& p, std::uint32_t n);
    static void GetQT(std::uint8_t const* p, std::uint32_t& value);

    // The camera metadata keys, "com.zarn.camera." and a short name each, in ascending key id; a key's
    // row is what the metadata atoms refer to.
    static int GetKeyCount();
    static bool GetKeyName(int row, std::string& name);
    static bool GetIndexFromKey(std::uint32_t id, int& row);
    // Logs an id that no row holds.
    static bool GetItemTypeAndLocale(std::uint32_t id, int& row, std::uint32_t& type, std::uint16_t& country,
                                     std::uint16_t& language);
};
