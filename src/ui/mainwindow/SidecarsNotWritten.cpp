/*
 * Builds the messages about sidecar files that could not be written or read, and shows them in the
 * window's error box during the session or in a question at quit. File lists go through
 * listedSidecars, which keeps them short, and both texts about unwritten files end with
 * masterFolderHint. The quit question fetches its list from the auto-save manager, while the other
 * functions are handed theirs.
 */
#include "ui/mainwindow/SidecarsNotWritten.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/Clip.h"
#include "core/Logger.h"
#include "ui/mainwindow/SidecarsChangedOnDisk.h"
#include "ui/widgets/TovaErrorDialog.h"
#include "ui/widgets/TovaMessageBox.h"

#include <QDir>
#include <QMetaObject>
#include <QPointer>

namespace {

// Where the sidecars of media that cannot be written can go instead.
QString masterFolderHint()
{
    // Asked anew for each message, so the hint follows the folder set at that moment.
    QString const master = TOVA::Clip::MasterVMKPath();
    if (master.isEmpty())
        return QStringLiteral("A master sidecar folder, set in Preferences > General, holds the sidecars of "
                              "clips whose own folder cannot be written.");
    return QStringLiteral("The master sidecar folder is %1; a folder there that can be written takes the "
                          "next save.")
        .arg(QDir::toNativeSeparators(master));
}

} // namespace

QString sidecarsNotWrittenText(QStringList const& notWritten)
{
    // One arg call fills both places, so a "%2" inside a file name is not taken for the second
    // place.
    return QStringLiteral(
               "The sidecar file of a clip could not be written, so its grade is kept only in this "
               "session:\n%1\n\n%2")
        .arg(listedSidecars(notWritten), masterFolderHint());
}

void saySidecarsNotWritten(TovaNonModalErrorDialog* box, QStringList const& notWritten)
{
    if (box && !notWritten.isEmpty())
        box->postMessage(sidecarsNotWrittenText(notWritten));
}

QString sidecarNotReadText(QString const& line)
{
    return QStringLiteral("The sidecar file of a clip cannot be read, so the clip shows the look it was shot "
                          "with, not the one the file holds:\n%1\n\nThe file is left as it is: an edit of "
                          "the clip asks before anything is written over it.")
        .arg(listedSidecars({line}));
}

void saySidecarNotRead(TovaNonModalErrorDialog* box, QString const& line)
{
    if (!box)
        return;
    // Clips are read on helper threads too; the box lives on the window's.
    QMetaObject::invokeMethod(
        box,
        [box = QPointer<TovaNonModalErrorDialog>(box), line] {
            // The text is built here, on the box's thread, from the captured copy of the line; the
            // caller's string may be gone by then.
            if (box)
                box->postMessage(sidecarNotReadText(line));
        },
        Qt::QueuedConnection);
}

bool quitWithoutSidecarsNotWritten(QWidget* parent)
{
    AutoSaveVmkManager* const manager = AutoSaveVmkManager::Instance();
    if (!manager)
        return true;
    // The edits of the last second are written first, while a sidecar another program changed can still be
    // asked about.
    manager->saveBeforeQuit();
    // Asked only after the save above, so that the list can reflect how it went.
    QStringList const notWritten = manager->notWritten();
    if (notWritten.isEmpty())
        return true;
    QString const text =
        QStringLiteral("The grades of these clips are not in their sidecar files, which could "
                       "not be written:\n%1\n\nThey are lost when the program quits. %2")
            .arg(listedSidecars(notWritten), masterFolderHint());
    TovaTwoButtonMessageBox box(text, QStringLiteral("Grades Not Written"), QStringLiteral("Quit Anyway"),
                                QStringLiteral("Cancel"), parent);
    // 1 is the first button, Quit Anyway; any other result keeps the program running.
    if (box.exec() != 1)
        return false;
    // The log gets the whole list, not the shortened one of the question, since after the quit it
    // is the record of what was lost.
    Logger::Instance().log(Logger::LevelSevere, "Quit without the grades of sidecars not written: %s",
                           notWritten.join(QStringLiteral("; ")).toUtf8().constData());
    return true;
}
