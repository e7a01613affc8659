/*
 * Accepts the movie export dialogs and reads back the XML they write, or loads XML and looks at
 * what the widgets then show. The ProRes cases also take the binary QtData property apart: walk
 * lists its atoms from their own headers, and be32 reads numbers out of them. The helper case is
 * one long sequence steered through environment variables, in which each step starts from the
 * settings the step before left in the dialog. It ends by comparing the record of the runs with
 * the sizes that were sent.
 */
#include "ExportUiTestSupport.h"

#include "decode/SharedMemory.h"
#include "export/formats/ExportFormatExporterData.h"
#include "support/ModalScript.h"
#include "ui/export/settings/EmptyFormatSettingsDialog.h"
#include "ui/export/settings/ProResExportSettingsDialog.h"
#include "ui/export/settings/QTWrappersExportSettingsDialog.h"
#include "ui/export/settings/QuicktimeExportSettingsDialog.h"
#include "ui/export/settings/SelectExporterQuicktimeDialog.h"
#include "ui/widgets/TovaDropDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <cstdint>

using exportuitest::ExportUiTest;
using exportuitest::Properties;
using exportuitest::readBack;

namespace {

// Reads four bytes as a big-endian number, whatever the byte order of the machine. The bytes 00 1D
// F8 51 give 0x1DF851. The caller must make sure that at + 4 lies within the array.
std::uint32_t be32(QByteArray const& bytes, int at)
{
    // Plain char may be signed, and a byte such as 0xF8 would then be sign-extended and spoil the
    // upper bits of the result.
    auto const* p = reinterpret_cast<unsigned char const*>(bytes.constData()) + at;
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// One header as walk found it. The list is flat, so nesting shows only in the order of the entries
// and in the child counts.
struct Atom
{
    QByteArray type;
    // Counts the 20-byte header too, and for a parent everything nested inside it.
    std::uint32_t size;
    // Direct children only. A count above 0 makes walk go into the payload instead of past it.
    int children;
    int payload; // offset of the payload
};

// The atoms of a compression settings container in file order, walked by their stated sizes.
std::vector<Atom> walk(QByteArray const& container)
{
    std::vector<Atom> atoms;
    // The first atom follows 12 leading bytes, which the container test expects to be zero.
    int at = 12;
    // A header takes 20 bytes, so a shorter remainder can't hold another atom and ends the walk.
    while (at + 20 <= container.size()) {
        // Within the header, the size is at offset 0, the type at 4 and the child count at 14, as
        // two bytes with the high one first.
        Atom atom{container.mid(at + 4, 4), be32(container, at),
                  (static_cast<unsigned char>(container[at + 14]) << 8) | static_cast<unsigned char>(container[at + 15]),
                  at + 20};
        atoms.push_back(atom);
        // Stepping to a parent's payload lists its children right after it, while a leaf is passed
        // by its full size. With "sean" at 12, "vide" is found at 32 and its first child at 52;
        // that child is 34 bytes long, so the next one starts at 86.
        at = atom.children > 0 ? atom.payload : at + static_cast<int>(atom.size);
    }
    return atoms;
}

class MovieSettingsDialogsTest : public ExportUiTest
{
};

// The dialog is accepted untouched at first, so the expected values are its defaults. The later
// part changes only the frame rate and accepts the same dialog again.
TEST_F(MovieSettingsDialogsTest, ProResDefaultsAndTheCompressionContainer)
{
    ProResExportSettingsDialog dialog;
    dialog.accept();
    ExportFormatExporterData data(QStringLiteral("Apple ProRes"));
    ASSERT_TRUE(data.setContent(dialog.getExporterData()));
    auto const [root, properties] = readBack(dialog.getExporterData());
    EXPECT_EQ(root, QStringLiteral("AppleProRes"));
    Properties expected{{"ProResFrameRate", "0"}, {"FrameRate", "1"},  {"ForceMonoAudioChannels", "1"},
                        {"FCPXML", "0"},          {"FCPX_XML", "0"},   {"SendToFcp", "0"},
                        {"Framing", "0"},         {"ProResCodecType", "1634755432"}};
    // Only the first eight pairs are compared as text, in order, because the two after them hold
    // binary data and are checked through the parsed data instead.
    EXPECT_EQ(Properties(properties.begin(), properties.begin() + 8), expected);
    EXPECT_EQ(properties.at(8).first, QStringLiteral("QtData"));
    EXPECT_EQ(properties.at(9).first, QStringLiteral("QtAudioData"));
    // The audio entry is written even when there is nothing in it: its name is in the list above,
    // yet its content is empty.
    EXPECT_TRUE(data.getBinaryProperty(QStringLiteral("QtAudioData")).isEmpty());

    QByteArray const container = data.getBinaryProperty(QStringLiteral("QtData"));
    // The 12 leading bytes and the outermost atom's 410 make 422.
    ASSERT_EQ(container.size(), 422);
    EXPECT_EQ(container.left(12), QByteArray(12, '\0'));
    std::vector<Atom> const atoms = walk(container);
    QList<QByteArray> types;
    for (Atom const& atom : atoms)
        types << atom.type;
    // The two parents come first, then the 14 children of "vide" in file order. The numeric
    // indexes used below rely on this order.
    EXPECT_EQ(types, (QList<QByteArray>{"sean", "vide", "sptl", "tprl", "drat", "mpso", "mfra", "psfr", "bfra",
                                        "mpes", "hard", "ends", "cflg", "cmfr", "clut", "vers"}));
    // The sizes nest: the 14 children add up to 370, "vide" adds its header of 20 to make 390, and
    // "sean" adds another 20 to make 410.
    std::uint32_t const sizes[] = {410, 390, 34, 32, 36, 21, 24, 24, 21, 22, 40, 22, 22, 24, 20, 28};
    for (std::size_t i = 0; i < atoms.size(); ++i)
        EXPECT_EQ(atoms[i].size, sizes[i]) << atoms[i].type.constData();
    EXPECT_EQ(atoms[1].children, 14);
    EXPECT_EQ(container.mid(atoms[2].payload, 4), QByteArray("rpza"));
    // The rate is fixed-point with 16 fraction bits: 0x1D is 29, and 0xF851 / 65536 is about 0.97.
    // The container thus holds 29.97 although the ProResFrameRate property is "0" by default.
    EXPECT_EQ(be32(container, atoms[3].payload + 4), 0x1DF851u);
    EXPECT_EQ(be32(container, atoms[3].payload + 8), 24u);
    EXPECT_EQ(be32(container, atoms[4].payload + 4), 83u);
    EXPECT_EQ(container.mid(atoms[13].payload, 4), QByteArray("appl"));

    // Each accept builds the container for the chosen rate.
    struct Case
    {
        // Text of the item to look up in the frame rate box.
        char const* entry;
        // The rate times one hundred, as ProResFrameRate keeps it.
        char const* stored;
        // The FrameRate property becomes "2" once a rate is chosen, against "1" in the defaults.
        char const* frameRate;
        // The same rate in 16.16 fixed-point: 0x17FAE1 is 23 + 0xFAE1 / 65536, about 23.98, and
        // 0x3C0000 is exactly 60.
        std::uint32_t container;
    };
    for (Case const c : {Case{"23.98", "2398", "2", 0x17FAE1}, Case{"29.97", "2997", "2", 0x1DF851},
                         Case{"60", "6000", "2", 0x3C0000}}) {
        // findText gives -1 for a text the box lacks, which would clear the choice, so a renamed
        // item makes the checks below fail.
        dialog.frameRateBox()->setCurrentIndex(dialog.frameRateBox()->findText(QString::fromLatin1(c.entry)));
        dialog.accept();
        // A new reader for each rate keeps a value from the previous turn from satisfying the
        // checks.
        ExportFormatExporterData written(QStringLiteral("Apple ProRes"));
        ASSERT_TRUE(written.setContent(dialog.getExporterData()));
        EXPECT_EQ(written.getProperty(QStringLiteral("ProResFrameRate")).toString(), c.stored);
        EXPECT_EQ(written.getProperty(QStringLiteral("FrameRate")).toString(), c.frameRate);
        QByteArray const rated = written.getBinaryProperty(QStringLiteral("QtData"));
        // Stops here on a wrong size, since the next check indexes the fourth atom without looking
        // at how many there are.
        ASSERT_EQ(rated.size(), 422);
        EXPECT_EQ(be32(rated, walk(rated)[3].payload + 4), c.container) << c.entry;
    }
}

TEST_F(MovieSettingsDialogsTest, ProResLoadRulesAndTheXmlRule)
{
    ProResExportSettingsDialog dialog;
    // Chosen before loading, so that the check below can tell a rate that was kept from one that
    // was reset.
    dialog.frameRateBox()->setCurrentIndex(dialog.frameRateBox()->findText(QStringLiteral("25.0")));
    dialog.setExporterData(QStringLiteral("<AppleProRes><ProResCodecType value=\"1234\"/>"
                                          "<ProResFrameRate value=\"1234\"/><FCPXML value=\"1\"/>"
                                          "<SendToFcp value=\"1\"/></AppleProRes>"));
    // The codec value 1234 matches no item and ends at ProRes 422, while the equally unknown rate
    // leaves the box as it was.
    EXPECT_EQ(dialog.codecBox()->currentText(), QStringLiteral("ProRes 422"));
    EXPECT_EQ(dialog.frameRateBox()->currentText(), QStringLiteral("25.0"));
    // The loaded text says nothing about mono audio, and the box is ticked.
    EXPECT_TRUE(dialog.monoCheckBox()->isChecked());
    EXPECT_TRUE(dialog.sendToFcpCheckBox()->isChecked());
    EXPECT_TRUE(dialog.sendToFcpCheckBox()->isEnabled());

    // Both XML kinds off: send and framing go off and disabled; one back on enables them unchecked.
    dialog.fcpXmlCheckBox()->click();
    // FCPXML was loaded as on and FCPX_XML was not given, so the single click above leaves both
    // kinds off.
    for (QCheckBox* box : {dialog.sendToFcpCheckBox(), dialog.framingCheckBox()}) {
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(box->isEnabled());
    }
    // Turning on the other kind shows that either one is enough. The earlier tick on sending is
    // not restored.
    dialog.fcpxXmlCheckBox()->click();
    for (QCheckBox* box : {dialog.sendToFcpCheckBox(), dialog.framingCheckBox()}) {
        EXPECT_FALSE(box->isChecked());
        EXPECT_TRUE(box->isEnabled());
    }
    dialog.setProResCodecType(0x61703478); // "ap4x"
    EXPECT_EQ(dialog.codecBox()->currentText(), QStringLiteral("ProRes 4444 XQ"));
    EXPECT_FALSE(dialog.configureAudioButton()->isEnabled());
}

TEST_F(MovieSettingsDialogsTest, QuicktimeLoadRules)
{
    QuicktimeExportSettingsDialog dialog;
    // Both boxes are cleared first, so the ticks seen after loading an empty root must come from
    // the load itself.
    dialog.clipFrameRateCheckBox()->setChecked(false);
    dialog.monoCheckBox()->setChecked(false);
    dialog.setExporterData(QStringLiteral("<QuickTime/>"));
    EXPECT_TRUE(dialog.clipFrameRateCheckBox()->isChecked());
    EXPECT_TRUE(dialog.monoCheckBox()->isChecked());
    // A FrameRate of "2" clears the box, whereas a missing one ticks it.
    dialog.setExporterData(QStringLiteral("<QuickTime><FrameRate value=\"2\"/></QuickTime>"));
    EXPECT_FALSE(dialog.clipFrameRateCheckBox()->isChecked());
    EXPECT_FALSE(dialog.setup()->hasData());

    QTWrappersExportSettingsDialog wrappers;
    EXPECT_FALSE(wrappers.wrapperTypeBox()->isEnabled());
    wrappers.setExporterData(QStringLiteral("<QTWrappers><FCPX_XML value=\"1\"/><WrapperLink value=\"3\"/>"
                                            "</QTWrappers>"));
    // The link value 3 has no item, so the box is left without a choice, though FCPX_XML still
    // enables it.
    EXPECT_EQ(wrappers.wrapperTypeBox()->currentIndex(), -1);
    EXPECT_TRUE(wrappers.wrapperTypeBox()->isEnabled());
    // Accepting with no item chosen stores a WrapperLink of 0, not the -1 of the empty choice.
    wrappers.accept();
    EXPECT_EQ(readBack(wrappers.getExporterData()).second,
              (Properties{{"FCPXML", "0"}, {"FCPX_XML", "1"}, {"SendToFcp", "0"}, {"WrapperLink", "0"},
                          {"Framing", "0"}}));
    wrappers.fcpxXmlCheckBox()->click();
    EXPECT_FALSE(wrappers.wrapperTypeBox()->isEnabled());
    wrappers.setExporterData(QStringLiteral("<QTWrappers><FCPXML value=\"1\"/></QTWrappers>"));
    // A document without a WrapperLink puts "F" in place of the earlier choice.
    EXPECT_EQ(wrappers.wrapperTypeBox()->currentText(), QStringLiteral("F"));

    IntelMediaExportSettingsDialog intel;
    NvidiaH264ExportSettingsDialog nvidia;
    intel.accept();
    nvidia.accept();
    // Both dialogs write a root element without properties, so the root's name is all that tells
    // their output apart.
    EXPECT_EQ(readBack(intel.getExporterData()), std::make_pair(QString("IntelMedia"), Properties{}));
    EXPECT_EQ(readBack(nvidia.getExporterData()), std::make_pair(QString("NvidiaH264"), Properties{}));
    EXPECT_EQ(nvidia.windowTitle(), QStringLiteral("Nvidia H264 Settings"));
}

// One case for every helper run: the exchange segment has one fixed name.
TEST_F(MovieSettingsDialogsTest, HelperRunsThroughTheSegment)
{
    // The record gets one line per helper run and is compared as a whole at the end, so adding,
    // dropping or reordering a run changes the expected text there.
    QString const record = QString::fromStdString(exportuitest::home().file("helper-runs.txt"));
    qputenv("ZARNQTSETUP_RECORD", record.toLocal8Bit());
    QuicktimeExportSettingsDialog dialog;
    // This is the dialog's own object, so what a helper run leaves in it is what accept stores.
    SelectExporterQuicktimeDialog* setup = dialog.setup();

    // No video settings: OK shows the note and the dialog stays open with its text.
    dialog.setExporterData(QStringLiteral("<QuickTime/>"));
    {
        pellix::test::ModalScript script;
        bool stayedOpen = false;
        script.answer("Notification", "OK").then([&dialog, &stayedOpen](QWidget* modal) {
            if (modal != &dialog)
                return false;
            // Visibility has to be read before reject, which hides the dialog.
            stayedOpen = dialog.isVisible();
            dialog.reject();
            return true;
        });
        // exec blocks until the dialog closes, so the accept is queued and runs once its event
        // loop is turning.
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.accept(); });
        dialog.exec(true);
        ASSERT_TRUE(script.done());
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(script.seen().at(0).text, QStringLiteral("Please setup a QuickTime codec under Video Setup."));
        // A refused OK writes nothing: the text is still the one that was loaded.
        EXPECT_EQ(dialog.getExporterData(), QStringLiteral("<QuickTime/>"));
    }

