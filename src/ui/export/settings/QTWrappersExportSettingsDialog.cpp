/*
 * Builds the settings dialog for the "QTWrappers" document and moves values between that document
 * and the widgets. setExporterData() reads a document into the check boxes and the wrapper
 * drop-down, and storeShownSettings() builds a fresh one from what they show. Both use the same
 * property names, so a name changed on one side must change on the other. The result of
 * m_xml.apply() decides whether the drop-down is enabled, both after a click and after a load.
 */
#include "ui/export/settings/QTWrappersExportSettingsDialog.h"

#include "export/formats/ExportFormatExporterData.h"
#include "ui/export/settings/FcpXmlOptions.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QVBoxLayout>

QTWrappersExportSettingsDialog::QTWrappersExportSettingsDialog(QWidget* parent)
    : FormatSettingsDialog(parent), m_xml(this, tr("Send To FCP")), m_wrapperType(new TovaDropDown(this))
{
    setWindowTitle(tr("QT Wrapper Settings"));
    // The number is the item's data, by which setExporterData() finds the row again: a stored 4
    // selects "M", which sits in row 2.
    m_wrapperType->addItem(QStringLiteral("F"), 1);
    m_wrapperType->addItem(QStringLiteral("H"), 2);
    m_wrapperType->addItem(QStringLiteral("M"), 4);
    m_wrapperType->addItem(QStringLiteral("P"), 8);
    m_wrapperType->setEnabled(false);

    auto* group = new QGroupBox(tr("FCP XML"), this);
    auto* layout = new QVBoxLayout(group);
    for (QCheckBox* box : {m_xml.fcpXml, m_xml.fcpxXml, m_xml.sendToFcp, m_xml.framing}) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(10, 0, 10, 0);
        row->addWidget(box);
        layout->addLayout(row);
    }
    auto* typeRow = new QHBoxLayout;
    typeRow->setContentsMargins(10, 0, 10, 0);
    typeRow->addWidget(TovaWidgetFactory::newLabel(tr("QT Wrapper Type:"), group));
    typeRow->addWidget(m_wrapperType);
    layout->addLayout(typeRow);
    column()->addWidget(group);
    finishLayout();

    // A user's click emits clicked but setChecked() does not, which is why setExporterData() calls
    // onIncludeXml() itself.
    connect(m_xml.fcpXml, &QCheckBox::clicked, this, &QTWrappersExportSettingsDialog::onIncludeXml);
    connect(m_xml.fcpxXml, &QCheckBox::clicked, this, &QTWrappersExportSettingsDialog::onIncludeXml);
}

void QTWrappersExportSettingsDialog::onIncludeXml()
{
    m_wrapperType->setEnabled(m_xml.apply());
}

void QTWrappersExportSettingsDialog::setExporterData(QString const& text)
{
    ExportFormatExporterData data(QStringLiteral("QTWrappers"));
    // When the text cannot be loaded, the method returns before it sets a widget.
    if (!loadDocument(text, data))
        return;
    m_xml.load(data);
    m_wrapperType->setCurrentIndex(m_wrapperType->findData(readInt(data, QStringLiteral("WrapperLink"), 1)));
    onIncludeXml();
}

bool QTWrappersExportSettingsDialog::storeShownSettings()
{
    ExportFormatExporterData data(QStringLiteral("QTWrappers"));
    data.addProperty(QStringLiteral("FCPXML"), flagValue(m_xml.fcpXml->isChecked()));
    data.addProperty(QStringLiteral("FCPX_XML"), flagValue(m_xml.fcpxXml->isChecked()));
    data.addProperty(QStringLiteral("SendToFcp"), flagValue(m_xml.sendToFcp->isChecked()));
    data.addProperty(QStringLiteral("WrapperLink"), chosenValue(m_wrapperType));
    data.addProperty(QStringLiteral("Framing"), flagValue(m_xml.framing->isChecked()));
    storeDocument(data);
    return true;
}
