#pragma once

#include "ui/export/settings/FormatSettingsDialog.h"

class ExportFormatExporterData;
class QCheckBox;
class SettingsNumberControl;
class TovaDropDown;

// The OpenEXR output's writer count, compression with its DWA level, multi-view and the ACES flag that the
// owners set from the output transform (root "OEXR").
class OpenEXRExportSettingsDialog : public FormatSettingsDialog
{
    Q_OBJECT
public:
    explicit OpenEXRExportSettingsDialog(QWidget* parent = nullptr);

    void setExporterData(QString const& text) override;

    // Also rebuilds the stored text from the controls at once.
    void setAces(bool aces);
    bool getAces() const;
    int getMaxWriters() const;
    int getCompression() const;
    int getDWACompressionLevel() const;
    bool getMultiview() const;
    void setMaxWriters(int writers);
    void setCompression(int compression);
    void setDWACompressionLevel(int level);
    void setMultiview(bool multiview);

    void saveExporterDataXml();
    bool decodeExporterXmlString(QString const& text);
    void decodeExporterData(ExportFormatExporterData const& data);

    TovaDropDown* compressionBox() const { return m_compression; }
    SettingsNumberControl* dwaControl() const { return m_dwaLevel; }
    SettingsNumberControl* writersControl() const { return m_writers; }
    QCheckBox* multiViewCheckBox() const { return m_multiView; }

public slots:
    bool storeShownSettings() override;
    void onCompressionChanged(int index);

private:
    SettingsNumberControl* m_writers;
    TovaDropDown* m_compression;
    SettingsNumberControl* m_dwaLevel;
    QCheckBox* m_multiView;
    QCheckBox* m_aces;
};
