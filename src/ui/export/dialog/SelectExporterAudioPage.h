#pragma once

#include <QWidget>

#include <array>

class ExportFormat;
class ExportPreset;
class QCheckBox;
class QLabel;
class QPushButton;

// The "Audio" tab: which of the twelve audio track channels go into the export, as the format's track mask.
class SelectExporterAudioPage : public QWidget
{
    Q_OBJECT
public:
    static int const ChannelCount = 12;

    explicit SelectExporterAudioPage(QWidget* parent = nullptr);

    void setPreset(ExportPreset const& preset);
    void getPreset(ExportPreset& preset) const;
    void setFormat(ExportFormat const& format);
    void getFormat(ExportFormat& format) const;
    void updateWidgets() { updateEnabledWidgets(); }
    void updateEnabledWidgets();
    // Shows or hides the note that what is exported has no sound.
    void showNoSoundNote(bool show);

    QCheckBox* enabledBox() const { return m_enabled; }
    QCheckBox* channelBox(int channel) const { return m_channels[static_cast<std::size_t>(channel - 1)]; }
    QPushButton* selectAllButton() const { return m_selectAll; }
    QPushButton* clearAllButton() const { return m_clearAll; }
    QLabel* noSoundNote() const { return m_noSound; }

public slots:
    void onEnabledToggled(bool enabled);
    void onSelectAllTrackChannels();
    void onClearAllTrackChannels();

private:
    QCheckBox* m_enabled;
    std::array<QCheckBox*, ChannelCount> m_channels{};
    QPushButton* m_selectAll;
    QPushButton* m_clearAll;
    QLabel* m_noSound;
};
