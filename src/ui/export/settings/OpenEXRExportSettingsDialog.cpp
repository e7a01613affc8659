/*
 * Edits the OpenEXR writer options and converts them to and from an "OEXR" property document.
 * Loading runs from setExporterData through decodeExporterXmlString to decodeExporterData, which
 * fills the widgets. The widgets hold the current values: the getters read them, and
 * saveExporterDataXml collects them into a new document. Most setters change just a widget, while
 * setAces also saves.
 */
#include "ui/export/settings/OpenEXRExportSettingsDialog.h"

#include "core/Logger.h"
#include "export/formats/ExportFormatExporterData.h"
#include "ui/export/settings/SettingsNumberControl.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaSpinBox.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Used for both reading and writing, so the two directions agree on the root.
QString const exrRoot = QStringLiteral("OEXR");

// The format must hold exactly one %d; bool arguments arrive here converted to int.
void verbose(char const* format, int value)
{
    Logger::Instance().log(Logger::LevelVerbose, format, value);
}

} // namespace

// The 16 writers and level 45 given here are also the fallbacks in decodeExporterData, so a new
// dialog and a document without these properties agree.
OpenEXRExportSettingsDialog::OpenEXRExportSettingsDialog(QWidget* parent)
    : FormatSettingsDialog(parent), m_writers(new SettingsNumberControl(1, 16, 16, this)),
      m_compression(new TovaDropDown(this)), m_dwaLevel(new SettingsNumberControl(25, 100, 45, this)),
      m_multiView(new QCheckBox(tr("Use MultiView"), this)), m_aces(new QCheckBox(tr("Use ACES"), this))
{
    setWindowTitle(tr("OpenEXR Settings"));
    int value = 0;
    // Each entry's data is its position, from None = 0 to DWAB = 9, and that number is what gets
    // stored. Reordering the names or inserting one in the middle would change the meaning of
    // saved documents.
    for (char const* name : {"None", "RLE", "ZIPS", "ZIP", "PIZ", "PXR24", "B44", "B44A", "DWAA", "DWAB"})
        m_compression->addItem(QString::fromLatin1(name), value++);
    m_compression->setCurrentIndex(0);
    // Held but never placed: the owners set it from the output transform.
    m_aces->hide();

    addChoiceRow(tr("Compression:"), m_compression);
    column()->addWidget(TovaWidgetFactory::newLabel(tr("DWA Compression Level:"), this));
    column()->addWidget(m_dwaLevel);
    column()->addWidget(m_multiView);
    column()->addWidget(TovaWidgetFactory::newLabel(tr("Max Simultaneous Writers:"), this));
    column()->addWidget(m_writers);
    finishLayout();

    connect(m_compression, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &OpenEXRExportSettingsDialog::onCompressionChanged);
    // The first index was set before the signal was connected, so the slot is called once by hand;
    // with None chosen it disables the DWA level.
    onCompressionChanged(m_compression->currentIndex());
}

// The level applies to the two DWA kinds only, recognised by their item text. Index -1 gives an
// empty text and so disables the control. A disabled level keeps its value and is still saved.
void OpenEXRExportSettingsDialog::onCompressionChanged(int index)
{
    QString const text = index >= 0 ? m_compression->itemText(index) : QString();
    m_dwaLevel->setEnabled(text == QLatin1String("DWAA") || text == QLatin1String("DWAB"));
}

void OpenEXRExportSettingsDialog::setExporterData(QString const& text)
{
    Logger::Instance().log(Logger::LevelVerbose,
                           "OpenEXRExportSettings:setExporterData: Decoding passed in Exporter Data Xml %s",
                           text.toLocal8Bit().constData());
    // The result is dropped: text that does not parse leaves the widgets unchanged.
    decodeExporterXmlString(text);
}

// Parses before touching any widget, and the return value reports that parse alone.
bool OpenEXRExportSettingsDialog::decodeExporterXmlString(QString const& text)
{
    ExportFormatExporterData data(exrRoot);
    if (!data.setContent(text))
        return false;
    decodeExporterData(data);
    loadDocument(text, data);
    return true;
}

