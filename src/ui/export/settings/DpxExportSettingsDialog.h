/*
 * Declares a dialog whose two combo boxes and number control are loaded from exporter-data text
 * and written back to it on OK.
 */
#pragma once

#include "ui/export/settings/FormatSettingsDialog.h"

class QComboBox;
class SettingsNumberControl;

// The DPX output's bit depth, byte order and writer count (root "DPXS").
class DpxExportSettingsDialog : public FormatSettingsDialog
{
    Q_OBJECT
public:
    explicit DpxExportSettingsDialog(QWidget* parent = nullptr);

    void setExporterData(QString const& text) override;
    // Reads the combo box directly, so unsaved edits show here before they reach the stored text.
    bool use10Bit() const;

    QComboBox* bitDepthBox() const { return m_bitDepth; }
    QComboBox* endiannessBox() const { return m_endianness; }
    SettingsNumberControl* writersControl() const { return m_writers; }

public slots:
    bool storeShownSettings() override;

private:
    QComboBox* m_bitDepth;
    QComboBox* m_endianness;
    SettingsNumberControl* m_writers;
};
