/*
 * Builds two checkboxes that exclude each other yet may both be off, and copies them to and from a
 * preset. Each box's toggled signal runs a slot that clears the other box, so the rule holds for
 * clicks and for setPreset alike.
 */
#include "ui/export/dialog/SelectExporterFramesPage.h"

#include "export/formats/ExportPreset.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

SelectExporterFramesPage::SelectExporterFramesPage(QWidget* parent)
    : QWidget(parent),
      m_markersOnly(new QCheckBox(QStringLiteral("Export Markers Only"))),
      m_stillsOnly(new QCheckBox(QStringLiteral("Export Stills Only")))
{
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Export"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_markersOnly);
    groupLayout->addWidget(m_stillsOnly);
    layout->addWidget(group);
    layout->addStretch(1);
    connect(m_markersOnly, &QCheckBox::toggled, this, &SelectExporterFramesPage::onMarkersOnlyChecked);
    connect(m_stillsOnly, &QCheckBox::toggled, this, &SelectExporterFramesPage::onStillsOnlyChecked);
}

void SelectExporterFramesPage::getPreset(ExportPreset& preset) const
{
    preset.markersOnly = m_markersOnly->isChecked();
    preset.stillsOnly = m_stillsOnly->isChecked();
}

void SelectExporterFramesPage::setPreset(ExportPreset const& preset)
{
    // If a preset has both flags set, stills win: checking the second box runs
    // onStillsOnlyChecked, which clears the markers box again.
    m_markersOnly->setChecked(preset.markersOnly);
    m_stillsOnly->setChecked(preset.stillsOnly);
}

void SelectExporterFramesPage::onMarkersOnlyChecked(bool checked)
{
    // Only a check acts. The uncheck it causes reaches the other slot as false and ends there.
    if (checked)
        m_stillsOnly->setChecked(false);
}

void SelectExporterFramesPage::onStillsOnlyChecked(bool checked)
{
    if (checked)
        m_markersOnly->setChecked(false);
}
