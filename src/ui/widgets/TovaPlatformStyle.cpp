#include "ui/widgets/TovaPlatformStyle.h"

#include <QStyle>
#include <QStyleFactory>

QStyle* TovaPlatformStyle::get()
{
    // Created once and kept for the life of the process: widgets hold it without owning it.
    static QStyle* style = nullptr;
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("macintosh"));
    }
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("Fusion"));
    }
    return style;
}