    // The helper answers with settings; then OK succeeds and stores them.
    qputenv("ZARNQTSETUP_ANSWER", "bytes:0a0b0c");
    // The click starts the first run. No settings are held yet, so it is recorded as "video 0".
    dialog.videoButton()->click();
    EXPECT_EQ(setup->getBinaryData(), QByteArray::fromHex("0a0b0c"));
    dialog.accept();
    ExportFormatExporterData stored(QStringLiteral("QuickTime"));
    ASSERT_TRUE(stored.setContent(dialog.getExporterData()));
    EXPECT_EQ(stored.getBinaryProperty(QStringLiteral("QtData")), QByteArray::fromHex("0a0b0c"));

    // A count of 0 keeps the old settings; an untouched segment gives back what was sent.
    qputenv("ZARNQTSETUP_ANSWER", "none");
    // true asks for the video settings and false for the audio ones, as the words in the record
    // show.
    setup->exec(true);
    EXPECT_EQ(setup->getBinaryData(), QByteArray::fromHex("0a0b0c"));
    setup->setAudioBinaryData(QByteArray("pcm"));
    qputenv("ZARNQTSETUP_ANSWER", "keep");
    setup->exec(false);
    EXPECT_EQ(setup->getAudioBinaryData(), QByteArray("pcm"));