// Missing properties take the fallbacks, so a document with no properties gives 16 writers, None,
// level 45 and both flags off.
void OpenEXRExportSettingsDialog::decodeExporterData(ExportFormatExporterData const& data)
{
    int const writers = readInt(data, QStringLiteral("MaxWriters"), 16);
    int const compression = readInt(data, QStringLiteral("Compression"), 0);
    int const level = readInt(data, QStringLiteral("dwaCompressionLevel"), 45);
    bool const multiView = readFlag(data, QStringLiteral("MultiView"), false);
    bool const aces = readFlag(data, QStringLiteral("ACES"), false);
    Logger::Instance().log(Logger::LevelVerbose,
                           "OpenEXRExportSettings:setExporterData: Setting MaxWriters to %d, Compression Type to "
                           "%d, Compression Level to %d, Multiview to %d, ACES to %d",
                           writers, compression, level, multiView, aces);
    m_writers->setValue(writers);
    int const index = m_compression->findData(compression);
    // A changed index runs onCompressionChanged, so the level control is enabled or disabled to
    // match. A stored 12, for example, matches no entry and gives -1, which disables it.
    m_compression->setCurrentIndex(index); // -1 leaves no compression chosen
    m_dwaLevel->textBox()->setValue(level);
    m_multiView->setChecked(multiView);
    m_aces->setChecked(aces);
}

// Takes its values from the widgets, including the hidden ACES box, so edits not yet saved go into
// the document.
void OpenEXRExportSettingsDialog::saveExporterDataXml()
{
    int const writers = getMaxWriters();
    int const compression = getCompression();
    int const level = getDWACompressionLevel();
    bool const multiView = getMultiview();
    bool const aces = getAces();
    Logger::Instance().log(Logger::LevelVerbose,
                           "OpenEXRExportSettings:saveExporterDataXml: Setting ExporterDataXml from MaxWriters to "
                           "%d, Compression Type to %d, Compression Level to %d, Multiview to %d, ACES to %d",
                           writers, compression, level, multiView, aces);
    ExportFormatExporterData data(exrRoot);
    data.addProperty(QStringLiteral("MaxWriters"), writers);
    data.addProperty(QStringLiteral("Compression"), compression);
    data.addProperty(QStringLiteral("dwaCompressionLevel"), level);
    data.addProperty(QStringLiteral("MultiView"), flagValue(multiView));
    data.addProperty(QStringLiteral("ACES"), flagValue(aces));
    storeDocument(data);
    Logger::Instance().log(Logger::LevelVerbose,
                           "OpenEXRExportSettings:saveExporterDataXml: Setting ExporterDataXml to %s",
                           getExporterData().toLocal8Bit().constData());
}

bool OpenEXRExportSettingsDialog::storeShownSettings()
{
    saveExporterDataXml();
    return true;
}

// Saves at once, unlike the other setters. The whole document is rebuilt, so pending edits in the
// other widgets are stored along with the flag.
void OpenEXRExportSettingsDialog::setAces(bool aces)
{
    verbose("OpenEXRExportSettings:setAces: Setting ACES to %d", aces);
    m_aces->setChecked(aces);
    saveExporterDataXml();
}

bool OpenEXRExportSettingsDialog::getAces() const
{
    return m_aces->isChecked();
}

int OpenEXRExportSettingsDialog::getMaxWriters() const
{
    return m_writers->value();
}

int OpenEXRExportSettingsDialog::getCompression() const
{
    return chosenValue(m_compression);
}

int OpenEXRExportSettingsDialog::getDWACompressionLevel() const
{
    return m_dwaLevel->textBox()->value();
}

bool OpenEXRExportSettingsDialog::getMultiview() const
{
    return m_multiView->isChecked();
}

// Changes the control alone; the document follows at the next saveExporterDataXml.
void OpenEXRExportSettingsDialog::setMaxWriters(int writers)
{
    verbose("OpenEXRExportSettings:setMaxWriters: Setting Max Writers to %d", writers);
    m_writers->setValue(writers);
}

// Takes the stored number, not a list index: 8 selects DWAA and thereby enables the level control.
// An unknown number clears the choice.
void OpenEXRExportSettingsDialog::setCompression(int compression)
{
    verbose("OpenEXRExportSettings:setCompression: Setting Compression Type to %d", compression);
    m_compression->setCurrentIndex(m_compression->findData(compression));
}

// Works whatever the compression is, since a disabled control still holds its value.
void OpenEXRExportSettingsDialog::setDWACompressionLevel(int level)
{
    verbose("OpenEXRExportSettings:setDWACompressionLevel: Setting Compression Level to %d", level);
    m_dwaLevel->textBox()->setValue(level);
}

void OpenEXRExportSettingsDialog::setMultiview(bool multiview)
{
    verbose("OpenEXRExportSettings:setMultiview: Setting Multiview to %d", multiview);
    m_multiView->setChecked(multiview);
}
