/*
 * Covers the sidecar as a whole: its layout and round trip, the messages for documents that are
 * refused, what a rewrite keeps, how backups behave, and which file a load or save picks. Most
 * tests work in a temporary folder of their own, as saving replaces files in place and leaves
 * others beside them. A clip is filled or taken bare, saved through VmkSaver, and read by
 * VmkLoader into a second clip made for the same media path. The last tests cover older looks,
 * from a legacy file and from a CDL effect.
 */
#include "SidecarTestSupport.h"

#include "effects/ZarnImageEffectStack.h"
#include "effects/ZarnImageSaturationEffect.h"
#include "sidecar/VmkConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace SidecarTest;

namespace {

boost::shared_ptr<VmkClipRecord> populatedClip(QString const& path)
{
    auto const clip = makeClip(path);
    clip->setFrameCount(400);
    clip->setPosterFrame(120);
    clip->setHasLabel(true);
    clip->setLabelFromKeyString(QStringLiteral("red"));
    clip->setUserInfo(QStringLiteral("scene"), QStringLiteral("12"), QStringLiteral("string"));
    clip->setUserInfo(QStringLiteral("notes"), QStringLiteral("a <note> & \"quotes\""),
                      QStringLiteral("string"));
    clip->setFrameRate(25, 1, 25.0);
    clip->setAddK7qMarkers(false);
    clip->addPixelMask({true, 1, 10, 20});
    clip->addPixelMask({false, 1, 30, 40});

    // The look added with false must not become the active one: getLookSettings below has to give
    // a different object, or the settings of the two looks would overwrite each other. The
    // differing Kelvin values, 3200 and 4300, tell them apart after the load.
    auto const legacy = clip->addNewLook(false);
    legacy->Name().set(QStringLiteral("day"));
    legacy->ColorVersion().set(ClipLookTypes::ColorVersionLegacy2);
    legacy->Kelvin().set(3200.0f);
    auto const qlm2 = clip->getLookSettings();
    qlm2->Name().set(QString());
    qlm2->ColorVersion().set(ClipLookTypes::ColorVersionQlm2);
    qlm2->Kelvin().set(4300.0f);
    qlm2->ExposureAdjust().set(1.5f);
    qlm2->ISO().set(800);
    auto const saturation = boost::make_shared<ZarnImageSaturationEffect>();
    // Switched off on purpose, so the round trip checks that the flag travels with the effect and
    // not just the effect's presence.
    saturation->setEnabled(false);
    qlm2->getEffectStack()->setEffects({saturation});
    clip->setLooks({legacy, qlm2});
    return clip;
}

QStringList topLevelOrder(QByteArray const& xml)
{
    QStringList names;
    // Relies on the indent of four spaces per level. A deeper element has another space where the
    // pattern wants the bracket, and a closing tag has a slash where it wants a name, so only the
    // opening tags of the sidecar's direct children match. Multiline mode lets the caret match at
    // every line.
    QRegularExpression const tag(QStringLiteral("^    <([a-z0-9_]+)"), QRegularExpression::MultilineOption);
    auto it = tag.globalMatch(QString::fromUtf8(xml));
    while (it.hasNext())
        names << it.next().captured(1);
    return names;
}

} // namespace

