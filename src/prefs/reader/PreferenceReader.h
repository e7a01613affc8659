#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <limits>

class QSettings;
class QVariant;

// The one checked way a preference group or a window reads its values from the store, inside the group it
// has entered. An absent key takes the default; a value that does not parse as the key's type, or lies
// outside the key's range (its entry in PreferenceRanges.cpp, and the bounds a caller gives for a range that
// depends on the machine), takes the default too, with a warning naming the key, so that a hand-edited or
// damaged file never turns into a 0 or a silent "on".
class PreferenceReader
{
public:
    explicit PreferenceReader(QSettings const& settings) : m_settings(settings) {}

    // "true" or "false" as the store writes them, or 1 or 0.
    bool readBool(QString const& key, bool fallback) const;
    // Whether the key is absent or holds such a value; says nothing.
    bool holdsBool(QString const& key) const;
    int readInt(QString const& key, int fallback, int minimum = std::numeric_limits<int>::min(),
                int maximum = std::numeric_limits<int>::max()) const;
    std::uint32_t readUInt(QString const& key, std::uint32_t fallback, std::uint32_t minimum = 0,
                           std::uint32_t maximum = std::numeric_limits<std::uint32_t>::max()) const;
    // A finite number.
    float readFloat(QString const& key, float fallback, float minimum = std::numeric_limits<float>::lowest(),
                    float maximum = std::numeric_limits<float>::max()) const;
    // One of the allowed values.
    int readChoice(QString const& key, int fallback, std::initializer_list<int> allowed) const;

private:
    bool readInteger(QString const& key, std::int64_t& value, std::int64_t minimum, std::int64_t maximum,
                     QString const& fallback) const;
    void warn(QString const& key, QVariant const& stored, QString const& fallback) const;

    QSettings const& m_settings;
};
