/*
 * Fills the two choosers, ties them to the preset controller and reports changes by signal. The
 * constructor fills the source list first, then makes sure a preset exists, shows the controller's
 * current one and passes it on. A preset picked by the user goes to the controller before
 * presetChanged goes out, so listeners and controller agree. The chosen source stays in its box,
 * where currentTarget() reads it back.
 */
#include "ui/export/dialog/ExportDialogTopWidget.h"

#include "ui/export/panel/ExportPresetController.h"
#include "ui/export/panel/ExportPresetFlatModel.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaExportSource.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QGridLayout>
#include <QLabel>
#include <QModelIndex>

#include <boost/make_shared.hpp>

ExportDialogTopWidget::ExportDialogTopWidget(ExportPresetController* controller,
                                             QMap<int, TovaExportSource*> const& sources, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_source(TovaWidgetFactory::newComboBox()),
      m_preset(TovaWidgetFactory::newComboBox()), m_model(new ExportPresetFlatModel(this)), m_sources(sources)
{
    fillSources();
    // Return in either list only chooses: the dialog's Return would start the export.
    TovaWidgetFactory::keepReturnInList(m_source);
    TovaWidgetFactory::keepReturnInList(m_preset);

    m_model->setModel(m_controller->getModel());
    // An empty list gets a default preset, which becomes the current one; the tree is then set
    // again so that the flat rows are built with it.
    if (m_model->rowCount() == 0) {
        QModelIndex const added = m_controller->addNewPreset(boost::make_shared<ExportPreset>());
        m_controller->setCurrentPreset(added);
        m_model->setModel(m_controller->getModel());
    }
    m_preset->setModel(m_model);
    // The controller works with tree indexes and the box with flat rows: proxyIndex() maps one
    // way, modelIndex() the other. A negative row means the current preset has no flat row, and
    // row 0 is shown.
    int const row = m_model->proxyIndex(m_controller->getCurrentPreset());
    m_preset->setCurrentIndex(row < 0 ? 0 : row);
    connect(m_preset, QOverload<int>::of(&QComboBox::activated), this,
            &ExportDialogTopWidget::onPresetSelected);
    // Connected after fillSources(), so filling the list emits no soundChanged; the opener asks
    // currentSourceHasSound() for the starting state.
    connect(m_source, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { emit soundChanged(currentSourceHasSound()); });
    // setCurrentIndex() does not emit activated(), so the first preset is handed to the controller
    // by this call.
    onPresetSelected(m_preset->currentIndex());

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(TovaWidgetFactory::newLabel(QStringLiteral("Export:")), 0, 0);
    grid->addWidget(m_source, 0, 1);
    grid->addWidget(TovaWidgetFactory::newLabel(QStringLiteral("Preset:")), 1, 0);
    grid->addWidget(m_preset, 1, 1);
    grid->setColumnStretch(2, 1);
}

void ExportDialogTopWidget::fillSources()
{
    struct Entry
    {
        char const* text;
        int target;
        bool selectedOnly;
    };
    static Entry const entries[] = {{"Project", 6, false},
                                    {"Bin (%1)", 1, false},
                                    {"Bin (%1 selected)", 2, true},
                                    {"Clip in Viewer", 5, false},
                                    {"Timeline all clips (%1)", 0, false},
                                    {"Timeline selected clips (%1)", 3, true},
                                    {"Timeline separate clips", 4, false},
                                    {"Stills (%1)", 7, false},
                                    {"Stills (%1 selected)", 8, true}};
    for (Entry const& entry : entries) {
        QString const text = QString::fromLatin1(entry.text);
        TovaExportSource const* source = m_sources.value(entry.target);
        // A target without a registered source is still offered, while a registered source that
        // counts nothing to export is left out.
        if (!source) {
            m_source->addItem(text, entry.target);
            continue;
        }
        int const count = source->getItemCountToExport(entry.selectedOnly);
        if (count > 0)
            m_source->addItem(text.arg(count), entry.target);
    }
    // The controller's target may be missing from the list: if it is 2 and that source counts 0
    // selected items, findData() gives -1 and the first entry is chosen.
    int const current = m_source->findData(m_controller->getCurrentExportTarget());
    m_source->setCurrentIndex(current >= 0 ? current : 0);
}

int ExportDialogTopWidget::currentTarget() const
{
    return m_source->currentData().toInt();
}

bool ExportDialogTopWidget::currentSourceHasSound() const
{
    // An unregistered target gives null here and counts as having sound.
    TovaExportSource const* source = m_sources.value(currentTarget());
    return !source || source->hasSoundToExport();
}

void ExportDialogTopWidget::onPresetSelected(int)
{
    m_controller->setCurrentPreset(m_model->modelIndex(m_preset->currentIndex()));
    emit presetChanged(m_controller->selectedPreset());
}
