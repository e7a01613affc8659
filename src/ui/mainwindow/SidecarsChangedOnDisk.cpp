#include "ui/mainwindow/SidecarsChangedOnDisk.h"

#include "ui/widgets/TovaMessageBox.h"

#include <QDir>

namespace {

// Enough names to recognise the files by; a card's worth would not fit the box.
constexpr int NamedFiles = 10;

} // namespace

bool overwriteSidecarsChangedOnDisk(QStringList const& sidecars)
{
    QStringList named;
    for (QString const& path : sidecars.mid(0, NamedFiles))
        named << QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(path));
    if (sidecars.size() > NamedFiles)
        named << QStringLiteral("and %1 more").arg(sidecars.size() - NamedFiles);
    QString const text =
        sidecars.size() == 1
            ? QStringLiteral(
                  "The sidecar file %1 was changed on disk after this window read it, by another "
                  "program.\n\nOverwrite it with this window's clip, losing those changes, or keep "
                  "it and take it into the clip, losing the changes made here?")
                  .arg(named.first())
            : QStringLiteral("%1 sidecar files were changed on disk after this window read them, by another "
                             "program:\n%2\n\nOverwrite them with this window's clips, losing those changes, "
                             "or keep them and take them into their clips, losing the changes made here?")
                  .arg(sidecars.size())
                  .arg(named.join(QLatin1Char('\n')));
    TovaTwoButtonMessageBox box(text, QStringLiteral("Sidecar Changed on Disk"), QStringLiteral("Overwrite"),
                                QStringLiteral("Keep and Take In"), nullptr);
    return box.exec() == 1;
}
