/*
 * Feeds settings documents to the export settings dialogs and to the debayer dialog and checks
 * both what their controls show and what they hand back. The document dialogs share one cycle:
 * setExporterData loads text into the controls, accept writes a new document from them, and
 * getExporterData returns the current text. Until accept runs, the getter still gives the loaded
 * text, so a test that wants the written form must accept first. The debayer dialog runs the same
 * cycle on an ExportPreset, with reject as the way back. Small builders make the input and a DOM
 * reader takes the Glimmet output apart.
 */
#include "ExportUiTestSupport.h"

#include "export/formats/ExportPreset.h"
#include "ui/export/settings/DeBayerSettingsDialog.h"
#include "ui/export/settings/GlimmetExportSettingsDialog.h"
#include "ui/export/settings/K7QCopyExportSettingsDialog.h"
#include "ui/export/settings/K7QSnapshotExportSettingsDialog.h"
#include "ui/export/settings/K7QTrimExportSettingsDialog.h"
#include "ui/export/settings/OS2EncodeExportSettingsDialog.h"
#include "ui/widgets/TovaDropDown.h"

#include <QCheckBox>
#include <QDomDocument>
#include <QStandardItemModel>

#include <utility>
#include <vector>

using exportuitest::ExportUiTest;
using exportuitest::Properties;
using exportuitest::readBack;

namespace {

// Builds a TRIM document with one empty element per pair, in the order given: {"LinkTo", "1"}
// becomes <TRIM><LinkTo value="1"/></TRIM>. Names and values go in unescaped, so a quote,
// ampersand or angle bracket in them would break the XML.
QString trim(Properties const& properties)
{
    QString text = QStringLiteral("<TRIM>");
    for (auto const& [name, value] : properties)
        text += QStringLiteral("<%1 value=\"%2\"/>").arg(name, value);
    return text + QStringLiteral("</TRIM>");
}

// A plug-in settings document's fields by name, read with the DOM.
std::vector<std::pair<QString, QString>> fieldsOf(QString const& text, QString* frameRate = nullptr)
{
    QDomDocument document;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. After a failed parse the root is a null element, so the walk below finds
    // nothing and returns an empty list.
    EXPECT_TRUE(document.setContent(text));
    QDomElement const root = document.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("ExportSettings"));
    if (frameRate)
        *frameRate = root.firstChildElement(QStringLiteral("FrameRate")).text();
    std::vector<std::pair<QString, QString>> fields;
    QDomElement const list = root.firstChildElement(QStringLiteral("Fields"));
    // Fields are kept in document order and duplicates stay, so callers can compare the whole list
    // or pick an entry by position.
    for (QDomElement f = list.firstChildElement(QStringLiteral("Field")); !f.isNull();
         f = f.nextSiblingElement(QStringLiteral("Field")))
        fields.emplace_back(f.firstChildElement(QStringLiteral("Name")).text(),
                            f.firstChildElement(QStringLiteral("Value")).text());
    return fields;
}

// Same idea as trim for the Field/Name/Value layout. It writes no FrameRate element and does not
// escape its input.
QString glimmet(std::vector<std::pair<char const*, char const*>> const& fields)
{
    QString text = QStringLiteral("<ExportSettings><Fields>");
    for (auto const& [name, value] : fields)
        text += QStringLiteral("<Field><Name>%1</Name><Value>%2</Value></Field>").arg(name, value);
    return text + QStringLiteral("</Fields></ExportSettings>");
}

class RawClipSettingsDialogsTest : public ExportUiTest
{
};

