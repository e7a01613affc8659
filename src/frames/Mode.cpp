/*
 * Gives the label for a decode resolution; the values 0 and 8 share "1/8", and 2 and 3 share
 * "1/2".
 */
#include "frames/Mode.h"

namespace TOVA {

QString modeToString(Mode mode)
{
    switch (mode) {
    case ModeCustom:
        return QStringLiteral("Custom");
    case ModeOptimal:
        return QStringLiteral("Optimal");
    case ModeEighthAlt:
    case ModeEighth:
        return QStringLiteral("1/8");
    case ModeFull:
        return QStringLiteral("Full");
    case ModeHalf:
    case ModeHalfAlt:
        return QStringLiteral("1/2");
    case ModeQuarter:
        return QStringLiteral("1/4");
    case ModeSixteenth:
        return QStringLiteral("1/16");
    }
    // Reached by a value outside the enumerators, such as 5.
    return QStringLiteral("Unknown");
}

} // namespace TOVA
