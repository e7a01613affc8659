#pragma once

#include "ui/export/settings/FormatSettingsDialog.h"

#include <QSize>

#include <memory>

class ExportGuiSettings;
class QCheckBox;
class QComboBox;
class QHBoxLayout;

// What the two Avid dialogs share: "Audio Only" and "ALE Only", which the owner copies into the export
// format rather than the exporter data, the output frame size announced on accept, and the export
// preferences read once when the dialog is built.
class AvidSettingsDialogBase : public FormatSettingsDialog
{
    Q_OBJECT
public:
    explicit AvidSettingsDialogBase(QWidget* parent = nullptr);
    ~AvidSettingsDialogBase() override;

    bool getAudioOnly() const;
    void setAudioOnly(bool audioOnly);
    bool getAleOnly() const;
    void setAleOnly(bool aleOnly);
    QSize resolution() const { return m_resolution; }

    // A row of a label (when the text is not empty) and the widget; a negative spacing is left alone.
    static QHBoxLayout* createHLayout(QString const& label, QWidget* widget, int spacing, int left, int top,
                                      int right, int bottom);
    QComboBox* createComboBox();

signals:
    void resolutionChanged(QSize const& size);

protected:
    ExportGuiSettings const& exportSettings() const { return *m_exportSettings; }
    // The two check-box rows and the button box.
    void finishAvidLayout();
    void announceResolution(QSize const& size);

private:
    std::unique_ptr<ExportGuiSettings> m_exportSettings;
    QCheckBox* m_audioOnly;
    QCheckBox* m_aleOnly;
    QSize m_resolution{1920, 1080};
};
