/*
 * Declares a dialog that keeps its FCP XML check boxes in one FcpXmlOptions value, with the
 * wrapper drop-down beside it. The accessors hand out the live widgets, so a change made through
 * them is what storeShownSettings() later saves.
 */
#pragma once

#include "ui/export/settings/FcpXmlOptions.h"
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

    QCheckBox* fcpXmlCheckBox() const { return m_xml.fcpXml; }
    QCheckBox* fcpxXmlCheckBox() const { return m_xml.fcpxXml; }
    QCheckBox* sendToFcpCheckBox() const { return m_xml.sendToFcp; }
    QCheckBox* framingCheckBox() const { return m_xml.framing; }
    TovaDropDown* wrapperTypeBox() const { return m_wrapperType; }

public slots:
    bool storeShownSettings() override;
    void onIncludeXml();

private:
    FcpXmlOptions m_xml;
    // Created with the dialog as parent, so Qt deletes it.
    TovaDropDown* m_wrapperType;
};