TEST_F(RawClipSettingsDialogsTest, TrimXmlRulesGovernLinkSendAndFraming)
{
    K7QTrimExportSettingsDialog dialog;
    EXPECT_FALSE(dialog.linkToBox()->isEnabled());

    dialog.setExporterData(trim({{"FCPXML", "1"}, {"SendToFcp", "1"}, {"LinkTo", "0"}, {"Framing", "1"}}));
    EXPECT_TRUE(dialog.linkToBox()->isEnabled());
    EXPECT_EQ(dialog.linkToBox()->currentText(), QStringLiteral("K7Q's"));
    // SendToFcp was stored as 1, but with only FCPXML on the box is cleared and locked, and the
    // written document below therefore carries 0.
    EXPECT_FALSE(dialog.sendToFcpCheckBox()->isChecked());
    EXPECT_FALSE(dialog.sendToFcpCheckBox()->isEnabled());
    EXPECT_TRUE(dialog.framingCheckBox()->isChecked());
    dialog.accept();
    auto const [root, written] = readBack(dialog.getExporterData());
    EXPECT_EQ(root, QStringLiteral("TRIM"));
    // The input named four properties, yet all eight come back in a fixed order, with 0 for those
    // it left out. The comparison covers order as well as values.
    EXPECT_EQ(written, (Properties{{"VMKSidecar", "0"},
                                   {"FCPXML", "1"},
                                   {"FCPX_XML", "0"},
                                   {"SendToFcp", "0"},
                                   {"Audio", "0"},
                                   {"LinkTo", "0"},
                                   {"Framing", "1"},
                                   {"IgnoreFrameRate", "0"}}));

    // LinkTo missing or 1 leaves no selection; OK writes 0.
    for (Properties const& link : {Properties{{"FCPX_XML", "1"}}, Properties{{"FCPX_XML", "1"}, {"LinkTo", "1"}}}) {
        dialog.setExporterData(trim(link));
        EXPECT_EQ(dialog.linkToBox()->currentIndex(), -1);
        EXPECT_TRUE(dialog.linkToBox()->isEnabled());
        dialog.accept();
        // Index 5 is LinkTo in the eight-entry order checked above; a property added before it
        // would shift this position.
        EXPECT_EQ(readBack(dialog.getExporterData()).second.at(5), std::make_pair(QString("LinkTo"), QString("0")));
    }

    // Without either XML option everything below them is off, whatever was stored; "true" is no integer.
    dialog.setExporterData(trim({{"FCPXML", "0"}, {"FCPX_XML", "0"}, {"Framing", "1"}, {"SendToFcp", "1"},
                                 {"VMKSidecar", "true"}, {"OLPFOverride_Enabled", "1"}}));
    EXPECT_FALSE(dialog.linkToBox()->isEnabled());
    for (QCheckBox* box : {dialog.sendToFcpCheckBox(), dialog.framingCheckBox()}) {
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(box->isEnabled());
    }
    EXPECT_FALSE(dialog.sidecarCheckBox()->isChecked());
    dialog.accept();
    // The loaded OLPFOverride_Enabled is gone because accept builds the document from the dialog's
    // own properties and does not carry over unknown elements.
    EXPECT_FALSE(dialog.getExporterData().contains(QStringLiteral("OLPF")));
}

