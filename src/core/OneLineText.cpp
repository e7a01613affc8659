/*
 * Replaces characters one for one, so the length stays the same and CR LF becomes two spaces.
 */
#include "core/OneLineText.h"

QString oneLineText(QString text)
{
    for (QChar& c : text) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    }
    return text;
}
