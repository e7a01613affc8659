#include "ui/widgets/DisplayName.h"

namespace DisplayName {

namespace {

bool reordersText(char16_t c)
{
    // Embeddings, overrides and isolates, and the marks that set a direction.
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F ||
           c == 0x061C;
}

} // namespace

QString oneLine(QString const& name)
{
    QString shown;
    shown.reserve(name.size());
    for (QChar const ch : name) {
        char16_t const c = ch.unicode();
        if (c < 0x20)
            shown += QChar(char16_t(0x2400 + c)); // the control pictures: a newline as U+240A
        else if (c == 0x7F)
            shown += QChar(char16_t(0x2421));
        else if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || reordersText(c))
            shown += QChar(QChar::ReplacementCharacter);
        else
            shown += ch;
    }
    return shown;
}

} // namespace DisplayName
