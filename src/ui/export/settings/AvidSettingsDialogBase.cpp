/*
 * Holds the check boxes, frame size and copied preferences that Avid dialogs have in common, and
 * leaves the remaining controls to the derived dialog. Rows added to column() before
 * finishAvidLayout() end up above the two check boxes, because that call also closes the column
 * with the button box. The frame size changes only through announceResolution(), which stores it
 * and signals it in one step.
 */
#include "ui/export/settings/AvidSettingsDialogBase.h"

#include "prefs/ExportGuiSettings.h"
#include "prefs/ZarnTovaPreferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AvidSettingsDialogBase::AvidSettingsDialogBase(QWidget* parent)
    : FormatSettingsDialog(parent), m_audioOnly(new QCheckBox(tr("Audio Only"), this)),
      m_aleOnly(new QCheckBox(tr("ALE Only"), this))
{
    // Read once: later preference changes reach only dialogs built afterwards.
    ZarnTovaPreferences const preferences;
    m_exportSettings = std::make_unique<ExportGuiSettings>(*preferences.getExportGuiSettings());
}

// Defined here because the header only forward-declares ExportGuiSettings, and the unique_ptr
// needs the complete type to delete it.
AvidSettingsDialogBase::~AvidSettingsDialogBase() = default;

bool AvidSettingsDialogBase::getAudioOnly() const
{
    return m_audioOnly->isChecked();
}

void AvidSettingsDialogBase::setAudioOnly(bool audioOnly)
{
    m_audioOnly->setChecked(audioOnly);
}

bool AvidSettingsDialogBase::getAleOnly() const
{
    return m_aleOnly->isChecked();
}

void AvidSettingsDialogBase::setAleOnly(bool aleOnly)
{
    m_aleOnly->setChecked(aleOnly);
}

QHBoxLayout* AvidSettingsDialogBase::createHLayout(QString const& label, QWidget* widget, int spacing, int left,
                                                   int top, int right, int bottom)
{
    auto* row = new QHBoxLayout;
    if (spacing >= 0)
        row->setSpacing(spacing);
    row->setContentsMargins(left, top, right, bottom);
    // The label shares the widget's parent, so the widget must not be null.
    if (!label.isEmpty())
        row->addWidget(new QLabel(label, widget->parentWidget()));
    row->addWidget(widget);
    return row;
}

QComboBox* AvidSettingsDialogBase::createComboBox()
{
    auto* box = new QComboBox(this);
    box->setMinimumWidth(80);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    box->setContentsMargins(0, 0, 0, 0);
    return box;
}

void AvidSettingsDialogBase::finishAvidLayout()
{
    for (QCheckBox* box : {m_audioOnly, m_aleOnly}) {
        auto* row = createHLayout(QString(), box, -1, 10, 0, 10, 0);
        // The stretch takes the spare width and keeps the check box at the left.
        row->addStretch();
        column()->addLayout(row);
    }
    finishLayout();
}

void AvidSettingsDialogBase::announceResolution(QSize const& size)
{
    // Stored before the signal, so a slot that calls resolution() already reads the new size.
    m_resolution = size;
    emit resolutionChanged(size);
}
