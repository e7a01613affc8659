/*
 * Saves look and framing presets with VmkSaver, reads them back with VmkLoader and compares the
 * fields, both for byte arrays and for files on disk. Other tests feed the loader hand-written or
 * factory documents to pin down which settings a load may change and which it has to leave alone.
 * Failures are judged by the return value, by getErrorMessage on the same saver or loader object,
 * and by lines in the shared LogCapture, which is cleared first so that output from earlier tests
 * cannot satisfy a check. The last test repeats the saves on disks that refuse the write and
 * expects the old file to survive.
 */
#include "PresetTestSupport.h"
#include "SidecarTestSupport.h"

#include "decode/ClipFramingSettings.h"
#include "look/K7QClipLookSettings.h"
#include "sidecar/PresetFactoryInstaller.h"
#include "support/FailingDisk.h"
#include "support/TempDir.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using LookPtr = boost::shared_ptr<ClipLookSettings>;
using FramingPtr = boost::shared_ptr<ClipFramingSettings>;

LookPtr makeLook()
{
    return boost::make_shared<K7QClipLookSettings>(nullptr);
}

QByteArray lookPresetDocument(QByteArray const& body)
{
    return SidecarTest::document(body);
}

// The look's id is its file name in the factory folder. A file that cannot be opened gives an
// empty array here without any report, so a wrong id shows up only in the caller's checks.
QByteArray factoryLook(QString const& id)
{
    return PresetTest::readAll(PresetFactoryInstaller::lookFactoryPath() + QLatin1Char('/') + id);
}

// Sets the same six fields that expectSameFraming compares. Extend both together: a field set here
// but not compared there would go unchecked through the round trip.
FramingPtr makeFraming()
{
    auto framing = boost::make_shared<ClipFramingSettings>();
    framing->setCropEnabled(true);
    framing->setCropOriginX(12);
    framing->setCropWidth(1920);
    framing->setCropHeight(800);
    framing->setFlipHorizontally(true);
    framing->setName(QStringLiteral("Scope"));
    return framing;
}

// Uses EXPECT rather than ASSERT, so one run reports all the fields that differ instead of
// stopping at the first.
void expectSameFraming(ClipFramingSettings const& a, ClipFramingSettings const& b)
{
    EXPECT_EQ(a.isCropEnabled(), b.isCropEnabled());
    EXPECT_EQ(a.getCropOriginX(), b.getCropOriginX());
    EXPECT_EQ(a.getCropWidth(), b.getCropWidth());
    EXPECT_EQ(a.getCropHeight(), b.getCropHeight());
    EXPECT_EQ(a.getFlipHorizontally(), b.getFlipHorizontally());
    EXPECT_EQ(a.getName(), b.getName());
}

} // namespace

TEST(PresetFilesTest, LookPresetRoundTripsAsBytesAndAsFile)
{
    pellix::test::TempDir dir;
    LookPtr const source = makeLook();
    source->ColorVersion().set(ClipLookTypes::ColorVersionQlm2);
    source->Kelvin().set(4100.0f);
    source->Saturation().set(1.25f);
    source->Contrast().set(0.4f);
    source->Name().set(QStringLiteral("warm"));

    QByteArray bytes;
    VmkSaver saver;
    // The saver is a named object here because its error message is read from the same instance
    // when the save fails.
    ASSERT_TRUE(saver.saveVmkLookPreset(bytes, source)) << saver.getErrorMessage().toStdString();
    QString const path = QString::fromStdString(dir.file("warm.look"));
    ASSERT_TRUE(VmkSaver().saveVmkLookPreset(path, source));

    // The in-memory document and the one read back from the file go through the same checks, which
    // holds the two save overloads to the same content.
    for (QByteArray const& document : {bytes, PresetTest::readAll(path)}) {
        // A fresh target for each document, so values loaded in the first pass cannot make the
        // second one succeed.
        LookPtr const target = makeLook();
        VmkLoader loader;
        ASSERT_TRUE(loader.loadVmkLookPreset(document, target, QString()))
            << loader.getErrorMessage().toStdString();
        EXPECT_FLOAT_EQ(target->Kelvin().get(), 4100.0f);
        EXPECT_FLOAT_EQ(target->Saturation().get(), 1.25f);
        EXPECT_FLOAT_EQ(target->Contrast().get(), 0.4f);
        EXPECT_EQ(target->Name().get(), QStringLiteral("warm"));
        // Compared with the source as it is after the saves, because saving a look that has no id
        // stores a new one on that look.
        EXPECT_EQ(target->Id().get(), source->Id().get());
        EXPECT_EQ(target->ColorVersion().get(), ClipLookTypes::ColorVersionQlm2);
    }
}