TEST(VmkDocumentTest, savedDocumentPassesXmllintAndReadsBack)
{
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("A001.VMK"));
    // The creator is set through a static call and not on the saver, so it also holds for later
    // saves in this process. It comes out as lastModifiedBy.
    VmkConfig::setCreator(QStringLiteral("PELLIX PROFESSIONAL test"));
    auto const clip = populatedClip(dir.filePath(QStringLiteral("A001.K7Q")));
    VmkSaver saver;
    ASSERT_TRUE(saver.saveVmk(path, clip)) << saver.getErrorMessage().toStdString();
    EXPECT_EQ(xmllintErrors(path), QString());

    QByteArray const xml = readFile(path);
    EXPECT_TRUE(xml.startsWith(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<!DOCTYPE ZARNXIF>\n"));
    EXPECT_TRUE(
        xml.contains("<sidecar version=\"2.0\" type=\"TLQ\" lastModifiedBy=\"PELLIX PROFESSIONAL test\">"));
    EXPECT_TRUE(xml.endsWith("</sidecar>\n"));
    EXPECT_EQ(topLevelOrder(xml), (QStringList{"looks", "looks2", "edits", "clipuserinfo", "userpixelmask"}));

    auto const copy = makeClip(clip->path());
    // The copy is given the same frame count and label support as the original before the load, so
    // poster frame 120 falls inside its 400 frames and the label has a place to go.
    copy->setFrameCount(400);
    copy->setHasLabel(true);
    VmkLoader loader;
    ASSERT_TRUE(loader.loadVmk(path, copy)) << loader.getErrorMessage().toStdString();
    EXPECT_EQ(copy->getLooks().size(), 2);
    auto const active = copy->getLookSettings();
    EXPECT_EQ(active->Id().get(), clip->getLookSettings()->Id().get());
    EXPECT_FLOAT_EQ(active->Kelvin().get(), 4300.0f);
    EXPECT_FLOAT_EQ(active->ExposureAdjust().get(), 1.5f);
    EXPECT_EQ(active->ISO().get(), 800u);
    auto const readSaturation =
        active->getEffectStack()->getEffectWithClassId(QLatin1String(ZarnImageSaturationEffect::ClassId));
    ASSERT_TRUE(readSaturation);
    EXPECT_FALSE(readSaturation->isEnabled());
    // Look ids survive the round trip, which lets the copy's look be found by the id of the
    // original. Edits differ here: they get a new id at each save.
    auto const day = copy->getLookById(clip->getLooks().first()->Id().get());
    ASSERT_TRUE(day);
    EXPECT_EQ(day->Name().get(), QStringLiteral("day"));
    EXPECT_FLOAT_EQ(day->Kelvin().get(), 3200.0f);

    EXPECT_EQ(copy->getUserInfo(QStringLiteral("scene")).value, QStringLiteral("12"));
    EXPECT_EQ(copy->getUserInfo(QStringLiteral("scene")).type, QStringLiteral("string"));
    // Angle brackets, an ampersand and quotes must be escaped on writing and come back unchanged.
    EXPECT_EQ(copy->getUserInfo(QStringLiteral("notes")).value, QStringLiteral("a <note> & \"quotes\""));
    EXPECT_EQ(copy->getLabelKeyString(), QStringLiteral("red"));
    EXPECT_EQ(copy->getPosterFrame(), 120);
    EXPECT_FALSE(copy->getAddK7qMarkers());
    int numerator = 0, denominator = 0;
    copy->getFrameRate(numerator, denominator);
    EXPECT_EQ(numerator, 25);
    EXPECT_EQ(denominator, 1);
    EXPECT_EQ(copy->getPixelMasks(), clip->getPixelMasks());
}

TEST(VmkDocumentTest, documentErrorsGiveTheirMessages)
{
    struct Case
    {
        char const* name;
        QByteArray xml;
        QString message;
    };
    // Messages are compared whole. An absent version is reported as unknown, and an entity is
    // refused at its declaration, before the reference in the body could be expanded.
    Case const cases[] = {
        {"wrong version", "<sidecar version=\"2.1\"/>",
         "The VMK version is 2.1 and this application only supports 2.0."},
        {"missing version", "<sidecar/>",
         "The VMK version is unknown and this application only supports 2.0."},
        {"wrong root", "<looks/>", "Unexpected element looks within the element root"},
        {"entity declaration", "<!DOCTYPE s [<!ENTITY a \"aaaa\">]><sidecar version=\"2.0\">&a;</sidecar>",
         "Entity declarations are not allowed in a VMK file."},
    };
    for (Case const& c : cases) {
        VmkLoader loader;
        EXPECT_FALSE(loader.loadVmk(c.xml, makeClip())) << c.name;
        EXPECT_EQ(loader.getErrorMessage(), c.message) << c.name;
    }
    VmkLoader empty;
    EXPECT_FALSE(empty.loadVmk(QByteArray(), makeClip()));
    EXPECT_FALSE(empty.getErrorMessage().isEmpty());
    // The document is a valid one, so the missing clip is the only reason left for the failure.
    VmkLoader noClip;
    EXPECT_FALSE(noClip.loadVmk(document(""), VmkClipPtr()));
    EXPECT_EQ(noClip.getErrorMessage(), QStringLiteral("Invalid clip"));
}

TEST(VmkDocumentTest, foreignElementsWarnAndSurviveARewrite)
{
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("LEGACY.VMK"));
    // The fixture is copied because the save below rewrites the file in place. A copy that fails
    // shows up at the load, which finds no file.
    QFile::copy(QStringLiteral(SIDECAR_TEST_DATA "/LEGACY_NO_MARKER.VMK"), path);
    auto const clip = makeClip(dir.filePath(QStringLiteral("LEGACY.K7Q")));
    VmkLoader loader;
    ASSERT_TRUE(loader.loadVmk(path, clip)) << loader.getErrorMessage().toStdString();
    EXPECT_TRUE(loader.getWarnings().contains(
        QStringLiteral("    Unexpected element notes within the element sidecar")));

    // Without the marker, "looks" is read after "looks2", so its values win for the shared look.
    ASSERT_EQ(clip->getLooks().size(), 1);
    auto const look = clip->getLookSettings();
    EXPECT_FLOAT_EQ(look->Kelvin().get(), 3200.0f);
    EXPECT_FLOAT_EQ(look->Tint().get(), 12.0f);
    EXPECT_FLOAT_EQ(look->Saturation().get(), 1.5f);

    VmkSaver saver;
    ASSERT_TRUE(saver.saveVmk(path, clip));
    QByteArray const xml = readFile(path);
    // The foreign element comes back character for character, with its nested element of the same
    // name and its comment, and stands last before the closing tag. Reformatting it would add
    // white space to mixed text.
    EXPECT_TRUE(xml.contains(
        "<notes author=\"crew\"><notes>inner <b>bold</b></notes><!-- kept --></notes></sidecar>"))
        << xml.toStdString();
    EXPECT_EQ(xmllintErrors(path), QString());
    // A second save with the same saver carries the kept element once; the audio pairing is the clip's
    // own, so a clip without external audio drops the file's.
    writeFile(path, readFile(path).replace("</sidecar>", "<audioclips><primary/></audioclips></sidecar>"));
    ASSERT_TRUE(saver.saveVmk(path, clip));
    EXPECT_EQ(readFile(path).count("<notes author"), 1);
    EXPECT_FALSE(readFile(path).contains("<audioclips"));
    // Sections that the saver writes itself replace those in the file, so a repeated save does not
    // pile up a second copy.
    EXPECT_EQ(readFile(path).count("<edits>"), 1);
    VmkLoader again;
    ASSERT_TRUE(again.loadVmk(path, makeClip()));
    EXPECT_EQ(again.getWarnings(), QStringList{"    Unexpected element notes within the element sidecar"});
}

