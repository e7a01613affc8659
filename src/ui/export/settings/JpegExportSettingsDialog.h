/*
 * Declares the JPEG dialog, which combines the base class's text handling with a profile list that
 * is filled late.
 */
#pragma once

#include "ui/export/settings/ColorProfileChoice.h"
#include "ui/export/settings/FormatSettingsDialog.h"

class QCheckBox;
class QComboBox;
class SettingsNumberControl;

// The JPEG output's quality, colour profile, XMP and writer count (root "JPEG").
class JpegExportSettingsDialog : public FormatSettingsDialog
{
    Q_OBJECT
public:
    explicit JpegExportSettingsDialog(QWidget* parent = nullptr);

    void setExporterData(QString const& text) override;

    SettingsNumberControl* qualityControl() const { return m_quality; }
    SettingsNumberControl* writersControl() const { return m_writers; }
    // Gets its items at the first show, so it has no choice to read before then.
    QComboBox* profileBox() const { return m_profile.box(); }
    QCheckBox* xmpCheckBox() const { return m_xmp; }

public slots:
    bool storeShownSettings() override;

protected:
    // Overridden to fill the profile list just before the dialog appears.
    void showEvent(QShowEvent* event) override;

private:
    SettingsNumberControl* m_writers;
    SettingsNumberControl* m_quality;
    QCheckBox* m_xmp;
    // Held by value, hence the full include above; the combo box it points to belongs to the
    // dialog.
    ColorProfileChoice m_profile;
};
