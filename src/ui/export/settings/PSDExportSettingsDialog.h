/*
 * Edits the PSD settings through two controls: setExporterData fills them from the stored text,
 * and storeShownSettings builds that text again from what they show.
 */
#pragma once

#include "ui/export/settings/FormatSettingsDialog.h"

class QCheckBox;
class SettingsNumberControl;

// The PSD output's writer count and XMP (root "PSD").
class PSDExportSettingsDialog : public FormatSettingsDialog
{
    Q_OBJECT
public:
    explicit PSDExportSettingsDialog(QWidget* parent = nullptr);

    void setExporterData(QString const& text) override;

    SettingsNumberControl* writersControl() const { return m_writers; }
    QCheckBox* xmpCheckBox() const { return m_xmp; }

public slots:
    bool storeShownSettings() override;

private:
    SettingsNumberControl* m_writers;
    QCheckBox* m_xmp;
};