TEST_F(RawClipSettingsDialogsTest, Os2EncodeCopyAndSnapshotDocuments)
{
    OS2EncodeExportSettingsDialog os2;
    os2.setExporterData(QStringLiteral("<OS2ENCODE><FCPX_XML value=\"1\"/><SendToFcp value=\"1\"/>"
                                       "<Audio value=\"1\"/><LinkTo value=\"7\"/></OS2ENCODE>"));
    EXPECT_TRUE(os2.sendToFcpCheckBox()->isEnabled());
    os2.accept();
    // The stored LinkTo of 7 is written as 0. This dialog's list has seven entries: unlike the
    // trim dialog's, it has no IgnoreFrameRate.
    EXPECT_EQ(readBack(os2.getExporterData()).second, (Properties{{"VMKSidecar", "0"},
                                                                  {"FCPXML", "0"},
                                                                  {"FCPX_XML", "1"},
                                                                  {"SendToFcp", "1"},
                                                                  {"Audio", "1"},
                                                                  {"LinkTo", "0"},
                                                                  {"Framing", "0"}}));
    // Clearing the last XML option turns the dependants off.
    os2.fcpxXmlCheckBox()->click();
    EXPECT_FALSE(os2.sendToFcpCheckBox()->isChecked());
    EXPECT_FALSE(os2.sendToFcpCheckBox()->isEnabled());

    K7QCopyExportSettingsDialog copy;
    copy.setExporterData(QStringLiteral("<COPY><X value=\"1\"/></COPY>"));
    // Nothing was accepted yet, so the text comes back exactly as loaded, including the element X.
    EXPECT_EQ(copy.getExporterData(), QStringLiteral("<COPY><X value=\"1\"/></COPY>"));
    copy.setExporterData(QStringLiteral("<COPY"));
    // Text that does not parse is dropped and the document loaded before it stays.
    EXPECT_EQ(copy.getExporterData(), QStringLiteral("<COPY><X value=\"1\"/></COPY>"));
    copy.accept();
    auto const copied = readBack(copy.getExporterData());
    EXPECT_EQ(copied.first, QStringLiteral("COPY"));
    EXPECT_TRUE(copied.second.empty());

    K7QSnapshotExportSettingsDialog snapshot;
    EXPECT_TRUE(snapshot.sidecarCheckBox()->isChecked());
    snapshot.accept();
    EXPECT_EQ(readBack(snapshot.getExporterData()),
              std::make_pair(QString("K7QSNAPSHOT"), Properties{{"VMKSidecar", "1"}, {"Framing", "0"}}));
    snapshot.setExporterData(QStringLiteral("<K7QSNAPSHOT><Framing value=\"2\"/></K7QSNAPSHOT>"));
    // A new dialog starts with the sidecar on, but a document that lacks VMKSidecar turns it off:
    // a missing property means 0, not the default.
    EXPECT_FALSE(snapshot.sidecarCheckBox()->isChecked());
    // The stored 2 counts as on, so the flag is not compared with 1.
    EXPECT_TRUE(snapshot.framingCheckBox()->isChecked());
}

