/*
 * Builds the export dialog around five tabs and spreads one preset over them. The format page is
 * in charge: its signals switch the other tabs and single options on and off for the chosen
 * format, and its checkValid decides whether the dialog may close. setPreset and getPreset visit
 * the pages in the same order, format page first. The presence of a top widget selects between
 * exporting and editing a named preset.
 */
#include "ui/export/dialog/SelectExporterDialog.h"

#include "ui/export/dialog/SelectExporterAudioPage.h"
#include "ui/export/dialog/SelectExporterBurnInPage.h"
#include "ui/export/dialog/SelectExporterFormatPage.h"
#include "ui/export/dialog/SelectExporterFramesPage.h"
#include "ui/export/dialog/SelectExporterOptionsPage.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <boost/make_shared.hpp>

// The pages are created without a parent and are adopted by the tab widget when their tabs are
// added.
SelectExporterDialog::SelectExporterDialog(boost::shared_ptr<PluginManager> const& plugins, QWidget* topWidget,
                                           QWidget* parent)
    : TovaDialog(parent),
      m_format(new SelectExporterFormatPage(plugins)),
      m_burnIn(new SelectExporterBurnInPage),
      m_audio(new SelectExporterAudioPage),
      m_options(new SelectExporterOptionsPage),
      m_frames(new SelectExporterFramesPage),
      m_tabs(new QTabWidget),
      m_top(topWidget),
      m_plugins(plugins)
{
    if (m_top)
        setWindowTitle(QStringLiteral("Export"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(20, 10, 20, 10);
    outer->addLayout(inner);
    inner->addSpacing(18);
    if (m_top) {
        inner->addWidget(m_top);
    } else {
        // The name field exists in this branch alone; with a top widget m_name stays null, which
        // is why setPreset and getPreset test it.
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Preset:")));
        row->addSpacing(3);
        m_name = new QLineEdit(QStringLiteral("newPreset"));
        m_name->setObjectName(QStringLiteral("presetLineEdit"));
        m_name->setAttribute(Qt::WA_MacShowFocusRect, false);
        // The proposed name is selected so that typing replaces it.
        m_name->selectAll();
        row->addWidget(m_name);
        row->addStretch(1);
        inner->addLayout(row);
    }
    inner->addSpacing(20);
    // The order fixes the tab indexes that the enable slots below use: Burn In 1, Audio 2, Options
    // 3, Frames 4. Moving a tab means changing those slots too.
    m_tabs->addTab(m_format, QStringLiteral("Format"));
    m_tabs->addTab(m_burnIn, QStringLiteral("Burn In"));
    m_tabs->addTab(m_audio, QStringLiteral("Audio"));
    m_tabs->addTab(m_options, QStringLiteral("Options"));
    m_tabs->addTab(m_frames, QStringLiteral("Frames"));
    inner->addWidget(m_tabs);
    inner->addSpacing(20);
    QDialogButtonBox* buttons = TovaWidgetFactory::newOkCancelConnectedButtonBox(this);
    if (QAbstractButton* ok = TovaWidgetFactory::getOkButton(buttons))
        ok->setText(m_top ? QStringLiteral("Export") : QStringLiteral("Save"));
    inner->addWidget(buttons);
    inner->addSpacing(15);

    // Connected before the first updateWidgets call, since that call makes the format page send
    // the states for its chosen format; sent earlier, they would be lost.
    connect(m_format, &SelectExporterFormatPage::enableBurnInTab, this, &SelectExporterDialog::enableBurnInTab);
    connect(m_format, &SelectExporterFormatPage::enableAudioTab, this, &SelectExporterDialog::enableAudioTab);
    connect(m_format, &SelectExporterFormatPage::enableOptionsTab, this, &SelectExporterDialog::enableOptionsTab);
    connect(m_format, &SelectExporterFormatPage::enableFramesTab, this, &SelectExporterDialog::enableFramesTab);
    connect(m_format, &SelectExporterFormatPage::enableSMPTE, m_options, &SelectExporterOptionsPage::enableSMPTE);
    connect(m_format, &SelectExporterFormatPage::setSMPTE, m_options, &SelectExporterOptionsPage::setSMPTE);
    connect(m_format, &SelectExporterFormatPage::enableSoftwareScaling, m_options,
            &SelectExporterOptionsPage::enableSoftwareScaling);
    connect(m_format, &SelectExporterFormatPage::enableUseVoltrun, m_options,
            &SelectExporterOptionsPage::enableUseVoltrun);
    connect(m_format, &SelectExporterFormatPage::enable3DOption, m_options,
            &SelectExporterOptionsPage::enable3DOption);
    connect(m_format, &SelectExporterFormatPage::enableTimecodeMode, m_options,
            &SelectExporterOptionsPage::enableTimcodeOption);

    // First of the five, so that tabs and options take on the state of the initially chosen
    // format.
    m_format->updateWidgets();
    m_burnIn->updateWidgets();
    m_audio->updateWidgets();
    m_options->updateWidgets();
    m_frames->updateWidgets();
    TovaDialog::setFixedSize();
}

void SelectExporterDialog::setPreset(ExportPreset const& preset, bool copyMode)
{
    QString name = preset.name;
    if (copyMode)
        name += QStringLiteral(" Copy");
    if (!m_top && m_name) {
        m_name->setText(name);
        m_name->selectAll();
    }
    // The format page goes first because loading it can send setSMPTE(false) and other option
    // signals to the options page. The options page is loaded after that, so the preset's own
    // values have the last word.
    m_format->setPreset(preset);
    m_burnIn->setPreset(preset);
    m_audio->setPreset(preset);
    m_options->setPreset(preset);
    m_frames->setPreset(preset);
}

void SelectExporterDialog::setPreset(ExportPresetPtr const& preset)
{
    // A null preset leaves the dialog as it is.
    if (preset)
        setPreset(*preset, false);
}

void SelectExporterDialog::getPreset(ExportPreset& preset) const
{
    // The pages write into the first format and skip an empty list, so without this entry a fresh
    // preset would come back without their settings.
    if (preset.formats.isEmpty())
        preset.formats.append(boost::make_shared<ExportFormat>());
    // With a top widget the preset keeps the name it came with.
    if (!m_top && m_name)
        preset.name = m_name->text();
    m_format->getPreset(preset);
    m_burnIn->getPreset(preset);
    m_audio->getPreset(preset);
    m_options->getPreset(preset);
    m_frames->getPreset(preset);
}

void SelectExporterDialog::enableBurnInTab(bool enabled)
{
    m_tabs->setTabEnabled(1, enabled);
}

void SelectExporterDialog::enableAudioTab(bool enabled)
{
    m_tabs->setTabEnabled(2, enabled);
}

void SelectExporterDialog::enableOptionsTab(bool enabled)
{
    m_tabs->setTabEnabled(3, enabled);
}

void SelectExporterDialog::enableFramesTab(bool enabled)
{
    m_tabs->setTabEnabled(4, enabled);
}

void SelectExporterDialog::accept()
{
    // When the check fails, checkValid has already told the user why, and the dialog stays open
    // with its settings intact.
    if (m_format->checkValid())
        TovaDialog::accept();
}