    // Settings over 1 MiB travel in a segment large enough for them.
    QByteArray large(3 * 1024 * 1024 / 2, 'x');
    // Distinct first and last bytes would reveal a result that was shifted or cut short. The
    // answer is still "keep", so the same bytes must come back.
    large[0] = 'a';
    large[large.size() - 1] = 'z';
    setup->setBinaryData(large);
    setup->exec(true);
    EXPECT_EQ(setup->getBinaryData(), large);

    // The environment belongs to the whole test process, so the variables are removed before other
    // cases run.
    qunsetenv("ZARNQTSETUP_ANSWER");
    qunsetenv("ZARNQTSETUP_RECORD");
    QFile runs(record);
    ASSERT_TRUE(runs.open(QIODevice::ReadOnly));
    // Each line holds the kind of run and the number of bytes sent: nothing, the three bytes
    // 0a0b0c, the three of "pcm", and 3 * 1024 * 1024 / 2 = 1572864.
    EXPECT_EQ(runs.readAll(), QByteArray("video 0\nvideo 3\naudio 3\nvideo 1572864\n"));

    // A run that returned settings removed the segment's name.
    shamem::SharedMemory left;
    EXPECT_FALSE(left.open(SelectExporterQuicktimeDialog::SegmentName));
}

TEST_F(MovieSettingsDialogsTest, AMissingHelperFolderIsShownToTheUser)
{
    SelectExporterQuicktimeDialog setup;
    QString const folder = QString::fromStdString(exportuitest::home().file("no-such-folder"));
    // The folder is never created, and it is passed without a closing slash; the message below
    // shows one added.
    setup.setSupportFolder(folder);
    setup.setBinaryData(QByteArray("old"));
    pellix::test::ModalScript script;
    script.answer("Notification", "OK");
    setup.exec(true);
    ASSERT_TRUE(script.done());
    EXPECT_EQ(script.seen().at(0).text, QStringLiteral("Error launching QuickTime dialog.  Directory ") + folder +
                                            QStringLiteral("/ doesn't exist."));
    // A launch that fails leaves the earlier settings in place.
    EXPECT_EQ(setup.getBinaryData(), QByteArray("old"));
}

} // namespace
