/*
 * Declares a dialog around one number control; writersControl() hands out the live control, so a
 * value set through it is what the next save writes.
 */
#pragma once

#include "ui/export/settings/FormatSettingsDialog.h"

class SettingsNumberControl;

// The SGI output's writer count (root "SGI").
class SGIExportSettingsDialog : public FormatSettingsDialog
{
    Q_OBJECT
public:
    explicit SGIExportSettingsDialog(QWidget* parent = nullptr);

    void setExporterData(QString const& text) override;
    SettingsNumberControl* writersControl() const { return m_writers; }

public slots:
    bool storeShownSettings() override;

private:
    SettingsNumberControl* m_writers;
};
