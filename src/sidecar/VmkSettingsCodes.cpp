/*
 * Translates colour space and gamma numbers to short text codes and back, with one table for each
 * kind and two templates that search a table in either direction.
 */
#include "sidecar/VmkSettingsCodes.h"

#include <iterator>

namespace {

struct SettingsCode
{
    int value;
    char const* code;
};

// Neither column repeats an entry, so a value survives the round trip: 12 gives "9A" and "9A"
// gives 12. The same 12 gives "11A" in the gamma table, so the tables cannot be swapped.
constexpr SettingsCode colorSpaceCodes[] = {{8, "6A"},  {9, "8A"},  {11, "8B"}, {12, "9A"}, {13, "1A"},
                                            {15, "0A"}, {16, "1B"}, {17, "5A"}, {18, "1C"}};
constexpr SettingsCode gammaCodes[] = {{11, "10A"},  {12, "11A"},  {14, "12PQ"},
                                       {15, "12BT"}, {16, "9G12"}, {18, "9G10"}};

template <std::size_t N> QString settingsCodeOf(SettingsCode const (&table)[N], int value)
{
    for (SettingsCode const& entry : table)
        if (entry.value == value)
            return QString::fromLatin1(entry.code);
    // Numbers in the gaps, such as 10 for a colour space, end here.
    return {};
}

template <std::size_t N> bool settingsValueOf(SettingsCode const (&table)[N], QString const& code, int& value)
{
    for (SettingsCode const& entry : table) {
        if (code == QLatin1String(entry.code)) {
            value = entry.value;
            return true;
        }
    }
    // The caller's value is left untouched. The comparison is case-sensitive, so "9a" fails.
    return false;
}

} // namespace

namespace VmkSettingsCodes {

QString colorSpaceCode(int value)
{
    return settingsCodeOf(colorSpaceCodes, value);
}

QString gammaCode(int value)
{
    return settingsCodeOf(gammaCodes, value);
}

bool colorSpaceFromCode(QString const& code, int& value)
{
    return settingsValueOf(colorSpaceCodes, code, value);
}

bool gammaFromCode(QString const& code, int& value)
{
    return settingsValueOf(gammaCodes, code, value);
}

} // namespace VmkSettingsCodes