TEST(PresetFilesTest, LookWithoutIdGetsOneWrittenInBothListsAndOnTheLook)
{
    LookPtr const look = makeLook();
    // An empty id forces the saver to make one up.
    look->Id().set(QString());
    QByteArray bytes;
    ASSERT_TRUE(VmkSaver().saveVmkLookPreset(bytes, look));
    // Has to be read after the save: the saver puts the new id on the look it was given, and the
    // checks below search the document for that same id.
    QString const id = look->Id().get();
    // The length of a GUID written with hyphens and without braces: 8 + 4 + 4 + 4 + 12 = 32 digits
    // plus 4 hyphens.
    ASSERT_EQ(id.size(), 36);
    // The look is written into two lists, so a count of 2 here and for the look elements below
    // shows that both lists name the same id as primary and contain a look with it.
    EXPECT_EQ(bytes.count(QByteArray("<primary type=\"guid\" value=\"") + id.toUtf8() + "\"/>"), 2);
    EXPECT_EQ(bytes.count(QByteArray("<look id=\"") + id.toUtf8() + "\""), 2);
    EXPECT_TRUE(bytes.contains("<QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE/>"));
    EXPECT_TRUE(bytes.contains("<looks2 colorversion=\""));
}

TEST(PresetFilesTest, LookPresetReadingRulesByMarkerAndPrimaryId)
{
    // One look that holds a single setting, kelvin 3200. Both cases below wrap this same list, so
    // the primary id placed in front of it decides whether the look is applied.
    QByteArray const module =
        "<looklist><look id=\"11111111-1111-1111-1111-111111111111\" name=\"n\"><lookmodules>"
        "<module name=\"K7QIPS\" order=\"0\"><kelvin type=\"float\" value=\"3200.00000\"/></module>"
        "</lookmodules></look></looklist>";
    {
        SCOPED_TRACE("no marker, no looks2: the looks list is read with colour version 3");
        LookPtr const look = makeLook();
        // Starts from a different colour version, so that the final check sees a value set by the
        // load and not one that was there before.
        look->ColorVersion().set(ClipLookTypes::ColorVersionLegacy2);
        ASSERT_TRUE(VmkLoader().loadVmkLookPreset(
            lookPresetDocument(
                "<looks><primary type=\"guid\" value=\"11111111-1111-1111-1111-111111111111\"/>" + module +
                "</looks>"),
            look, QString()));
        EXPECT_FLOAT_EQ(look->Kelvin().get(), 3200.0f);
        EXPECT_EQ(look->ColorVersion().get(), ClipLookTypes::ColorVersionQlm2);
    }
    {
        SCOPED_TRACE("a primary id that matches no look leaves the look unchanged");
        LookPtr const look = makeLook();
        look->Kelvin().set(5600.0f);
        look->Name().set(QStringLiteral("kept"));
        // A primary id without a matching look still counts as a successful load. The values 5600
        // and "kept" differ from the document's 3200 and "n", so applying any of it would be
        // noticed.
        ASSERT_TRUE(VmkLoader().loadVmkLookPreset(
            lookPresetDocument(
                "<looks><primary type=\"guid\" value=\"22222222-2222-2222-2222-222222222222\"/>" + module +
                "</looks>"),
            look, QString()));
        EXPECT_FLOAT_EQ(look->Kelvin().get(), 5600.0f);
        EXPECT_EQ(look->Name().get(), QStringLiteral("kept"));
    }
}

