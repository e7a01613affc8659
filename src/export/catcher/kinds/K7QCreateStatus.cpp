/*
 * Turns a create result into log text by its position in a table, with one value beyond the table
 * handled apart.
 */
#include "export/catcher/kinds/K7QCreateStatus.h"

QString getStringFromCreateStatus(int status)
{
    // The position is the value: 0 gives Started and 11 Invalid Path. A text put in between would
    // shift the ones after it.
    static char const* const texts[] = {"Started",
                                        "Frame Added",
                                        "Done",
                                        "Out of Memory",
                                        "Request Out Of Range",
                                        "Invalid Parameter",
                                        "Failed to Get Source Frame",
                                        "Failed to Create Destination",
                                        "Failed to Write Destination",
                                        "Unknown Error",
                                        "Invalid Source Clip",
                                        "Invalid Path"};
    if (status >= 0 && status < int(sizeof texts / sizeof texts[0]))
        return QString::fromLatin1(texts[status]);
    // 12 to 14 have no text and, like negative values, end in the empty string.
    if (status == 15)
        return QStringLiteral("Clip does not support OLPF Override");
    return QString();
}