TEST(VmkDocumentTest, backupsFollowTheBakProtocol)
{
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("A001.VMK"));
    auto const clip = makeClip(dir.filePath(QStringLiteral("A001.K7Q")));
    writeFile(path, saveBytes(clip));
    writeFile(path + ".bak", "older backup");
    VmkSaver saver;
    ASSERT_TRUE(saver.saveVmk(path, clip));
    // After a save that succeeds no backup of its own remains, and a .bak that was there before
    // keeps its content.
    EXPECT_FALSE(QFileInfo::exists(path + ".bak1"));
    EXPECT_EQ(readFile(path + ".bak"), QByteArray("older backup"));

    // A file of another version loses its content in the rewrite, so its backup stays.
    QString const other = dir.filePath(QStringLiteral("B001.VMK"));
    writeFile(other, "<sidecar version=\"1.0\"><old/></sidecar>");
    ASSERT_TRUE(VmkSaver().saveVmk(other, clip));
    EXPECT_EQ(readFile(other + ".bak"), QByteArray("<sidecar version=\"1.0\"><old/></sidecar>"));
    EXPECT_FALSE(readFile(other).contains("<old/>"));
}

TEST(VmkDocumentTest, aFailedWriteLeavesTheOldFileAndItsBackup)
{
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("A001.VMK"));
    auto const clip = makeClip(dir.filePath(QStringLiteral("A001.K7Q")));
    QByteArray const old = saveBytes(clip);
    writeFile(path, old);
    // The note alone takes 64 KiB while the limit below allows the old size plus 8 KiB, so the
    // write starts and then fails partway.
    clip->setUserInfo(QStringLiteral("notes"), QString(64 * 1024, QLatin1Char('n')),
                      QStringLiteral("string"));

    // A full disk: writes past the size limit fail with EFBIG.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Passing the limit raises SIGXFSZ, whose default action ends the process. Ignored, it lets
    // the write return an error that the saver can handle.
    auto const previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges.
    limited.rlim_cur = rlim_t(old.size()) + 8 * 1024;
    setrlimit(RLIMIT_FSIZE, &limited);
    VmkSaver saver;
    // The result is kept and checked later, because the limit holds for the whole process: it must
    // be lifted before an expectation writes output or the next test runs.
    bool const savedOk = saver.saveVmk(path, clip);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(savedOk);
    EXPECT_FALSE(saver.getErrorMessage().isEmpty());
    EXPECT_EQ(readFile(path), old);
    // Both files hold the old bytes: the sidecar was not replaced, and the backup stays after a
    // failure where a success would have removed it.
    EXPECT_EQ(readFile(path + ".bak"), old);
    QStringList const leftovers = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_EQ(leftovers, (QStringList{"A001.VMK", "A001.VMK.bak"}));
}

