#include "ui/export/dialog/ExportDialogController.h"

#include "ui/export/dialog/ExportDialogTopWidget.h"
#include "ui/export/dialog/SelectExporterAudioPage.h"
#include "ui/export/dialog/SelectExporterDialog.h"
#include "ui/export/panel/ExportPresetController.h"

#include <QAction>

#include <boost/make_shared.hpp>

ExportDialogController::ExportDialogController(boost::shared_ptr<PluginManager> const& plugins,
                                               QObject* parent)
    : QObject(parent), m_plugins(plugins)
{
}

void ExportDialogController::connectTo(QAction* exportAction, ExportPresetController* controller)
{
    m_controller = controller;
    if (exportAction)
        connect(exportAction, &QAction::triggered, this, &ExportDialogController::showExportDialog);
}

void ExportDialogController::showExportDialog()
{
    if (!m_controller)
        return;
    auto* top = new ExportDialogTopWidget(m_controller, m_sources);
    SelectExporterDialog dialog(m_plugins, top);
    connect(top, &ExportDialogTopWidget::presetChanged, &dialog,
            QOverload<ExportPresetPtr const&>::of(&SelectExporterDialog::setPreset));
    emit top->presetChanged(m_controller->selectedPreset());
    // The audio tab says so when the chosen source has no sound, though its channels stay ticked.
    SelectExporterAudioPage* const audio = dialog.audioPage();
    connect(top, &ExportDialogTopWidget::soundChanged, audio,
            [audio](bool hasSound) { audio->showNoSoundNote(!hasSound); });
    audio->showNoSoundNote(!top->currentSourceHasSound());
    if (dialog.exec() != QDialog::Accepted)
        return;
    ExportPresetPtr preset = m_controller->selectedPreset();
    bool const made = !preset;
    if (made)
        preset = boost::make_shared<ExportPreset>();
    dialog.getPreset(*preset);
    m_controller->setCurrentExportTarget(top->currentTarget());
    // With no preset yet (a first start) the one made here becomes the tree's first item: there is no
    // current item to save it into, and the export reads the current item.
    if (made)
        m_controller->setCurrentPreset(m_controller->addNewPreset(preset));
    else
        m_controller->saveCurrentPreset(preset);
    m_controller->exportCurrentPreset();
}
