/*
 * Tests two Avid export dialogs through their controls and the XML text they load and save.
 * setExporterData selects entries from the text, and accept() writes the current choice back as
 * codec, frame rate and similar properties and announces the picture size by signal. The size is
 * not among the saved properties, so the signal and resolution() are where it is read. Some
 * settings unlock further entries and must be stored before a dialog is constructed.
 */
#include "ExportUiTestSupport.h"

#include "ui/export/settings/AvidDNXExportSettingsDialog.h"
#include "ui/export/settings/AvidExportSettingsDialog.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QComboBox>
#include <QDomDocument>
#include <QGroupBox>
#include <QSignalSpy>

#include <utility>
#include <vector>

using exportuitest::ExportUiTest;
using exportuitest::Properties;
using exportuitest::readBack;

namespace {

class AvidSettingsDialogsTest : public ExportUiTest
{
protected:
    // Call this before constructing a dialog, as the tests do. It turns on the advanced group and
    // adds a codec of the test's own to the Avid dialog and a frame rate of its own to the DNxHR
    // dialog.
    void allowAdvancedAccess()
    {
        TovaSettings settings;
        settings.setValue(QStringLiteral("export/unsupported_direct_avid_compression_access"), true);
        settings.setValue(QStringLiteral("export/unsupported_custom_direct_avid_compression_codecs"),
                          QStringList{"Lab::Codec"});
        settings.setValue(QStringLiteral("export/unsupported_custom_avid_dnx_compression_frame_rates"),
                          QStringList{"47.952"});
    }
};

TEST_F(AvidSettingsDialogsTest, PresetsWriteTheirParametersAndAnnounceTheSize)
{
    AvidExportSettingsDialog avid;
    EXPECT_EQ(avid.windowTitle(), QStringLiteral("Avid Settings"));
    // Without advanced access the group is not created at all, so the accessor gives null.
    EXPECT_EQ(avid.advancedGroup(), nullptr);
    EXPECT_EQ(avid.codecBox()->count(), 28);
    EXPECT_EQ(avid.codecBox()->findText(QStringLiteral("Advanced Settings")), -1);
    QSignalSpy resolution(&avid, &AvidExportSettingsDialog::resolutionChanged);

    // A preset's caption, the properties that accept() must write for it, and the size it must
    // announce.
    struct Case
    {
        char const* entry;
        Properties written;
        QSize size;
    };
    Case const cases[] = {
        {"1080p@29.97 DNxHD HQX",
         {{"Codec", "Avid::HD::DNxHD"},
          {"Framerate", "29.97"},
          {"SignalType", "SS_274M_P"},
          {"BitRate", "220"},
          {"BitWidth", "10"},
          {"GuiSetting", "25"}},
         {1920, 1080}},
        // This entry carries the SQ rate.
        {"720p@29.97 DNxHD HQ",
         {{"Codec", "Avid::HD::DNxHD"},
          {"Framerate", "29.97"},
          {"SignalType", "SS_296M_P"},
          {"BitRate", "145"},
          {"BitWidth", "8"},
          {"GuiSetting", "19"}},
         {1280, 720}},
        {"1080p@23.976 DNxHD LB",
         {{"Codec", "Avid::HD::DNxHD"},
          {"Framerate", "23.976"},
          {"SignalType", "SS_274M_P"},
          {"BitRate", "36"},
          {"BitWidth", "8"},
          {"GuiSetting", "7"}},
         {1920, 1080}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.entry);
        // Looked up by caption, so the cases do not depend on the order of the list.
        avid.codecBox()->setCurrentIndex(avid.codecBox()->findText(QString::fromLatin1(c.entry)));
        // Drops whatever the change of entry may have sent, so the count below covers accept()
        // alone.
        resolution.clear();
        avid.accept();
        EXPECT_EQ(readBack(avid.getExporterData()).second, c.written);
        ASSERT_EQ(resolution.count(), 1);
        EXPECT_EQ(resolution.at(0).at(0).toSize(), c.size);
        EXPECT_EQ(avid.resolution(), c.size);
    }
    // The check boxes belong to the format, never to the exporter data.
    avid.setAudioOnly(true);
    avid.setAleOnly(true);
    avid.accept();
    // The flags are kept in the dialog and can be read back from it, but the saved text has no
    // trace of them.
    EXPECT_FALSE(avid.getExporterData().contains(QStringLiteral("Audio")));
    EXPECT_FALSE(avid.getExporterData().contains(QStringLiteral("ALE")));
    EXPECT_TRUE(avid.getAudioOnly());
    EXPECT_TRUE(avid.getAleOnly());
}

TEST_F(AvidSettingsDialogsTest, LoadingChoosesTheStoredEntry)
{
    AvidExportSettingsDialog avid;
    // The stored GuiSetting number picks the entry; 3 is the 1080p@25 LB preset.
    avid.setExporterData(QStringLiteral("<AVID><GuiSetting value=\"3\"/></AVID>"));
    EXPECT_EQ(avid.codecBox()->currentText(), QStringLiteral("1080p@25 DNxHD LB"));
    // With no GuiSetting the choice does not stay on LB but goes to the 1080p@25 HQX preset.
    avid.setExporterData(QStringLiteral("<AVID/>"));
    EXPECT_EQ(avid.codecBox()->currentText(), QStringLiteral("1080p@25 DNxHD HQX"));
    // Without advanced access 28 matches nothing; a broken text changes nothing.
    avid.setExporterData(QStringLiteral("<AVID><GuiSetting value=\"28\"/></AVID>"));
    EXPECT_EQ(avid.codecBox()->currentText(), QStringLiteral("1080p@25 DNxHD HQX"));
    // The element is never closed, so the text does not parse and its 5 is not applied.
    avid.setExporterData(QStringLiteral("<AVID><GuiSetting value=\"5\">"));
    EXPECT_EQ(avid.codecBox()->currentText(), QStringLiteral("1080p@25 DNxHD HQX"));
    // The last text that parsed is returned as it was given, even though its 28 matched no entry.
    // Loading does not rewrite it; accept() does.
    EXPECT_EQ(avid.getExporterData(), QStringLiteral("<AVID><GuiSetting value=\"28\"/></AVID>"));
}

TEST_F(AvidSettingsDialogsTest, AdvancedSettingsNameTheParametersDirectly)
{
    allowAdvancedAccess();
    AvidExportSettingsDialog avid;
    // Asserted rather than expected, because the lines below dereference the group.
    ASSERT_NE(avid.advancedGroup(), nullptr);
    // A new dialog shows the first preset's parameters with the group disabled.
    EXPECT_FALSE(avid.advancedGroup()->isEnabled());
    EXPECT_EQ(avid.frameRateBox()->currentText(), QStringLiteral("29.97"));
    EXPECT_EQ(avid.bitRateBox()->value(), 220);
    EXPECT_EQ(avid.componentBitsBox()->value(), 10);
    // The codec from the settings is offered beside the built-in ones.
    EXPECT_NE(avid.compressionTypeBox()->findText(QStringLiteral("Lab::Codec")), -1);

    avid.codecBox()->setCurrentIndex(avid.codecBox()->findText(QStringLiteral("Advanced Settings")));
    EXPECT_TRUE(avid.advancedGroup()->isEnabled());
    avid.compressionTypeBox()->setCurrentIndex(avid.compressionTypeBox()->findText("Lab::Codec"));
    avid.frameRateBox()->setCurrentIndex(avid.frameRateBox()->findText("50"));
    // This standard and the codec are not those of a preset, so finding them in the output shows
    // that the advanced controls were read.
    avid.signalStandardBox()->setCurrentIndex(avid.signalStandardBox()->findText("SS_CUSTOM_TYPE"));
    avid.bitRateBox()->setValue(90);
    avid.componentBitsBox()->setValue(12);
    avid.widthBox()->setValue(2048);
    avid.heightBox()->setValue(858);
    QSignalSpy resolution(&avid, &AvidExportSettingsDialog::resolutionChanged);
    avid.accept();
    // GuiSetting 28 marks the advanced entry, the number that matched nothing without access.
    // Width and height are missing from the properties and reach the listener through the signal
    // below.
    EXPECT_EQ(readBack(avid.getExporterData()).second, (Properties{{"Codec", "Lab::Codec"},
                                                                {"Framerate", "50"},
                                                                {"SignalType", "SS_CUSTOM_TYPE"},
                                                                {"BitRate", "90"},
                                                                {"BitWidth", "12"},
                                                                {"GuiSetting", "28"}}));
    ASSERT_EQ(resolution.count(), 1);
    EXPECT_EQ(resolution.at(0).at(0).toSize(), QSize(2048, 858));

    // A preset chosen afterwards overwrites the advanced controls.
    avid.setExporterData(QStringLiteral("<AVID><GuiSetting value=\"13\"/></AVID>"));
    EXPECT_FALSE(avid.advancedGroup()->isEnabled());
    EXPECT_EQ(avid.compressionTypeBox()->currentText(), QStringLiteral("Avid::HD::DNxHD"));
    EXPECT_EQ(avid.frameRateBox()->currentText(), QStringLiteral("59.94"));
    EXPECT_EQ(avid.signalStandardBox()->currentText(), QStringLiteral("SS_296M_P"));
    EXPECT_EQ(avid.widthBox()->value(), 1280);
    EXPECT_EQ(avid.heightBox()->value(), 720);
}

TEST_F(AvidSettingsDialogsTest, DnxhrQualitiesAndFrameRates)
{
    allowAdvancedAccess();
    AvidDNXExportSettingsDialog dnx;
    EXPECT_EQ(dnx.windowTitle(), QStringLiteral("Avid DNxHR Settings"));
    // The rate from the settings comes after the built-in ones, in last place.
    EXPECT_EQ(dnx.frameRateBox()->itemText(dnx.frameRateBox()->count() - 1), QStringLiteral("47.952"));
    QSignalSpy resolution(&dnx, &AvidDNXExportSettingsDialog::resolutionChanged);
    dnx.accept();
    // What a new dialog saves when nothing was touched: codec 1274 at 23.976, announced as 1920 by
    // 1080.
    EXPECT_EQ(readBack(dnx.getExporterData()).second, (Properties{{"Codec", "1274"}, {"Framerate", "23.976"}}));
    ASSERT_EQ(resolution.count(), 1);
    EXPECT_EQ(resolution.at(0).at(0).toSize(), QSize(1920, 1080));

    dnx.setExporterData(QStringLiteral("<AVIDDNX><Codec value=\"1270\"/><Framerate value=\"59.94\"/></AVIDDNX>"));
    // The codec is stored as a number and shown as a caption; 1270 stands for this entry.
    EXPECT_EQ(dnx.codecBox()->currentText(), QStringLiteral("444 - Finishing Quality 444 10-bit"));
    EXPECT_EQ(dnx.frameRateBox()->currentText(), QStringLiteral("59.94"));
    // A codec without an entry keeps the choice; an empty rate means 23.976.
    dnx.setExporterData(QStringLiteral("<AVIDDNX><Codec value=\"1300\"/><Framerate value=\"\"/></AVIDDNX>"));
    EXPECT_EQ(dnx.codecBox()->currentText(), QStringLiteral("444 - Finishing Quality 444 10-bit"));
    EXPECT_EQ(dnx.frameRateBox()->currentText(), QStringLiteral("23.976"));
    dnx.setAudioOnly(true);
    dnx.accept();
    // The codec saved is the 1270 still selected, not the 1300 from the loaded text, because
    // accept() writes the state of the boxes. The audio flag is left out of this dialog's text as
    // well.
    EXPECT_EQ(readBack(dnx.getExporterData()).second, (Properties{{"Codec", "1270"}, {"Framerate", "23.976"}}));
}

} // namespace
