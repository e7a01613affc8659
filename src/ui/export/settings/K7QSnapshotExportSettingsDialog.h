#pragma once

#include "ui/export/settings/FormatSettingsDialog.h"

class QCheckBox;

// One-frame K7Q snapshots of the stills exporter: sidecar and framing (root "K7QSNAPSHOT").
class K7QSnapshotExportSettingsDialog : public FormatSettingsDialog
{
    Q_OBJECT
public:
    explicit K7QSnapshotExportSettingsDialog(QWidget* parent = nullptr);

    void setExporterData(QString const& text) override;
    QCheckBox* sidecarCheckBox() const { return m_sidecar; }
    QCheckBox* framingCheckBox() const { return m_framing; }

public slots:
    bool storeShownSettings() override;

private:
    QCheckBox* m_sidecar;
    QCheckBox* m_framing;
};
