/*
 * Opens a whole folder as a new bin: it asks for the folder, scans it with OpenFolderDialog and
 * passes the files found to the selection under the folder's name. openFolder can also be called
 * directly with a folder, which skips the question and the settings. When the scan finds nothing,
 * a second walk looks for still sequences, so that the message can say where those open.
 */
#include "ui/project/OpenFolderHandler.h"

#include "clip/kinds/StillSequenceClip.h"
#include "core/TovaSettings.h"
#include "ui/browser/model/ClipSelectionInterface.h"
#include "ui/project/OpenFolderDialog.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

namespace {

QString const lastFolderKey = QStringLiteral("open_folder/last_dir");

// Whether a still-sequence frame lies within the scan's depth below the folder.
bool holdsStillSequence(QString const& folder, int depth = OpenFolderHandler::ScanDepth)
{
    // Depth counts this folder's own level: with 1 only its files are looked at, with 10 up to
    // nine levels of subfolders below it. The walk stops at the first frame found.
    QDir const top(folder);
    for (QFileInfo const& entry : top.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Linked folders are not entered, so a link that leads back up cannot make the walk go
        // round.
        if (entry.isDir() && !entry.isSymLink()) {
            if (depth > 1 && holdsStillSequence(entry.absoluteFilePath(), depth - 1))
                return true;
        } else if (entry.isFile() && TOVA::StillSequenceClip::isStillSequencePath(entry.fileName())) {
            return true;
        }
    }
    return false;
}

} // namespace

OpenFolderHandler::OpenFolderHandler(QObject* parent) : QObject(parent) {}

void OpenFolderHandler::connectTo(QAction* action, ClipSelectionInterface* selection)
{
    m_selection = selection;
    if (action)
        connect(action, &QAction::triggered, this, &OpenFolderHandler::showOpenDialog);
}

void OpenFolderHandler::loadSettings()
{
    TovaSettings settings;
    m_lastFolder = settings.value(lastFolderKey, QDir::homePath()).toString();
}

void OpenFolderHandler::saveSettings()
{
    TovaSettings settings;
    settings.setValue(lastFolderKey, m_lastFolder);
}

void OpenFolderHandler::showOpenDialog()
{
    loadSettings();
    QString const folder = TovaWidgetFactory::getExistingDirectory(QStringLiteral("Open Folder"),
                                                                   m_lastFolder, QFileDialog::Options());
    if (folder.isEmpty())
        return;
    // Remembered before the scan, so the next dialog starts here even when the scan is cancelled
    // or finds nothing.
    m_lastFolder = folder;
    saveSettings();
    openFolder(folder);
}

void OpenFolderHandler::openFolder(QString const& folder)
{
    QStringList files;
    {
        // The inner block destroys the dialog, and with it the scanner, before a message box or a
        // new bin appears.
        OpenFolderDialog dialog(ScanDepth, nullptr);
        if (!dialog.exec(folder))
            return;
        files = dialog.getFilesToLoad();
    }
    // An empty bin, or a new project holding nothing but its transcode bin, would leave the user guessing.
    if (files.isEmpty()) {
        QString text = QStringLiteral("Nothing to open was found in ") + QDir::toNativeSeparators(folder);
        // The scan leaves image sequences out: the user who sees theirs listed there learns where they open.
        if (holdsStillSequence(folder))
            text += QStringLiteral(". Still sequences (TIFF, DPX) open from the file browser.");
        TovaMessageBox box(text, QStringLiteral("Open Folder"), nullptr);
        box.exec();
        return;
    }
    // cleanPath drops a trailing slash, after which fileName would be empty: /media/day1/ becomes
    // /media/day1 and names the bin day1.
    if (m_selection)
        m_selection->openNewBinWithFiles(QFileInfo(QDir::cleanPath(folder)).fileName(), files,
                                         QStringLiteral("Open Folder"));
}
