/*
 * Edits the encoder options and stores them as name and value fields instead of the property
 * document most helpers of the base class work on. setExporterData() therefore parses the text
 * itself, applies each field it recognises and keeps the text at the end. storeShownSettings()
 * writes the field names that the loader looks for, so names and value spellings must match in
 * both methods.
 */
#include "ui/export/settings/GlimmetExportSettingsDialog.h"

#include "core/Logger.h"
#include "export/formats/ExportFormatExporterData.h"
#include "ui/export/settings/PluginSettingsDocument.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QDomDocument>
#include <QFormLayout>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// The loader compares with exactly "true", so the spelling and lower case matter.
QString trueOrFalse(QCheckBox const* box)
{
    return box->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

GlimmetExportSettingsDialog::GlimmetExportSettingsDialog(QWidget* parent)
    : FormatSettingsDialog(parent), m_frameRate(TovaWidgetFactory::newComboBox(this)),
      m_quality(TovaWidgetFactory::newComboBox(this)), m_distribution(TovaWidgetFactory::newComboBox(this)),
      m_posterFrame(new QCheckBox(tr("Generate Poster Frame"), this)),
      m_hdcp(new QCheckBox(tr("Require HDCP on Playback"), this)),
      m_uncompressed(new QCheckBox(tr("Uncompressed Audio"), this))
{
    setWindowTitle(tr("GLencode Settings"));
    // These texts are stored through currentText() and matched again on load, so they are left
    // untranslated; a changed text would no longer match documents already stored.
    m_frameRate->addItems({"23.98", "24", "25", "29.97"});
    m_quality->addItems({"Standard (9 Mbps)", "Premium (18 Mbps)", "Cinema (36 Mbps)"});
    m_quality->setCurrentIndex(1);
    m_distribution->addItems({"Quorin", "Not restricted"});
    // Shown but not for the user to pick; a loaded document may still choose it.
    if (auto* model = qobject_cast<QStandardItemModel*>(m_distribution->model()))
        model->item(0)->setEnabled(false);
    m_distribution->setCurrentIndex(1);
    m_posterFrame->setChecked(true);
    m_hdcp->setChecked(true);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(tr("Frame Rate:"), m_frameRate);
    form->addRow(tr("Quality:"), m_quality);
    form->addRow(tr("Distribution:"), m_distribution);
    column()->addLayout(form);
    column()->addWidget(m_posterFrame);
    column()->addWidget(m_hdcp);
    column()->addWidget(m_uncompressed);
    finishLayout();
    // Connected after the opening index is set, so building the dialog does not call the slot.
    connect(m_distribution, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &GlimmetExportSettingsDialog::onDistributionChanged);
}

void GlimmetExportSettingsDialog::setExporterData(QString const& text)
{
    QDomDocument document;
    if (!ExportFormatExporterData::parseDocument(text, document)) {
        Logger::Instance().log(Logger::LevelInfo, "Failed to parse exporter data");
        return;
    }
    // Finds the fields at any depth below the root element, not only its direct children.
    QDomNodeList const fields = document.documentElement().elementsByTagName(QStringLiteral("Field"));
    // A document that parses but has no fields changes neither the controls nor the stored text.
    if (fields.isEmpty())
        return;
    // Fields are applied in document order, so of two with the same recognised name the later
    // usable value wins. An option without a field keeps its control's current state.
    for (int i = 0; i < fields.size(); ++i) {
        QDomElement const field = fields.at(i).toElement();
        QString const name = field.firstChildElement(QStringLiteral("Name")).text();
        QString const value = field.firstChildElement(QStringLiteral("Value")).text();
        if (name == QLatin1String("qualityOption")) {
            // Both the short names and the full item texts are accepted. "Draft" selects the first
            // item, so the next store writes "Standard (9 Mbps)" in its place; an unknown quality
            // changes nothing.
            if (value == QLatin1String("Draft") || value == QLatin1String("Standard") ||
                value == QLatin1String("Standard (9 Mbps)"))
                m_quality->setCurrentIndex(0);
            else if (value == QLatin1String("Premium") || value == QLatin1String("Premium (18 Mbps)"))
                m_quality->setCurrentIndex(1);
            else if (value == QLatin1String("Cinema") || value == QLatin1String("Cinema (36 Mbps)"))
                m_quality->setCurrentIndex(2);
        } else if (name == QLatin1String("framerateOption")) {
            // Only a whole match counts: "24" selects the second item, while "24.0" finds none and
            // keeps the choice.
            int const index = m_frameRate->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (index >= 0)
                m_frameRate->setCurrentIndex(index);
        } else if (name == QLatin1String("licenseOption")) {
            // Lower-casing makes the comparison ignore case, so "Restricted" selects the first
            // item too.
            QString const lower = value.toLower();
            // Every other value, an empty one included, falls to the unrestricted item. Setting
            // the index from code works even for the disabled item.
            m_distribution->setCurrentIndex(lower == QLatin1String("quorin") || lower == QLatin1String("restricted")
                                                ? 0
                                                : 1);
        } else if (name == QLatin1String("posterFrameOption")) {
            // "1" or "True" clears the box, because only the exact text "true" sets it; the two
            // options below follow the same rule.
            m_posterFrame->setChecked(value == QLatin1String("true"));
        } else if (name == QLatin1String("hdcpOption")) {
            m_hdcp->setChecked(value == QLatin1String("true"));
        } else if (name == QLatin1String("uncompressedOption")) {
            m_uncompressed->setChecked(value == QLatin1String("true"));
        }
    }
    // Reached only when at least one field was found; the text is kept whole, including fields not
    // recognised above.
    setStoredText(text);
}

bool GlimmetExportSettingsDialog::storeShownSettings()
{
    // The frame rate is passed in both lists; on load it is taken from the framerateOption field.
    setStoredText(PluginSettingsDocument::write(
        {{QStringLiteral("FrameRate"), m_frameRate->currentText()}},
        {{QStringLiteral("qualityOption"), m_quality->currentText()},
         {QStringLiteral("framerateOption"), m_frameRate->currentText()},
         {QStringLiteral("licenseOption"), m_distribution->currentText()},
         {QStringLiteral("posterFrameOption"), trueOrFalse(m_posterFrame)},
         {QStringLiteral("hdcpOption"), trueOrFalse(m_hdcp)},
         {QStringLiteral("uncompressedOption"), trueOrFalse(m_uncompressed)}}));
    return true;
}
