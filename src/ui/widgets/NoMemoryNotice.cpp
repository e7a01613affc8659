#include "ui/widgets/NoMemoryNotice.h"

#include "core/Logger.h"
#include "ui/widgets/TovaMessageBox.h"

#include <QString>

#include <malloc.h>

#include <new>

void tellNoMemory(QString const& what)
{
    // What the edit let go goes back to the system first: the box needs pages of its own, which the
    // allocator's free lists do not give.
    malloc_trim(0);
    // A line or a box that finds no memory itself is left out: the work is ended either way.
    try {
        Logger::Instance().log(2, "Not enough memory to %s: nothing was changed.",
                               what.toLocal8Bit().constData());
        TovaMessageBox(QStringLiteral("Not enough memory to %1.\nNothing was changed.").arg(what),
                       QStringLiteral("Not Enough Memory"))
            .exec();
    } catch (std::bad_alloc const&) {
    }
}
