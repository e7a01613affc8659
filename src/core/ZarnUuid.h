#pragma once

#include <QString>

// Identifiers of clips, looks and presets.
class ZarnUuid
{
public:
    // A new random UUID in its 36-character text form (8-4-4-4-12 hexadecimal digits).
    static QString generateUuid();
    // Parses a UUID text (braces and hyphens optional, either letter case) into 16 bytes in text
    // order; throws std::runtime_error("invalid uuid string") on anything else.
    static void stringToUuid(QString const& text, unsigned char* bytes);
};
