#include "ui/export/settings/JpegExportSettingsDialog.h"

#include "export/formats/ExportFormatExporterData.h"
#include "ui/export/settings/ColorProfileChoice.h"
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
    column()->addWidget(m_profile);
    column()->addWidget(m_xmp);
    column()->addWidget(TovaWidgetFactory::newLabel(tr("Max Simultaneous Writers:"), this));
    column()->addWidget(m_writers);
    finishLayout();
}

void JpegExportSettingsDialog::showEvent(QShowEvent* event)
{
    if (!m_profilesListed) {
        m_profilesListed = true;
        ColorProfileChoice::fill(m_profile);
    }
    FormatSettingsDialog::showEvent(event);
}

void JpegExportSettingsDialog::setExporterData(QString const& text)
{
    ExportFormatExporterData data(jpegRoot);
    if (!loadDocument(text, data))
        return;
    m_writers->setValue(readInt(data, QStringLiteral("MaxWriters"), 16));
    m_quality->setValue(readInt(data, QStringLiteral("Quality"), 100));
    m_xmp->setChecked(readFlag(data, QStringLiteral("WriteXMP"), false));
    QString name = data.getProperty(QStringLiteral("ProfileName")).toString();
    if (name.isEmpty())
        name = QStringLiteral("None");
    int const index = m_profile->findText(name, Qt::MatchExactly);
    if (index >= 0)
        m_profile->setCurrentIndex(index);
}

void JpegExportSettingsDialog::accept()
{
    bool const chosen = m_profile->currentIndex() >= 0;
    ExportFormatExporterData data(jpegRoot);
    data.addProperty(QStringLiteral("MaxWriters"), m_writers->value());
    data.addProperty(QStringLiteral("Quality"), m_quality->value());
    data.addProperty(QStringLiteral("WriteXMP"), m_xmp->isChecked() ? 1 : 0);
    data.addProperty(QStringLiteral("ProfileName"), chosen ? m_profile->currentText() : QStringLiteral("None"));
    data.addProperty(QStringLiteral("ProfilePath"), chosen ? m_profile->currentData().toString() : QString());
    storeDocument(data);
    QDialog::accept();
}
