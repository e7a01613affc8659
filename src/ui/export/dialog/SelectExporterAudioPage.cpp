/*
 * Shows the audio channels of an export as check boxes under one Enabled box and converts them to
 * and from a format's trackAudioMask, where bit 0 stands for channel 1. setPreset and getPreset
 * hand the preset's first format to setFormat and getFormat, and do nothing when there is none.
 * The check boxes themselves hold the state between those calls. The mask is all that is stored,
 * so an unticked Enabled box is saved as 0 and recognised by that 0 on loading.
 */
#include "ui/export/dialog/SelectExporterAudioPage.h"

#include "export/formats/ExportPreset.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SelectExporterAudioPage::SelectExporterAudioPage(QWidget* parent)
    : QWidget(parent), m_enabled(new QCheckBox(QStringLiteral("Enabled"))),
      m_selectAll(TovaWidgetFactory::newPushButton(QStringLiteral("Select All"))),
      m_clearAll(TovaWidgetFactory::newPushButton(QStringLiteral("Clear All"))),
      m_noSound(new QLabel(QStringLiteral("The timeline has no sound: the export will have no audio.")))
{
    auto* layout = new QVBoxLayout(this);
    auto* enabledRow = new QHBoxLayout;
    enabledRow->addStretch();
    enabledRow->addWidget(m_enabled);
    enabledRow->addStretch();
    layout->addLayout(enabledRow);
    m_noSound->setObjectName(QStringLiteral("noSoundNote"));
    m_noSound->setAlignment(Qt::AlignCenter);
    m_noSound->setVisible(false);
    layout->addWidget(m_noSound);

    auto* group = new QGroupBox(QStringLiteral("Audio Track Channels"));
    auto* groupLayout = new QVBoxLayout(group);
    auto* gridRow = new QHBoxLayout;
    auto* grid = new QGridLayout;
    for (int n = 1; n <= ChannelCount; ++n) {
        auto* box = new QCheckBox(QString::number(n));
        m_channels[static_cast<std::size_t>(n - 1)] = box;
        // Four boxes to a row: channel 7 lands in row 1, column 2.
        grid->addWidget(box, (n - 1) / 4, (n - 1) % 4);
    }
    for (int column = 0; column < 4; ++column)
        grid->setColumnMinimumWidth(column, 50);
    gridRow->addStretch();
    gridRow->addLayout(grid);
    gridRow->addStretch();
    groupLayout->addLayout(gridRow);
    auto* buttonRow = new QHBoxLayout;
    m_selectAll->setFixedSize(100, 22);
    m_clearAll->setFixedSize(100, 22);
    buttonRow->addStretch();
    buttonRow->addWidget(m_selectAll);
    buttonRow->addWidget(m_clearAll);
    buttonRow->addStretch();
    groupLayout->addLayout(buttonRow);

    auto* column = new QVBoxLayout;
    column->addWidget(group);
    column->addStretch();
    auto* centred = new QHBoxLayout;
    centred->addStretch();
    centred->addLayout(column);
    centred->addStretch();
    layout->addLayout(centred);

    // toggled also fires when code changes the tick, so setFormat greys or frees the channel boxes
    // without a call of its own.
    connect(m_enabled, &QCheckBox::toggled, this, &SelectExporterAudioPage::onEnabledToggled);
    connect(m_selectAll, &QPushButton::clicked, this, &SelectExporterAudioPage::onSelectAllTrackChannels);
    connect(m_clearAll, &QPushButton::clicked, this, &SelectExporterAudioPage::onClearAllTrackChannels);

    // A new page starts with all twelve channels on, which getFormat would store as 0xFFF.
    m_enabled->setChecked(true);
    updateEnabledWidgets();
    onSelectAllTrackChannels();
}

void SelectExporterAudioPage::setPreset(ExportPreset const& preset)
{
    if (!preset.formats.isEmpty() && preset.formats.first())
        setFormat(*preset.formats.first());
}

void SelectExporterAudioPage::getPreset(ExportPreset& preset) const
{
    if (!preset.formats.isEmpty() && preset.formats.first())
        getFormat(*preset.formats.first());
}

void SelectExporterAudioPage::setFormat(ExportFormat const& format)
{
    std::uint64_t const mask = format.trackAudioMask;
    // A mask of 0 unticks Enabled but leaves the channel ticks as they were, so ticking Enabled
    // again brings the former choice back.
    m_enabled->setChecked(mask != 0);
    if (mask == 0)
        return;
    // Mask 5 ticks channels 1 and 3 and clears the rest. Bits above the twelfth are not shown, and
    // getFormat does not carry them over.
    for (int n = 1; n <= ChannelCount; ++n)
        channelBox(n)->setChecked((mask >> (n - 1)) & 1u);
}

void SelectExporterAudioPage::getFormat(ExportFormat& format) const
{
    std::uint64_t mask = 0;
    // Enabled with no channel ticked also gives 0, which setFormat reads back as disabled.
    if (m_enabled->isChecked()) {
        for (int n = 1; n <= ChannelCount; ++n) {
            if (channelBox(n)->isChecked())
                mask |= std::uint64_t(1) << (n - 1);
        }
    }
    format.trackAudioMask = mask;
}

void SelectExporterAudioPage::updateEnabledWidgets()
{
    bool const enabled = m_enabled->isChecked();
    for (QCheckBox* box : m_channels)
        box->setEnabled(enabled);
    m_selectAll->setEnabled(enabled);
    m_clearAll->setEnabled(enabled);
}

void SelectExporterAudioPage::showNoSoundNote(bool show)
{
    m_noSound->setVisible(show);
}

void SelectExporterAudioPage::onEnabledToggled(bool enabled)
{
    // Coming from the signal this changes nothing. Called directly it moves the tick, and the
    // nested toggled signal ends here because the second setChecked finds the value already set.
    m_enabled->setChecked(enabled);
    updateEnabledWidgets();
}

void SelectExporterAudioPage::onSelectAllTrackChannels()
{
    for (QCheckBox* box : m_channels)
        box->setChecked(true);
}

void SelectExporterAudioPage::onClearAllTrackChannels()
{
    for (QCheckBox* box : m_channels)
        box->setChecked(false);
}