TEST(VmkDocumentTest, routesForPathsBytesAndClipKinds)
{
    QTemporaryDir dir;
    // A missing sidecar falls back to the legacy file of the same base name; both missing is an error.
    VmkLoader missing;
    EXPECT_FALSE(missing.loadVmk(dir.filePath(QStringLiteral("NONE.VMK")), makeClip()));
    EXPECT_EQ(missing.getErrorMessage(), QStringLiteral("VMK does not exist"));

    // Bytes that do not parse are tolerated for stills only.
    VmkLoader still;
    // A still returns true here and yet sets a message, so the message alone does not mean that
    // the load failed.
    EXPECT_TRUE(still.loadVmk(QByteArray("<sidecar"), makeClip(QString(), VmkClip::StillClip)));
    EXPECT_FALSE(still.getErrorMessage().isEmpty());
    EXPECT_FALSE(VmkLoader().loadVmk(QByteArray("<sidecar"), makeClip()));

    // Audio clips get a sidecar only for WAV and MP3 files, told by the media path, not the sidecar's.
    QString const aiff = dir.filePath(QStringLiteral("a.aiff.VMK"));
    // True does not promise a file: for an unsupported kind of audio the save is skipped without
    // an error.
    EXPECT_TRUE(VmkSaver().saveVmk(aiff, makeClip(dir.filePath("a.aiff"), VmkClip::AudioClip)));
    EXPECT_FALSE(QFileInfo::exists(aiff));
    QString const wav = dir.filePath(QStringLiteral("b.VMK"));
    // The mixed case in b.Wav shows that the extension is compared without regard to case. An
    // audio sidecar also has no looks section.
    EXPECT_TRUE(VmkSaver().saveVmk(wav, makeClip(dir.filePath("b.Wav"), VmkClip::AudioClip)));
    EXPECT_TRUE(QFileInfo::exists(wav));
    EXPECT_FALSE(readFile(wav).contains("<looks"));

    // The master folder is tried first and is where a clip save goes.
    QDir(dir.path()).mkdir(QStringLiteral("master"));
    auto const clip = makeClip(dir.filePath(QStringLiteral("C001.K7Q")));
    clip->setMasterVmkFolder(dir.filePath(QStringLiteral("master")));
    ASSERT_TRUE(VmkSaver().saveVmk(clip));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("master/C001.VMK"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("C001.VMK"))));
    // The sidecar exists only in the master folder, so a load without a path can succeed only by
    // searching there.
    EXPECT_TRUE(VmkLoader().loadVmk(clip));
}

