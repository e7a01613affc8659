/*
 * Edits the JPEG options and converts them to and from a document under one root key. Most
 * controls are ready after construction, but the profile list is filled only when the dialog is
 * shown. Loading and storing go through the base class helpers, while ColorProfileChoice handles
 * the two profile properties.
 */
#include "ui/export/settings/JpegExportSettingsDialog.h"

#include "export/formats/ExportFormatExporterData.h"
#include "ui/export/settings/SettingsNumberControl.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QString const jpegRoot = QStringLiteral("JPEG");
}

JpegExportSettingsDialog::JpegExportSettingsDialog(QWidget* parent)
    : FormatSettingsDialog(parent), m_writers(new SettingsNumberControl(1, 16, 16, this)),
      m_quality(new SettingsNumberControl(1, 100, 100, this)), m_xmp(new QCheckBox(tr("Include XMP"), this)),
      m_profile(TovaWidgetFactory::newComboBox(this))
{
    setWindowTitle(tr("JPEG Settings"));
    column()->addWidget(TovaWidgetFactory::newLabel(tr("Quality:"), this));
    column()->addWidget(m_quality);
    column()->addWidget(TovaWidgetFactory::newLabel(tr("Color Profile:"), this));
    column()->addWidget(m_profile.box());
    column()->addWidget(m_xmp);
    column()->addWidget(TovaWidgetFactory::newLabel(tr("Max Simultaneous Writers:"), this));
    column()->addWidget(m_writers);
    finishLayout();
}

void JpegExportSettingsDialog::showEvent(QShowEvent* event)
{
    // Runs before the base class handles the event, so the items exist by then; at later shows it
    // returns at once.
    m_profile.listOnce();
    FormatSettingsDialog::showEvent(event);
}

void JpegExportSettingsDialog::setExporterData(QString const& text)
{
    ExportFormatExporterData data(jpegRoot);
    if (!loadDocument(text, data))
        return;
    // A missing or non-numeric property gives the value the control was built with, 16 here and
    // 100 for the quality, not the value shown before the load.
    m_writers->setValue(readInt(data, QStringLiteral("MaxWriters"), 16));
    m_quality->setValue(readInt(data, QStringLiteral("Quality"), 100));
    // A document without this flag clears the box.
    m_xmp->setChecked(readFlag(data, QStringLiteral("WriteXMP"), false));
    // A profile name not in the list leaves the current choice, although the other controls have
    // already changed.
    m_profile.select(data.getProperty(QStringLiteral("ProfileName")).toString());
}

bool JpegExportSettingsDialog::storeShownSettings()
{
    ExportFormatExporterData data(jpegRoot);
    data.addProperty(QStringLiteral("MaxWriters"), m_writers->value());
    data.addProperty(QStringLiteral("Quality"), m_quality->value());
    data.addProperty(QStringLiteral("WriteXMP"), flagValue(m_xmp->isChecked()));
    // Adds both the name and the path, so the stored document carries the file as well as the item
    // text.
    m_profile.write(data);
    storeDocument(data);
    return true;
}
