/*
 * Handles the action that opens a single clip: it asks for a file, has ClipFactory build a clip
 * from it and hands the clip to the active bin. The clip passes three tests on the way, that it
 * exists, that it loaded and that it is a K7Q clip, and a failed test ends in a message box with
 * nothing changed. The path last opened lives in the settings and is read again before each
 * dialog, so it outlasts the handler. connectTo has to run first, as it supplies both the trigger
 * and the receiving selection.
 */
#include "ui/project/OpenClipHandler.h"

#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "clip/kinds/K7QClip.h"
#include "core/TovaSettings.h"
#include "ui/browser/model/ClipSelectionInterface.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

namespace {

QString const lastClipKey = QStringLiteral("open_clip/last_dir");

} // namespace

OpenClipHandler::OpenClipHandler(QObject* parent) : QObject(parent) {}

void OpenClipHandler::connectTo(QAction* action, ClipSelectionInterface* selection)
{
    // Kept as a plain pointer and not owned, so the selection must outlive its use here. It is
    // stored even when there is no action, for callers that invoke showOpenDialog directly.
    m_selection = selection;
    if (action)
        connect(action, &QAction::triggered, this, &OpenClipHandler::showOpenDialog);
}

void OpenClipHandler::loadSettings()
{
    TovaSettings settings;
    m_lastClip = settings.value(lastClipKey, QDir::homePath()).toString();
}

void OpenClipHandler::saveSettings()
{
    TovaSettings settings;
    settings.setValue(lastClipKey, m_lastClip);
}

void OpenClipHandler::showOpenDialog()
{
    loadSettings();
    QString const path = TovaWidgetFactory::getOpenFileName(QStringLiteral("Open Clip"), m_lastClip,
                                                            QStringLiteral("K7Q Files (*.K7Q)"));
    if (path.isEmpty())
        return;
    boost::shared_ptr<TOVA::Clip> const clip = ClipFactory::clip(path, 0);
    if (!clip) {
        TovaMessageBox box(QStringLiteral("Invalid clip"), QStringLiteral("Open Clip Error"), nullptr);
        box.exec();
        return;
    }
    if (!clip->is_loaded()) {
        TovaMessageBox box(QStringLiteral("Error loading clip: ") + clip->error_text(),
                           QStringLiteral("Open Clip Error"), nullptr);
        box.exec();
        return;
    }
    // The dialog offers K7Q clips: a still named in it would join the bin hidden by the bin's type filter,
    // the project changed and nothing shown.
    if (!dynamic_cast<TOVA::K7QClip*>(clip.get())) {
        TovaMessageBox box(
            QStringLiteral("\"%1\" is not a K7Q clip. Stills open from the file browser or with "
                           "Open Folder.")
                .arg(QFileInfo(path).fileName()),
            QStringLiteral("Open Clip Error"), nullptr);
        box.exec();
        return;
    }
    if (m_selection)
        m_selection->addClipsToActiveBin(QList<boost::shared_ptr<TOVA::Clip>>() << clip);
    // Reached only by an accepted clip: a cancelled dialog or a refused file leaves the remembered
    // path as it was.
    m_lastClip = path;
    saveSettings();
}
