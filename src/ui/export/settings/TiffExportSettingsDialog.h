/*
 * Declares the format dialog that overrides how FormatSettingsDialog takes in exporter text,
 * stores the shown settings and handles being shown, and hands its own controls out through plain
 * accessors.
 */
#pragma once

#include "ui/export/settings/ColorProfileChoice.h"
#include "ui/export/settings/FormatSettingsDialog.h"

class QCheckBox;
class QComboBox;
class SettingsNumberControl;

// The TIFF output's bit depth, byte order, compression, colour profile, XMP and writer count (root "TIFF").
class TiffExportSettingsDialog : public FormatSettingsDialog
{
    Q_OBJECT
public:
    explicit TiffExportSettingsDialog(QWidget* parent = nullptr);

    void setExporterData(QString const& text) override;

    QComboBox* bitDepthBox() const { return m_bitDepth; }
    QComboBox* endiannessBox() const { return m_endianness; }
    QCheckBox* compressionCheckBox() const { return m_compression; }
    SettingsNumberControl* writersControl() const { return m_writers; }
    QComboBox* profileBox() const { return m_profile.box(); }
    QCheckBox* xmpCheckBox() const { return m_xmp; }

public slots:
    bool storeShownSettings() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // These pointers have no initializer, so the constructor must set them before an accessor is
    // called.
    QComboBox* m_bitDepth;
    QComboBox* m_endianness;
    QCheckBox* m_compression;
    SettingsNumberControl* m_writers;
    // Held by value, so its header is included above instead of a forward declaration.
    ColorProfileChoice m_profile;
    QCheckBox* m_xmp;
};