TEST_F(RawClipSettingsDialogsTest, GlimmetDocumentRoundTripAndLoadRules)
{
    GlimmetExportSettingsDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("GLencode Settings"));
    auto* model = qobject_cast<QStandardItemModel*>(dialog.distributionBox()->model());
    // Fatal, because the next line dereferences the model.
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->item(0)->isEnabled());

    dialog.accept();
    QString frameRate;
    EXPECT_EQ(fieldsOf(dialog.getExporterData(), &frameRate),
              (std::vector<std::pair<QString, QString>>{{"qualityOption", "Premium (18 Mbps)"},
                                                        {"framerateOption", "23.98"},
                                                        {"licenseOption", "Not restricted"},
                                                        {"posterFrameOption", "true"},
                                                        {"hdcpOption", "true"},
                                                        {"uncompressedOption", "false"}}));
    // The rate is written twice, as the framerateOption field and as the FrameRate element, and
    // the two must agree.
    EXPECT_EQ(frameRate, QStringLiteral("23.98"));

    QString const loaded = glimmet({{"qualityOption", "Draft"},
                                    {"framerateOption", "25"},
                                    {"licenseOption", "RESTRICTED"},
                                    {"posterFrameOption", "TRUE"},
                                    {"uncompressedOption", "true"},
                                    {"unknown", "x"}});
    dialog.setExporterData(loaded);
    EXPECT_EQ(dialog.getExporterData(), loaded);
    // The box showed Premium before this load, so "Draft" is really translated to the Standard
    // entry and not just ignored.
    EXPECT_EQ(dialog.qualityBox()->currentText(), QStringLiteral("Standard (9 Mbps)"));
    EXPECT_EQ(dialog.frameRateBox()->currentText(), QStringLiteral("25"));
    EXPECT_EQ(dialog.distributionBox()->currentText(), QStringLiteral("Quorin"));
    // Only the exact lower-case word is shown to switch a box on: "TRUE" clears the poster frame
    // box that was on by default. The licence word, by contrast, is accepted in capitals.
    EXPECT_FALSE(dialog.posterFrameCheckBox()->isChecked());
    // hdcpOption is not in the loaded document, so the box keeps its earlier state, unlike a
    // property missing from the TRIM or K7QSNAPSHOT documents.
    EXPECT_TRUE(dialog.hdcpCheckBox()->isChecked());
    EXPECT_TRUE(dialog.uncompressedCheckBox()->isChecked());
    dialog.accept();
    EXPECT_EQ(fieldsOf(dialog.getExporterData()).at(0).second, QStringLiteral("Standard (9 Mbps)"));

    // Another licence word, a value without a match, no fields at all, and text that does not parse.
    dialog.setExporterData(glimmet({{"licenseOption", "open"}, {"qualityOption", "Ultra"}}));
    EXPECT_EQ(dialog.distributionBox()->currentText(), QStringLiteral("Not restricted"));
    // "Ultra" matches no entry, so the choice left by the previous load stays.
    EXPECT_EQ(dialog.qualityBox()->currentText(), QStringLiteral("Standard (9 Mbps)"));
    QString const kept = dialog.getExporterData();
    dialog.setExporterData(QStringLiteral("<ExportSettings><FrameRate>24</FrameRate></ExportSettings>"));
    dialog.setExporterData(QStringLiteral("<ExportSettings>"));
    // Neither document replaces the stored text: the first parses but has no Fields, the second is
    // cut short.
    EXPECT_EQ(dialog.getExporterData(), kept);
}

TEST_F(RawClipSettingsDialogsTest, DebayerClassesPassOneKThroughAndCancelRestores)
{
    DeBayerSettingsDialog dialog;
    ExportPreset preset;
    preset.debayerSettings = {2, 8, 3, 16};
    dialog.setPreset(preset);
    // Box n shows entry n + 1 of debayerSettings: box 0 shows the 8, box 1 the 3 and box 2 the 16.
    // Entry 0 has no box here.
    EXPECT_EQ(dialog.classBox(0)->currentText(), QStringLiteral("1/8th"));
    EXPECT_EQ(dialog.classBox(1)->currentText(), QStringLiteral("1/2 Good"));
    EXPECT_EQ(dialog.classBox(2)->currentText(), QStringLiteral("1/16th"));

    // No item for 5: the 3K choice stays; OK stores what is shown.
    ExportPreset odd;
    odd.debayerSettings = {7, -2, 5, 1};
    dialog.setPreset(odd);
    EXPECT_EQ(dialog.classBox(0)->currentText(), QStringLiteral("Nearest Fit"));
    EXPECT_EQ(dialog.classBox(1)->currentText(), QStringLiteral("1/2 Good"));
    dialog.accept();
    ExportPreset out;
    dialog.getPreset(out);
    // Entry 0 passes through as 7 and -2 survives as "Nearest Fit". The 5 is replaced by 3, the
    // value behind the "1/2 Good" still shown.
    EXPECT_EQ(out.debayerSettings, (std::array<int, 4>{7, -2, 3, 1}));

    dialog.classBox(2)->setCurrentIndex(dialog.classBox(2)->findText(QStringLiteral("1/4th")));
    dialog.reject();
    // reject goes back to the last accepted state, where entry 3 was 1, shown as "Full"; the
    // unsaved "1/4th" reaches neither the box nor the preset read next.
    EXPECT_EQ(dialog.classBox(2)->currentText(), QStringLiteral("Full"));
    dialog.getPreset(out);
    EXPECT_EQ(out.debayerSettings, (std::array<int, 4>{7, -2, 3, 1}));
}

} // namespace