TEST(PresetFilesTest, UnexpectedElementsAreWarningsInLooksAndAnErrorAtTheFramingRoot)
{
    LookPtr const look = makeLook();
    VmkLoader loader;
    ASSERT_TRUE(loader.loadVmkLookPreset(
        lookPresetDocument("<looks><primary type=\"guid\" value=\"a\"/><looklist><look id=\"a\" name=\"\">"
                           "<bogus/><lookmodules/></look></looklist></looks>"),
        look, QString()));
    // The list's contains compares whole entries, so the four leading spaces are part of the
    // expected warning. If the check fails, all collected warnings are printed, joined by a bar.
    EXPECT_TRUE(
        loader.getWarnings().contains(QStringLiteral("    Unexpected element bogus within the element look")))
        << loader.getWarnings().join('|').toStdString();

    VmkLoader framingLoader;
    FramingPtr const framing = boost::make_shared<ClipFramingSettings>();
    // The document is well-formed XML, so the failure comes from the name of its root element.
    // Inside a look an unknown element costs a warning; here it ends the load.
    EXPECT_FALSE(framingLoader.loadVmkFramingPreset(QByteArray("<?xml version=\"1.0\"?><edits/>"), framing));
    EXPECT_EQ(framingLoader.getErrorMessage(),
              QStringLiteral("Unexpected element edits within the element root"));
}

TEST(PresetFilesTest, FramingPresetRoundTripsWithANewEditIdEachWrite)
{
    pellix::test::TempDir dir;
    FramingPtr const source = makeFraming();
    QByteArray first;
    QByteArray second;
    ASSERT_TRUE(VmkSaver().saveVmkFramingPreset(first, source));
    ASSERT_TRUE(VmkSaver().saveVmkFramingPreset(second, source));
    // Two writes of an unchanged framing have to differ because of the new edit id. For that
    // reason the round trip below compares fields and not bytes.
    EXPECT_NE(first, second);
    QString const path = QString::fromStdString(dir.file("scope.framing"));
    ASSERT_TRUE(VmkSaver().saveVmkFramingPreset(path, source));

    FramingPtr const fromBytes = boost::make_shared<ClipFramingSettings>();
    ASSERT_TRUE(VmkLoader().loadVmkFramingPreset(first, fromBytes));
    expectSameFraming(*source, *fromBytes);
    FramingPtr const fromFile = boost::make_shared<ClipFramingSettings>();
    ASSERT_TRUE(VmkLoader().loadVmkFramingPreset(path, fromFile));
    expectSameFraming(*source, *fromFile);
}

TEST(PresetFilesTest, FramingWhoseEditIsNotThePrimaryLeavesTheTargetUnchanged)
{
    QByteArray document;
    ASSERT_TRUE(VmkSaver().saveVmkFramingPreset(document, makeFraming()));
    // Puts an x in front of the primary id, so a value such as "12ab" becomes "x12ab" and no
    // longer equals the id of the edit, which stays as written.
    document.replace(QByteArray("<primary type=\"guid\" value=\""),
                     QByteArray("<primary type=\"guid\" value=\"x"));
    FramingPtr const target = boost::make_shared<ClipFramingSettings>();
    target->setName(QStringLiteral("untouched"));
    // The load reports success although nothing was applied, so a caller cannot tell from the
    // return value whether the target was filled.
    ASSERT_TRUE(VmkLoader().loadVmkFramingPreset(document, target));
    EXPECT_EQ(target->getName(), QStringLiteral("untouched"));
    EXPECT_FALSE(target->isCropEnabled());
}

