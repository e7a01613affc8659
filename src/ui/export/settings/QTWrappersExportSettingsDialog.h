#pragma once

#include "ui/export/settings/FormatSettingsDialog.h"

class QCheckBox;
class TovaDropDown;

// QuickTime reference wrappers around raw clips: the FCP XML options and the wrapper kind (root
// "QTWrappers").
class QTWrappersExportSettingsDialog : public FormatSettingsDialog
{
    Q_OBJECT
public:
    explicit QTWrappersExportSettingsDialog(QWidget* parent = nullptr);

    void setExporterData(QString const& text) override;

    QCheckBox* fcpXmlCheckBox() const { return m_fcpXml; }
    QCheckBox* fcpxXmlCheckBox() const { return m_fcpxXml; }
    QCheckBox* sendToFcpCheckBox() const { return m_sendToFcp; }
    QCheckBox* framingCheckBox() const { return m_framing; }
    TovaDropDown* wrapperTypeBox() const { return m_wrapperType; }

public slots:
    void accept() override;
    void onIncludeXml();

private:
    QCheckBox* m_fcpXml;
    QCheckBox* m_fcpxXml;
    QCheckBox* m_sendToFcp;
    QCheckBox* m_framing;
    TovaDropDown* m_wrapperType;
};
