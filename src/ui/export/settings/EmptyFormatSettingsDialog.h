#pragma once

#include "ui/export/settings/FormatSettingsDialog.h"

// A format with no options: its exporter data is an empty document under its root.
class EmptyFormatSettingsDialog : public FormatSettingsDialog
{
    Q_OBJECT
public:
    EmptyFormatSettingsDialog(QString const& title, QString const& root, QWidget* parent = nullptr);

    void setExporterData(QString const& text) override;

public slots:
    bool storeShownSettings() override;

private:
    QString m_root;
};

class IntelMediaExportSettingsDialog : public EmptyFormatSettingsDialog
{
    Q_OBJECT
public:
    explicit IntelMediaExportSettingsDialog(QWidget* parent = nullptr);
};

class NvidiaH264ExportSettingsDialog : public EmptyFormatSettingsDialog
{
    Q_OBJECT
public:
    explicit NvidiaH264ExportSettingsDialog(QWidget* parent = nullptr);
};