TEST(PresetFilesTest, NullTargetsAndUnopenableFilesFailWithTheirTexts)
{
    PresetTest::LogCapture& log = PresetTest::LogCapture::instance();
    log.clear();
    VmkLoader lookLoader;
    // The document is empty as well, yet the message names the look: the null target is what gets
    // reported.
    EXPECT_FALSE(lookLoader.loadVmkLookPreset(QByteArray(), LookPtr(), QString()));
    EXPECT_EQ(lookLoader.getErrorMessage(), QStringLiteral("Invalid look"));
    EXPECT_TRUE(log.contains(QStringLiteral("Error loading raw look preset: Invalid look")));

    VmkSaver fileSaver;
    // With a null look the file overload returns false and leaves the message empty, unlike the
    // byte overload below, which sets a text. Code that shows getErrorMessage to a user has to
    // cope with both.
    EXPECT_FALSE(fileSaver.saveVmkLookPreset(QStringLiteral("/nonexistent/x"), LookPtr()));
    EXPECT_TRUE(fileSaver.getErrorMessage().isEmpty());
    VmkSaver byteSaver;
    QByteArray bytes;
    EXPECT_FALSE(byteSaver.saveVmkFramingPreset(bytes, FramingPtr()));
    EXPECT_EQ(byteSaver.getErrorMessage(), QStringLiteral("Invalid framing"));
    EXPECT_TRUE(log.contains(QStringLiteral("Error saving raw framing preset: Invalid framing")));

    VmkLoader missing;
    EXPECT_FALSE(missing.loadVmkFramingPreset(QStringLiteral("/nonexistent/preset"),
                                              boost::make_shared<ClipFramingSettings>()));
    // The wording of the reason is left open; the log line is what must name the path.
    EXPECT_FALSE(missing.getErrorMessage().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("Error loading VMK file /nonexistent/preset")));

    VmkSaver unwritable;
    EXPECT_FALSE(unwritable.saveVmkLookPreset(QStringLiteral("/nonexistent/dir/look"), makeLook()));
    EXPECT_TRUE(log.contains(QStringLiteral("Error saving look preset /nonexistent/dir/look")));
}

TEST(PresetFilesTest, RewritingAPresetKeepsAnOlderBackupAndRemovesItsOwn)
{
    pellix::test::TempDir dir;
    QString const path = QString::fromStdString(dir.file("look"));
    ASSERT_TRUE(PresetTest::writeAll(path, "old"));
    // Occupies the usual backup name, so the saver has to put its own backup elsewhere. The older
    // file must keep its content, and .bak1, the next name, must be gone after a successful save.
    ASSERT_TRUE(PresetTest::writeAll(path + ".bak", "older"));
    ASSERT_TRUE(VmkSaver().saveVmkLookPreset(path, makeLook()));
    EXPECT_EQ(PresetTest::readAll(path + ".bak"), QByteArray("older"));
    EXPECT_FALSE(QFile::exists(path + ".bak1"));
    EXPECT_TRUE(PresetTest::readAll(path).startsWith("<?xml"));
}

