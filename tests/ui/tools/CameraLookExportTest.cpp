/*
 * Checks the export of a look to a camera file and to a sidecar file, from the helper functions up
 * to the menu actions. The controller picks the next numbered name and refuses looks outside the
 * camera's limits, while the exporter writes the XML document and scrambles it. The lower tests
 * call these steps directly, and the last one drives them through scripted dialogs. Files go into
 * folders under the fixture's data directory. The checking and the writing are separate steps:
 * exportToFile also writes a look that the check would refuse.
 */
#include "grading/ColorCorrection.h"
#include "look/DummyClipLookSettings.h"
#include "support/ModalScript.h"
#include "ui/tools/LookToolsTestSupport.h"
#include "ui/tools/look/CameraLookExportController.h"
#include "ui/tools/look/CameraLookXmlExporter.h"

#include <QAction>
#include <QBuffer>
#include <QXmlStreamReader>

using namespace looktools;

namespace {

// A look the camera takes: its colour space and gamma, every other value at its default.
boost::shared_ptr<DummyClipLookSettings> cameraLook()
{
    // These two values are the ones the check accepts; the table of cases below changes one or two
    // settings from this starting point.
    auto look = boost::make_shared<DummyClipLookSettings>();
    look->ColorSpace().set(ClipLookTypes::ColorSpaceType(3));
    look->GammaCurve().set(ClipLookTypes::GammaCurveType(7));
    return look;
}

// Turns the outcome of the check into a string that a table can compare: empty when the look
// passes, otherwise the message. The subject is verified here as well, so each refused row covers
// it. Other exception types are not caught and fail the test.
QString checkMessage(boost::shared_ptr<ClipLookSettings> const& look)
{
    try {
        CameraLookExportController::checkLookForCamera(look);
    } catch (XmlProjectError const& error) {
        EXPECT_EQ(error.getErrorSubject(), QStringLiteral("Error Exporting to Camera"));
        return error.getErrorMessage();
    }
    return QString();
}

// The bounds are passed as text so that they appear exactly as written: range("Quarn", "-4", "4")
// starts with "Quarn is outside the range of -4 to 4".
QString range(char const* name, char const* low, char const* high)
{
    return QStringLiteral("%1 is outside the range of %2 to %3 allowed by the camera.\n"
                          "Move it to a valid range to export look to camera.")
        .arg(QLatin1String(name), QLatin1String(low), QLatin1String(high));
}

class CameraLookExportTest : public LookToolsTest
{
protected:
    // mkpath() also creates missing parents and succeeds when the folder is already there, so a
    // name may be asked for twice.
    QString folder(QString const& name)
    {
        QString const path = m_data + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }
    // Leaves an empty file, which is enough where only names are looked at. The function returns
    // void because ASSERT_TRUE leaves it with a plain return; the calling test goes on after a
    // failure here.
    static void touch(QString const& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A file that cannot be opened reads as empty, so callers that index into the result check its
    // size first.
    static QByteArray read(QString const& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(CameraLookExportTest, NextFileFollowsTheHighestNumberInTheFolder)
{
    struct Case
    {
        char const* what;
        QStringList files;
        QStringList folders;
        char const* next;
    };
    // The number is one more than the highest match, whatever gaps lie below: 7 and 3 give 8. Four
    // digits are a minimum width, so 9999 is followed by 10000 and does not wrap. Names of another
    // form, other extensions and folders are ignored, and numbering then starts at 1.
    Case const cases[] = {
        {"empty", {}, {}, "CAMERA_0001.ZLK"},
        {"either case", {"CAMERA_0007.ZLK", "camera_0003.zlk"}, {}, "CAMERA_0008.ZLK"},
        {"no number", {"notes.ZLK", "a.0009.ZLK", "CAMERA_0004.txt"}, {}, "CAMERA_0001.ZLK"},
        {"past four digits", {"CAMERA_9999.ZLK"}, {}, "CAMERA_10000.ZLK"},
        {"a folder does not count", {}, {"CAMERA_0042.ZLK"}, "CAMERA_0001.ZLK"},
    };
    int n = 0;
    for (Case const& c : cases) {
        // Each row gets its own folder (numbers1, numbers2 and so on), so files of one row cannot
        // raise the number expected by the next.
        QString const dir = folder(QStringLiteral("numbers%1").arg(++n));
        for (QString const& file : c.files)
            touch(dir + QLatin1Char('/') + file);
        for (QString const& sub : c.folders)
            QDir().mkpath(dir + QLatin1Char('/') + sub);
        EXPECT_EQ(CameraLookExportController::nextCameraLookPath(dir),
                  dir + QLatin1Char('/') + QLatin1String(c.next))
            << c.what;
    }
}

TEST_F(CameraLookExportTest, ChecksRunInOrderWithTheirMessages)
{
    QString const colour = QStringLiteral(
        "Color Space must be ZARNcolor and Gamma Space must be ZARNgamma to export look to camera.");
    QString const lgg =
        QStringLiteral("Lift Gamma Gain values must be at their default values to export look to camera.");
    struct Case
    {
        char const* what;
        std::function<void(DummyClipLookSettings&)> change;
        QString message;
    };
    // Rows with two bad values pin the order of the checks: colour space and gamma first, then
    // lift gamma gain, then the ranges. An empty message means the look passes. Lift may differ
    // from its default by 0.029 but not by 0.03, so the tolerance itself is already refused.
    Case const cases[] = {
        {"camera look", [](DummyClipLookSettings&) {}, QString()},
        {"gamma", [](DummyClipLookSettings& l) { l.GammaCurve().set(ClipLookTypes::GammaCurveType(6)); },
         colour},
        {"colour space before ranges",
         [](DummyClipLookSettings& l) {
             l.ColorSpace().set(ClipLookTypes::ColorSpaceType(2));
             // A saturation of 3 would fail its range by itself; the colour message shows that the
             // earlier check wins.
             l.Saturation().set(3.f);
         },
         colour},
        {"lift just inside",
         [](DummyClipLookSettings& l) { l.LiftRed().set(l.LiftRed().getDefault() + 0.029f); }, QString()},
        {"lift at the tolerance",
         [](DummyClipLookSettings& l) { l.LiftBlue().set(l.LiftBlue().getDefault() - 0.03f); }, lgg},
        {"gain of lift gamma gain before ranges",
         [](DummyClipLookSettings& l) {
             // Moved by 0.5, far over the tolerance, so this message has to come before the one
             // for saturation.
             l.LGGainGreen().set(l.LGGainGreen().getDefault() + 0.5f);
             l.Saturation().set(3.f);
         },
         lgg},
        {"bounds included",
         [](DummyClipLookSettings& l) {
             // Each value sits exactly on a limit of its range and has to pass, so the range
             // comparisons must include their ends.
             l.Saturation().set(2.f);
             l.Quarn().set(-4.f);
             l.Shadow().set(1.f);
             // This gain has a range of 0 to 4 and is not held to its default, unlike the LGGain
             // values above.
             l.GainBlue().set(4.f);
         },
         QString()},
        {"saturation", [](DummyClipLookSettings& l) { l.Saturation().set(2.01f); },
         range("Saturation", "0", "2")},
        {"quarn before shadow",
         [](DummyClipLookSettings& l) {
             // Both values are out of range, and only the first one found is reported: Quarn is
             // tested before Shadow.
             l.Quarn().set(-4.5f);
             l.Shadow().set(2.f);
         },
         range("Quarn", "-4", "4")},
        {"shadow", [](DummyClipLookSettings& l) { l.Shadow().set(-1.5f); }, range("Shadow", "-1", "1")},
        {"green gain", [](DummyClipLookSettings& l) { l.GainGreen().set(4.1f); }, range("Green", "0", "4")},
        {"red gain", [](DummyClipLookSettings& l) { l.GainRed().set(-0.1f); }, range("Red", "0", "4")},
    };
    for (Case const& c : cases) {
        // A fresh look for each row, since the change is made in place and would otherwise carry
        // over.
        auto const look = cameraLook();
        c.change(*look);
        EXPECT_EQ(checkMessage(look), c.message) << c.what;
    }
}

// Compares the file on disk with the document written to memory, then parses the document to pin
// its parameter names, their order and a sample of values and types.
TEST_F(CameraLookExportTest, FileIsTheDocumentScrambledWithThePad)
{
    auto const look = cameraLook();
    // Has a fraction on a negative number: the expected "-5" shows that it is cut toward zero,
    // where rounding would give -6 and flooring also -6.
    look->Tint().set(-5.7f);
    look->Kelvin().set(5600.9f);
    look->Contrast().set(0.25f);
    // Large enough to show the number format: six significant digits turn 1234567 into
    // 1.23457e+06.
    look->Brightness().set(1234567.f);
    // The check for the camera refuses this curve, as the table above shows, but the exporter
    // itself does not run that check and writes the file.
    look->GammaCurve().set(ClipLookTypes::GammaCurveType(6));
    QString const path = folder(QStringLiteral("out")) + QStringLiteral("/CAMERA_0001.ZLK");
    CameraLookXmlExporter::exportToFile(path, look);

    QByteArray plain = read(path);
    // The byte at index 1024 is read further down, so the document has to be longer than that.
    ASSERT_GT(plain.size(), 1024);
    EXPECT_FALSE(plain.contains("ZarnParameters"));
    // Scrambling is its own inverse: applied again, in place, it turns the file's bytes back into
    // the plain document.
    CameraLookXmlExporter::scramble(plain);
    // The same document as the writer makes in memory: the pad is applied once, byte by byte.
    QByteArray direct;
    {
        QBuffer buffer(&direct);
        buffer.open(QIODevice::WriteOnly);
        CameraLookXmlExporter::exportToDevice(buffer, look);
    }
    EXPECT_EQ(plain, direct);
    // The byte at offset 1024 is combined by XOR with the first byte of the pad, so the pad has
    // started over at that point.
    EXPECT_EQ(std::uint8_t(read(path)[1024]), std::uint8_t(direct[1024]) ^ OTPKey()[0]);

    // xmllint reads from a path, so the unscrambled text is put in a file. The inner block closes
    // that file, and so flushes it, before the tool runs.
    QString const xml = m_data + QStringLiteral("/plain.xml");
    {
        QFile out(xml);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(plain);
    }
    QByteArray count;
    ASSERT_TRUE(run(QStringLiteral("xmllint"),
                    {QStringLiteral("--xpath"), QStringLiteral("count(/ZarnParameters/Param)"), xml},
                    &count));
    // The tool ends its output with a newline, hence the trim. The count is the length of the name
    // list below, and the path counts only Param elements directly under the root.
    EXPECT_EQ(count.trimmed(), QByteArray("33"));
    EXPECT_TRUE(
        plain.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZarnParameters>\n    <Profile>\n"));

    // Compared as a list, so the order of the parameters is fixed along with their names.
    QStringList const names{"GUI.PAINT.SATURATION",
                            "GUI.PAINT.EXPOSURE.COMPENSATION",
                            "GUI.PAINT.EXPOSURE.Quarn",
                            "GUI.PAINT.EXPOSURE.ISO",
                            "GUI.PAINT.SHADOWQuarn",
                            "GUI.PAINT.GAIN.RED_VALUE",
                            "GUI.PAINT.GAIN.GREEN_VALUE",
                            "GUI.PAINT.GAIN.BLUE_VALUE",
                            "GUI.PAINT.BRIGHTNESS",
                            "GUI.PAINT.TONE.APPLY_CUSTOM",
                            "GUI.PAINT.TONE.BLACK_X",
                            "GUI.PAINT.TONE.BLACK_Y",
                            "GUI.PAINT.TONE.LOW_X",
                            "GUI.PAINT.TONE.LOW_Y",
                            "GUI.PAINT.TONE.MED_X",
                            "GUI.PAINT.TONE.MED_Y",
                            "GUI.PAINT.TONE.HIGH_X",
                            "GUI.PAINT.TONE.HIGH_Y",
                            "GUI.PAINT.TONE.WHITE_X",
                            "GUI.PAINT.TONE.WHITE_Y",
                            "GUI.PAINT.FILTER.MASTER_SHARPNESS_ENABLED",
                            "PAINT.TINT.CURRENT",
                            "GUI.PAINT.CONTRAST",
                            "PAINT.WHITE_BALANCE.CURRENT",
                            "VIDEO.MONITOR.VIEW_MODE",
                            "GUI.PAINT.EXPOSURE.COMPENSATION_FINE",
                            "GUI.PAINT.TONE.GAMMA",
                            "PAINT.TONAL_RESPONSE.POINTS.WHITE",
                            "PAINT.TONAL_RESPONSE.POINTS.HI",
                            "PAINT.TONAL_RESPONSE.POINTS.LO",
                            "PAINT.TONAL_RESPONSE.POINTS.MID",
                            "PAINT.TONAL_RESPONSE.POINTS.BLACK",
                            "GUI.PAINT.GAIN.MASTER_VALUE"};
    // This local name hides the fixture's read(), so the file has to be read before this point.
    QStringList read;
    QMap<QString, QString> values;
    QMap<QString, QString> types;
    QXmlStreamReader reader(plain);
    // readNextStartElement() returns false at an end tag too, for instance when Profile closes.
    // The second condition carries the loop on to the elements after it, until the end of the
    // document or a parse error makes atEnd() true.
    while (reader.readNextStartElement() || !reader.atEnd()) {
        // The body also runs for end tags, so the token kind is tested again before attributes are
        // read.
        if (reader.isStartElement() && reader.name() == QLatin1String("Param")) {
            QString const name = reader.attributes().value(QLatin1String("name")).toString();
            read << name;
            values[name] = reader.attributes().value(QLatin1String("value")).toString();
            types[name] = reader.attributes().value(QLatin1String("type")).toString();
        }
        // Only the root and Profile are entered. Other elements, a Param already recorded among
        // them, are skipped with their content, so nothing nested in them is taken for a
        // parameter.
        if (reader.isStartElement() && reader.name() != QLatin1String("ZarnParameters") &&
            reader.name() != QLatin1String("Profile"))
            reader.skipCurrentElement();
    }
    EXPECT_EQ(read, names);
    // QMap's operator[] gives an empty string for a missing name, so an absent parameter fails
    // these comparisons.
    EXPECT_EQ(values["PAINT.TINT.CURRENT"], QStringLiteral("-5"));
    EXPECT_EQ(values["PAINT.WHITE_BALANCE.CURRENT"], QStringLiteral("5600"));
    EXPECT_EQ(values["GUI.PAINT.CONTRAST"], QStringLiteral("0.25"));
    EXPECT_EQ(values["GUI.PAINT.BRIGHTNESS"], QStringLiteral("1.23457e+06"));
    EXPECT_EQ(values["GUI.PAINT.TONE.GAMMA"], QStringLiteral("1"));
    EXPECT_EQ(values["GUI.PAINT.TONE.APPLY_CUSTOM"], QStringLiteral("true"));
    EXPECT_EQ(values["VIDEO.MONITOR.VIEW_MODE"], QStringLiteral("ZARNcolor"));
    EXPECT_EQ(types["GUI.PAINT.EXPOSURE.ISO"], QStringLiteral("integer"));
    EXPECT_EQ(types["GUI.PAINT.FILTER.MASTER_SHARPNESS_ENABLED"], QStringLiteral("boolean"));
    EXPECT_EQ(types["VIDEO.MONITOR.VIEW_MODE"], QStringLiteral("text"));
}

TEST_F(CameraLookExportTest, StoppedWriteLeavesNoCameraFile)
{
    QString const dir = folder(QStringLiteral("full"));
    QString const path = CameraLookExportController::nextCameraLookPath(dir);
    QString subject;
    // The limit of 512 bytes is far below the size of the document, over 1024 bytes in the test
    // above, so writing starts and then fails partway. The subject stays empty if no error is
    // thrown, which the next check would catch.
    withFileSizeLimit(512, [&] {
        try {
            CameraLookXmlExporter::exportToFile(path, cameraLook());
        } catch (XmlProjectError const& error) {
            subject = error.getErrorSubject();
        }
    });
    EXPECT_EQ(subject, QStringLiteral("Error Exporting to Camera: Write Error"));
    // Hidden files are listed too, so neither a partial camera file nor a temporary one under a
    // dotted name may remain.
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // A folder that does not exist is reported under a different subject than a write that breaks
    // off.
    try {
        CameraLookXmlExporter::exportToFile(dir + QStringLiteral("/missing/CAMERA_0001.ZLK"), cameraLook());
        ADD_FAILURE() << "no error for a missing folder";
    } catch (XmlProjectError const& error) {
        EXPECT_EQ(error.getErrorSubject(), QStringLiteral("File Error"));
    }
}

// The suffix is recognised in either case and then left as typed, so look.vmk becomes neither
// look.vmk.VMK nor look.VMK.
TEST_F(CameraLookExportTest, SidecarPathGetsItsSuffixOnce)
{
    EXPECT_EQ(CameraLookExportController::vmkPath(QStringLiteral("/d/look")), QStringLiteral("/d/look.VMK"));
    EXPECT_EQ(CameraLookExportController::vmkPath(QStringLiteral("/d/look.vmk")),
              QStringLiteral("/d/look.vmk"));
    EXPECT_EQ(CameraLookExportController::vmkPath(QStringLiteral("/d/look.VMK")),
              QStringLiteral("/d/look.VMK"));
}

TEST_F(CameraLookExportTest, MenuActionsExportTheGradedLookOrSayWhyNot)
{
    ColorCorrection controller;
    // The settings belong to the controller, so edits made through this pointer later in the test
    // change what the two actions export.
    auto const look = controller.getLookSettings();
    ASSERT_TRUE(look);
    look->ColorSpace().set(ClipLookTypes::ColorSpaceType(3));
    look->GammaCurve().set(ClipLookTypes::GammaCurveType(7));
    QAction camera(QStringLiteral("Save Current Look for Halcyne..."), nullptr);
    QAction sidecar(QStringLiteral("Save Current Look for Solvane/Merrowin..."), nullptr);
    CameraLookExportController exporter;
    exporter.connectTo(&controller, &camera, &sidecar);
    QString const dir = folder(QStringLiteral("camera"));
    touch(dir + QStringLiteral("/CAMERA_0003.ZLK"));
    // Revealing the file would start the desktop's file manager.
    QByteArray const path = qgetenv("PATH");
    // With an empty search path no such program is found. The old value has to be back before the
    // end of the test, where xmllint is looked up.
    qputenv("PATH", "");
    {
        // The script is set up before the action is triggered, because the dialogs run inside
        // trigger() and it does not return until they are answered.
        pellix::test::ModalScript script;
        script.chooseFile(dir).answer(QStringLiteral("Camera ZLK Saved"), QStringLiteral("OK"));
        camera.trigger();
        EXPECT_TRUE(script.done());
        // Two steps are scripted but one entry is expected, the message box. The assertion also
        // guards the index below.
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text,
                  QStringLiteral("Saved to ") + dir + QStringLiteral("/CAMERA_0004.ZLK"));
    }
    qputenv("PATH", path);
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/CAMERA_0004.ZLK")));

    look->Saturation().set(2.5f);
    {
        pellix::test::ModalScript script;
        // No folder choice is scripted, only the error box: the look is checked before the user is
        // asked where to save.
        script.answer(QStringLiteral("Error Exporting to Camera"), QStringLiteral("OK"));
        camera.trigger();
        EXPECT_TRUE(script.done());
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, range("Saturation", "0", "2"));
    }
    // 0005 would have been the next free number after the file saved above.
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/CAMERA_0005.ZLK")));

    look->Name().set(QStringLiteral("Dusk"));
    {
        pellix::test::ModalScript script;
        // Chosen without a suffix, so the file appears as look.VMK. Saturation is still 2.5 here:
        // the limits of the camera do not stop the sidecar export.
        script.chooseFile(dir + QStringLiteral("/look"));
        sidecar.trigger();
        EXPECT_TRUE(script.done());
    }
    EXPECT_TRUE(xmllintReads(dir + QStringLiteral("/look.VMK")));
}