namespace {

// A clip whose kind reads legacy look files: the fixture's ISO and fixed in and out frames.
class TlqClip : public VmkClipRecord
{
public:
    using VmkClipRecord::VmkClipRecord;

    long getIn() const override { return m_in; }
    long getOut() const override { return m_out; }
    void setInAndOut(long in, long out) override
    {
        m_in = in;
        m_out = out;
    }
    // The two frame numbers go both ways. The in point is replaced, but the out point is raised by
    // 10, so the result depends on what the loader passed. It must start from the clip's own 90
    // for the test below to see 100.
    bool readTlqFile(QString const& path, K7QSDK::ImageProcessingSettings& settings, unsigned long& in,
                     unsigned long& out) override
    {
        // The text looked for is part of the fixture, so a load that reaches the wrong file or an
        // unreadable one reports failure instead of setting the ISO.
        if (!readFile(path).contains("<integer>800</integer>"))
            return false;
        settings.ISO = 800;
        in = 5;
        out += 10;
        return true;
    }

private:
    long m_in = 0;
    long m_out = 90;
};

} // namespace

TEST(VmkDocumentTest, missingSidecarReadsTheLegacyLookOfTheSameName)
{
    QTemporaryDir dir;
    QFile::copy(QStringLiteral(SIDECAR_TEST_DATA "/SHOT_001.TLQ"),
                dir.filePath(QStringLiteral("SHOT_001.TLQ")));
    auto const clip = boost::make_shared<TlqClip>(dir.filePath(QStringLiteral("SHOT_001.K7Q")));
    VmkLoader loader;
    // No SHOT_001.VMK exists in the folder, so the load falls back to the .TLQ of the same base
    // name, and both the look and the range come from readTlqFile.
    ASSERT_TRUE(loader.loadVmk(clip)) << loader.getErrorMessage().toStdString();
    EXPECT_EQ(clip->getLookSettings()->ISO().get(), 800u);
    EXPECT_EQ(clip->getIn(), 5);
    EXPECT_EQ(clip->getOut(), 100);
}

TEST(VmkDocumentTest, legacyCdlEffectOfTheFirstLookFeedsLegacyLooks)
{
    // Only the first look carries a CDL module; the second has nothing but K7QIPS. Slope and power
    // are lists in the order red, green, blue, so the values 1.5 and 1.25 found on the second look
    // can only come from the first look's effect.
    QByteArray const xml = document(
        "<looks><QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE/><looklist>"
        "<look id=\"first\" name=\"a\"><lookmodules><module name=\"K7QIPS\" order=\"0\"/>"
        "<module name=\"com.zarn.effect.cdl\" enabled=\"true\" order=\"1\"><cdl><ColorCorrection><SOPNode>"
        "<Slope>1.50000 1.25000 1.00000</Slope><Offset>0 0 0</Offset><Power>2.00000 1.00000 "
        "1.00000</Power></SOPNode></ColorCorrection>"
        "</cdl></module></lookmodules></look>"
        "<look id=\"second\" name=\"b\"><lookmodules><module name=\"K7QIPS\" "
        "order=\"0\"/></lookmodules></look>"
        "</looklist></looks>");
    auto const clip = makeClip();
    ASSERT_TRUE(VmkLoader().loadVmk(xml, clip));
    auto const second = clip->getLookById(QStringLiteral("second"));
    ASSERT_TRUE(second);
    EXPECT_FLOAT_EQ(second->SlopeRed().get(), 1.5f);
    EXPECT_FLOAT_EQ(second->SlopeGreen().get(), 1.25f);
    EXPECT_FLOAT_EQ(second->PowerRed().get(), 2.0f);
}