TEST(PresetFilesTest, FactoryLooksChangeOnlyTheSettingsTheirModuleHolds)
{
    // All four values set here differ from what the factory look could leave by chance: kelvin
    // 4100 and tint 3 must survive the load, while the levels 40 and 900 must be replaced by 95
    // and 685.
    LookPtr const film = makeLook();
    film->Kelvin().set(4100.0f);
    film->Tint().set(3.0f);
    film->PDLogBlackPoint().set(40);
    film->PDLogWhitePoint().set(900);
    ASSERT_TRUE(VmkLoader().loadVmkLookPreset(
        factoryLook(QStringLiteral("94323D74-FECC-47D1-91AC-34620D961BAD")), film, QString()));
    EXPECT_EQ(film->Id().get(), QStringLiteral("94323D74-FECC-47D1-91AC-34620D961BAD"));
    EXPECT_EQ(film->Name().get(), QStringLiteral("Film10"));
    EXPECT_FLOAT_EQ(film->Saturation().get(), 1.12f);
    EXPECT_FLOAT_EQ(film->Contrast().get(), 0.3f);
    EXPECT_FLOAT_EQ(film->Kelvin().get(), 4100.0f);
    EXPECT_FLOAT_EQ(film->Tint().get(), 3.0f);
    // The factory file writes its levels as decimals; they are the look's all the same.
    EXPECT_EQ(film->PDLogBlackPoint().get(), 95u);
    EXPECT_EQ(film->PDLogWhitePoint().get(), 685u);

    // The expected state of the two switches after a load. Both are switched on beforehand, so an
    // expected false proves that the look cleared the switch, while an expected true shows that it
    // was not cleared. The first case, false and true, turns CDL off and leaves the LUT on.
    struct Case
    {
        char const* id;
        bool cdl;
        bool lut;
    };
    for (Case const& c : {Case{"00549A21-3553-4984-B3CF-D64CD256207E", false, true},
                          Case{"F85B6FBD-8ECB-4C09-8B43-64931460556B", true, true},
                          Case{"AD451A5B-0BFD-4E6A-B05A-79AD1A85AFE4", true, false},
                          Case{"0CA617D7-0383-4A1B-8C17-8EE41EE65AC2", true, true}}) {
        SCOPED_TRACE(c.id);
        LookPtr const look = makeLook();
        // None of the four looks may touch saturation, so 0.8 has to come through each load.
        look->Saturation().set(0.8f);
        look->CdlEnabled().set(true);
        look->EnableCreativeLUT().set(true);
        ASSERT_TRUE(VmkLoader().loadVmkLookPreset(factoryLook(QString::fromLatin1(c.id)), look, QString()));
        EXPECT_EQ(look->CdlEnabled().get(), c.cdl);
        EXPECT_EQ(look->EnableCreativeLUT().get(), c.lut);
        EXPECT_FLOAT_EQ(look->Saturation().get(), 0.8f);
    }
}

TEST(PresetFilesTest, EverySaveOnAFailingDiskFailsAndKeepsTheOldFile)
{
    // Each document is larger than the disk allows but smaller than a write buffer, so the only sign of
    // the fault is a write that falls short.
    struct Save
    {
        char const* name;
        std::function<bool(QString const&)> save;
    };
    // Each entry builds its own saver and settings when called, so no state is carried from one
    // run to the next.
    std::vector<Save> const saves = {
        {"sidecar",
         [](QString const& path) { return VmkSaver().saveVmk(path, SidecarTest::makeClip(path + ".K7Q")); }},
        {"look preset", [](QString const& path) { return VmkSaver().saveVmkLookPreset(path, makeLook()); }},
        {"framing preset",
         [](QString const& path) { return VmkSaver().saveVmkFramingPreset(path, makeFraming()); }},
    };
    using pellix::test::FailingDisk;
    for (Save const& save : saves) {
        for (FailingDisk kind : {FailingDisk::FileSizeLimit, FailingDisk::FullTmpfs}) {
            SCOPED_TRACE(save.name);
            SCOPED_TRACE(kind == FailingDisk::FullTmpfs ? "in a full tmpfs" : "under a size limit");
            pellix::test::TempDir dir;
            // The outcome comes back as an int: 77 means the disk could not be set up, and
            // SaveHeld is the one result that passes.
            int const code = pellix::test::runOnFailingDisk(kind, dir.path(), [&] {
                // The backup of the old file stays when the rewrite fails.
                return pellix::test::failedSaveKeepsOld(kind, dir.path(), QByteArray("<old/>\n"), save.save,
                                                        {QStringLiteral("existing.bak")});
            });
            // Moves on to the next combination instead of ending the test, so the size limit runs
            // still count where a tmpfs cannot be mounted.
            if (code == 77)
                continue; // no rights to mount a private tmpfs
            EXPECT_EQ(code, pellix::test::SaveHeld);
        }
    }
}
