/*
 * Exercises the export settings dialogs from outside: tests load stored XML through
 * setExporterData, look at the controls, and parse what getExporterData returns after the dialog
 * is accepted. Loading moves the controls and accept() writes them back, so controls and stored
 * text can differ in between. document() builds the input, and readBack() returns ordered name and
 * value pairs, which makes property order part of every whole-list comparison. iccProfile()
 * supplies a small colour profile for the two dialogs that list installed ones.
 */
#include "ExportUiTestSupport.h"

#include "ui/export/settings/DpxExportSettingsDialog.h"
#include "ui/export/settings/JpegExportSettingsDialog.h"
#include "ui/export/settings/OpenEXRExportSettingsDialog.h"
#include "ui/export/settings/PSDExportSettingsDialog.h"
#include "ui/export/settings/SGIExportSettingsDialog.h"
#include "ui/export/settings/SettingsNumberControl.h"
#include "ui/export/settings/SpeedTestExportSettingsDialog.h"
#include "ui/export/settings/TiffExportSettingsDialog.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaSlider.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QCheckBox>
#include <QDomDocument>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <utility>
#include <vector>

using exportuitest::ExportUiTest;
using exportuitest::Properties;
using exportuitest::readBack;

namespace {

// Builds the stored form by hand, so that loading is tested apart from the dialogs' own writer.
// One PixelType of 7 under SpeedTest gives <SpeedTest><PixelType value="7"/></SpeedTest>, and no
// properties give an empty but well-formed root. Nothing is escaped, so names and values must not
// hold XML special characters.
QString document(QString const& root, Properties const& properties)
{
    QString text = QStringLiteral("<%1>").arg(root);
    // The two-argument arg() replaces both places in one pass, so a percent sign in a name is not
    // taken for a place marker.
    for (auto const& [name, value] : properties)
        text += QStringLiteral("<%1 value=\"%2\"/>").arg(name, value);
    return text + QStringLiteral("</%1>").arg(root);
}

// ICC numbers are stored most significant byte first whatever the host order is: 144 becomes 00 00
// 00 90.
void appendBigEndian(QByteArray& out, quint32 value)
{
    // The counter has to be signed, because the loop ends when it steps from 0 to -8.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

// A version 2 ICC profile holding only its header and a description tag.
QByteArray iccProfile(QByteArray const& description)
{
    // The tag takes 91 bytes plus the description: 12 before the text, its closing NUL, 8 for the
    // Unicode fields and 70 for ScriptCode. "Stage Monitor D65" has 17 characters, so its tag is
    // 108 bytes long.
    QByteArray tag("desc", 4);
    tag.append(4, '\0');
    // The ASCII count includes the closing NUL, so 17 characters are stored as 18.
    appendBigEndian(tag, static_cast<quint32>(description.size() + 1));
    tag.append(description).append('\0');
    appendBigEndian(tag, 0); // Unicode language
    appendBigEndian(tag, 0); // Unicode count
    tag.append(2 + 1 + 67, '\0'); // ScriptCode
    // Data starts after the 128-byte header, the 4-byte tag count and a single 12-byte table
    // entry, at offset 144.
    quint32 const tagOffset = 128 + 4 + 12;
    QByteArray profile;
    // The first header field is the size of the whole profile, 144 + 108 = 252 for the example, so
    // the tag must be complete before the header is begun.
    appendBigEndian(profile, tagOffset + static_cast<quint32>(tag.size()));
    profile.append(4, '\0');
    appendBigEndian(profile, 0x02100000);
    profile.append("mntrRGB XYZ ", 12);
    profile.append(12, '\0'); // date
    profile.append("acsp", 4);
    profile.append(28, '\0'); // platform to rendering intent
    appendBigEndian(profile, 0x0000F6D6); // D50
    appendBigEndian(profile, 0x00010000);
    appendBigEndian(profile, 0x0000D32D);
    // The fields so far take 80 bytes, so 48 zeros are added here. Because the padding is worked
    // out from the current size, the tag count lands at 128 only while the fields above stay
    // within the header.
    profile.append(128 - profile.size(), '\0');
    appendBigEndian(profile, 1);
    profile.append("desc", 4);
    appendBigEndian(profile, tagOffset);
    appendBigEndian(profile, static_cast<quint32>(tag.size()));
    return profile.append(tag);
}

class ImageFormatSettingsDialogsTest : public ExportUiTest
{
};

TEST_F(ImageFormatSettingsDialogsTest, NewDialogsAcceptedAtOnceWriteTheirDefaultsInOrder)
{
    // The dialogs are never shown here, so their defaults must be in place from construction on.
    DpxExportSettingsDialog dpx;
    PSDExportSettingsDialog psd;
    SGIExportSettingsDialog sgi;
    OpenEXRExportSettingsDialog exr;
    SpeedTestExportSettingsDialog speed;
    struct Case
    {
        FormatSettingsDialog* dialog;
        QString title;
        QString root;
        Properties properties;
    };
    // The pairs are listed in the order each dialog writes them, which differs by format: PSD and
    // SGI start with MaxWriters, DPX ends with it.
    Case const cases[] = {
        {&dpx, "DPX Settings", "DPXS", {{"BitDepth", "16"}, {"Endianness", "0"}, {"MaxWriters", "16"}}},
        {&psd, "PSD Settings", "PSD", {{"MaxWriters", "16"}, {"WriteXMP", "0"}}},
        {&sgi, "SGI Settings", "SGI", {{"MaxWriters", "16"}}},
        {&exr,
         "OpenEXR Settings",
         "OEXR",
         {{"MaxWriters", "16"}, {"Compression", "0"}, {"dwaCompressionLevel", "45"}, {"MultiView", "0"},
          {"ACES", "0"}}},
        {&speed, "Speed Test Settings", "SpeedTest", {{"PixelType", "0"}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.root.toStdString());
        EXPECT_EQ(c.dialog->windowTitle(), c.title);
        // Nothing is stored until the dialog is accepted, even though the controls already hold
        // their defaults.
        EXPECT_TRUE(c.dialog->getExporterData().isEmpty());
        c.dialog->accept();
        auto const [root, properties] = readBack(c.dialog->getExporterData());
        EXPECT_EQ(root, c.root);
        EXPECT_EQ(properties, c.properties);
    }
    EXPECT_EQ(speed.pixelTypeBox()->currentText(), QStringLiteral("RGB16 Interleaved"));
    EXPECT_FALSE(dpx.use10Bit());
}

TEST_F(ImageFormatSettingsDialogsTest, DpxBitDepthLoadRules)
{
    DpxExportSettingsDialog dpx;
    // A depth without an item leaves the choice; a missing one selects 10 bits, not the built 16.
    dpx.setExporterData(document("DPXS", {{"BitDepth", "12"}, {"Endianness", "1"}}));
    // 12 has no item, so the depth stays at the 16 the dialog was built with, while the Endianness
    // in the same text is still applied.
    EXPECT_EQ(dpx.bitDepthBox()->currentData().toInt(), 16);
    EXPECT_EQ(dpx.endiannessBox()->currentText(), QStringLiteral("MSB"));
    dpx.setExporterData(document("DPXS", {}));
    EXPECT_TRUE(dpx.use10Bit());
    EXPECT_EQ(dpx.endiannessBox()->currentText(), QStringLiteral("LSB"));

    // Another format's text parses: its depth 8 matches nothing, its writer count is read.
    dpx.setExporterData(
        document("TIFF", {{"BitDepth", "8"}, {"Endianness", "1"}, {"Compression", "1"}, {"MaxWriters", "3"}}));
    // The 10 bits chosen by the load before survive, since the unmatched 8 changes nothing. The
    // root name TIFF does not stop the load, and Compression has no control here to go to.
    EXPECT_TRUE(dpx.use10Bit());
    EXPECT_EQ(dpx.writersControl()->value(), 3);
    EXPECT_EQ(dpx.endiannessBox()->currentData().toInt(), 1);
}

TEST_F(ImageFormatSettingsDialogsTest, NumbersAndFlagsAreClampedAndReadAsIntegers)
{
    JpegExportSettingsDialog jpeg;
    struct Case
    {
        char const* quality;
        int shown;
    };
    // Quality is held to 1 through 100, so 0 shows as 1 and 250 as 100. The value 57 comes last so
    // that the 100 expected after the next load cannot be left over from this loop.
    for (Case const c : {Case{"0", 1}, Case{"250", 100}, Case{"57", 57}}) {
        jpeg.setExporterData(document("JPEG", {{"Quality", c.quality}, {"WriteXMP", "1"}, {"MaxWriters", "64"}}));
        EXPECT_EQ(jpeg.qualityControl()->value(), c.shown) << c.quality;
        EXPECT_EQ(jpeg.qualityControl()->textBox()->value(), c.shown) << c.quality;
        // The writer count has a ceiling too: 64 is cut to 16.
        EXPECT_EQ(jpeg.writersControl()->value(), 16);
        EXPECT_TRUE(jpeg.xmpCheckBox()->isChecked());
    }
    // The missing Quality falls back to 100 instead of keeping 57. "true" is not a number and so
    // reads as unset, clearing the box that the loop left checked.
    jpeg.setExporterData(document("JPEG", {{"WriteXMP", "true"}}));
    EXPECT_EQ(jpeg.qualityControl()->value(), 100);
    EXPECT_FALSE(jpeg.xmpCheckBox()->isChecked());

    // The slider and its text box drive each other.
    jpeg.qualityControl()->textBox()->setValue(30);
    EXPECT_EQ(jpeg.qualityControl()->slider()->value(), 30);
    jpeg.qualityControl()->slider()->setValue(40);
    EXPECT_EQ(jpeg.qualityControl()->textBox()->value(), 40);
}

TEST_F(ImageFormatSettingsDialogsTest, UnparsableTextAndCancelChangeNothingStored)
{
    TiffExportSettingsDialog tiff;
    QString const stored = document("TIFF", {{"BitDepth", "8"}, {"Compression", "1"}});
    tiff.setExporterData(stored);
    // One text is empty and the other never closes its elements. Had the second been read in part,
    // the depth would have moved from 8 to 16.
    for (QString const& bad : {QString(), QStringLiteral("<TIFF><BitDepth value=\"16\">")}) {
        tiff.setExporterData(bad);
        EXPECT_EQ(tiff.getExporterData(), stored);
        EXPECT_EQ(tiff.bitDepthBox()->currentData().toInt(), 8);
        EXPECT_TRUE(tiff.compressionCheckBox()->isChecked());
    }
    // Cancel keeps the stored text; the control keeps the user's change for the next showing.
    tiff.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tiff));
    // The click clears the loaded check mark, so the control and the stored text disagree when
    // Escape closes the dialog.
    tiff.compressionCheckBox()->click();
    QTest::keyClick(&tiff, Qt::Key_Escape);
    EXPECT_FALSE(tiff.isVisible());
    EXPECT_EQ(tiff.getExporterData(), stored);
    EXPECT_FALSE(tiff.compressionCheckBox()->isChecked());
}

TEST_F(ImageFormatSettingsDialogsTest, ProfileListsShowPrivateProfilesByDescriptionAfterNone)
{
    // The fixture has already redirected the home directory, so this folder lies in the temporary
    // one. The vendor level shows that subfolders are searched as well.
    QString const folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/color/icc/vendor");
    ASSERT_TRUE(QDir().mkpath(folder));
    QString const path = folder + QStringLiteral("/stage.icc");
    {
        // The inner scope closes the file, which flushes it to disk before a dialog looks for
        // profiles.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(iccProfile("Stage Monitor D65"));
    }
    {
        QFile junk(folder + QStringLiteral("/notes.icc"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a profile");
    }

    JpegExportSettingsDialog jpeg;
    TiffExportSettingsDialog tiff;
    for (FormatSettingsDialog* dialog : {static_cast<FormatSettingsDialog*>(&jpeg),
                                         static_cast<FormatSettingsDialog*>(&tiff)}) {
        QComboBox* box = dialog == &jpeg ? jpeg.profileBox() : tiff.profileBox();
        // The list is filled when the dialog is shown, not when it is built.
        EXPECT_EQ(box->count(), 0);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // At least "None" and the stage profile must be there. The count is not exact because the
        // machine may have profiles of its own.
        ASSERT_GE(box->count(), 2);
        EXPECT_EQ(box->itemText(0), QStringLiteral("None"));
        EXPECT_TRUE(box->itemData(0).toString().isEmpty());
        int const stage = box->findText(QStringLiteral("Stage Monitor D65"));
        ASSERT_GT(stage, 0);
        EXPECT_EQ(box->itemData(stage).toString(), path);
        EXPECT_EQ(box->findText(QStringLiteral("notes.icc")), -1);
        // A second showing must not add the same profiles again.
        int const count = box->count();
        dialog->hide();
        dialog->show();
        EXPECT_EQ(box->count(), count);

        // A name no longer installed keeps the choice; an empty one means "None".
        box->setCurrentIndex(stage);
        // Stage is selected first, so that there is a choice for the unknown name to leave alone.
        // The path is then written from the selected item, not from the loaded text.
        dialog->setExporterData(document(dialog == &jpeg ? "JPEG" : "TIFF", {{"ProfileName", "Gone"}}));
        EXPECT_EQ(box->currentIndex(), stage);
        dialog->accept();
        auto const chosen = readBack(dialog->getExporterData()).second;
        EXPECT_NE(std::find(chosen.begin(), chosen.end(), std::make_pair(QStringLiteral("ProfilePath"), path)),
                  chosen.end());
        dialog->setExporterData(document(dialog == &jpeg ? "JPEG" : "TIFF", {{"ProfileName", ""}}));
        EXPECT_EQ(box->currentIndex(), 0);
        dialog->accept();
        auto const none = readBack(dialog->getExporterData()).second;
        EXPECT_NE(std::find(none.begin(), none.end(),
                            std::make_pair(QStringLiteral("ProfileName"), QStringLiteral("None"))),
                  none.end());
        EXPECT_NE(std::find(none.begin(), none.end(), std::make_pair(QStringLiteral("ProfilePath"), QString())),
                  none.end());
    }
    // The last load held only ProfileName, so the other values here are the fallbacks for missing
    // properties. The two formats also place the profile pair and WriteXMP in a different order.
    EXPECT_EQ(readBack(tiff.getExporterData()).second,
              (Properties{{"BitDepth", "16"},
                          {"Endianness", "0"},
                          {"Compression", "0"},
                          {"MaxWriters", "16"},
                          {"ProfileName", "None"},
                          {"ProfilePath", ""},
                          {"WriteXMP", "0"}}));
    EXPECT_EQ(readBack(jpeg.getExporterData()).second,
              (Properties{{"MaxWriters", "16"},
                          {"Quality", "100"},
                          {"WriteXMP", "0"},
                          {"ProfileName", "None"},
                          {"ProfilePath", ""}}));
}

TEST_F(ImageFormatSettingsDialogsTest, OpenExrCompressionDrivesTheDwaLevel)
{
    OpenEXRExportSettingsDialog exr;
    EXPECT_FALSE(exr.dwaControl()->isEnabled());
    struct Case
    {
        char const* choice;
        bool dwa;
    };
    // The choices alternate so that each step has to switch the level control. It starts disabled,
    // and only the two DWA compressions enable it.
    for (Case const c : {Case{"DWAB", true}, Case{"PIZ", false}, Case{"DWAA", true}, Case{"None", false}}) {
        exr.compressionBox()->setCurrentIndex(exr.compressionBox()->findText(QString::fromLatin1(c.choice)));
        EXPECT_EQ(exr.dwaControl()->isEnabled(), c.dwa) << c.choice;
    }

    // A compression without an item leaves none chosen, and accepting then writes 0.
    exr.setExporterData(document("OEXR", {{"Compression", "12"}, {"dwaCompressionLevel", "10"}}));
    EXPECT_EQ(exr.compressionBox()->currentIndex(), -1);
    EXPECT_FALSE(exr.dwaControl()->isEnabled());
    // The loaded level 10 is raised to the lower limit of 25, even while the control is disabled.
    EXPECT_EQ(exr.getDWACompressionLevel(), 25);
    exr.accept();
    // Compression is the second property written, after MaxWriters, hence index 1.
    EXPECT_EQ(readBack(exr.getExporterData()).second.at(1), std::make_pair(QString("Compression"), QString("0")));
}

TEST_F(ImageFormatSettingsDialogsTest, OpenExrAcesRewritesTheStoredTextAtOnce)
{
    OpenEXRExportSettingsDialog exr;
    exr.setCompression(9);
    exr.setDWACompressionLevel(80);
    exr.setMaxWriters(4);
    exr.setMultiview(true);
    EXPECT_TRUE(exr.getExporterData().isEmpty());
    // The four setters above change only the controls. This call writes the whole text without
    // accept(), so it comes last to pick up their values.
    exr.setAces(true);
    EXPECT_TRUE(exr.getAces());
    EXPECT_FALSE(exr.isVisible());
    EXPECT_EQ(readBack(exr.getExporterData()).second,
              (Properties{{"MaxWriters", "4"},
                          {"Compression", "9"},
                          {"dwaCompressionLevel", "80"},
                          {"MultiView", "1"},
                          {"ACES", "1"}}));
    // The flag is held but never shown.
    exr.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&exr));
    // isVisible() is true only inside a shown window, which is why the wait comes first.
    for (QCheckBox* box : exr.findChildren<QCheckBox*>())
        EXPECT_EQ(box->isVisible(), box->text() != QStringLiteral("Use ACES"));
}

TEST_F(ImageFormatSettingsDialogsTest, SpeedTestPixelTypes)
{
    SpeedTestExportSettingsDialog speed;
    // The property is a stored value, not a row number: 7 finds an item, while the smaller 4
    // further down finds none.
    QString const halfFloat = document("SpeedTest", {{"PixelType", "7"}});
    speed.setExporterData(halfFloat);
    EXPECT_EQ(speed.pixelTypeBox()->currentText(), QStringLiteral("RGB16 Interleaved Half Float"));
    speed.setExporterData(QStringLiteral("<SpeedTest>"));
    EXPECT_EQ(speed.getExporterData(), halfFloat);
    EXPECT_EQ(speed.pixelTypeBox()->currentText(), QStringLiteral("RGB16 Interleaved Half Float"));

    // Unlike the DPX depth, an unmatched type clears the choice, and accepting with no choice
    // writes 0.
    speed.setExporterData(document("SpeedTest", {{"PixelType", "4"}}));
    EXPECT_EQ(speed.pixelTypeBox()->currentIndex(), -1);
    speed.accept();
    EXPECT_EQ(readBack(speed.getExporterData()).second, (Properties{{"PixelType", "0"}}));

    // With the choice just written as 0, a text without the property still loads as that first
    // type, and the stored text stays bare instead of being filled in.
    QString const bare = document("SpeedTest", {});
    speed.setExporterData(bare);
    EXPECT_EQ(speed.pixelTypeBox()->currentText(), QStringLiteral("RGB16 Interleaved"));
    EXPECT_EQ(speed.getExporterData(), bare);
}

} // namespace
