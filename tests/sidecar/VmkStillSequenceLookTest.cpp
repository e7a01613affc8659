/*
 * Checks how a still sequence's colour space and gamma curve travel through the sidecar's
 * still_sequence module. The first test runs the whole round trip on disk: it loads an older
 * sidecar, changes the look, saves, inspects the XML with xmllint, then reads it back through a
 * second clip. The second test feeds XML straight to VmkLoader, once for a still look and once for
 * a raw clip's look. Both capture the log, because a misplaced module is reported there.
 */
#include "SidecarTestSupport.h"

#include "clip/kinds/StillSequenceClip.h"
#include "clip/kinds/StillSequenceClipLookSettings.h"
#include "core/CapturedLog.h"

#include "support/StillSequenceFixture.h"
#include "support/TempDir.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

using namespace SidecarTest;

namespace {

// What xmllint prints for an XPath expression on the file.
QString stillLookXPath(QString const& path, QString const& expression)
{
    QProcess lint;
    // The arguments go to the process as a list with no shell between, so the quotes and brackets
    // of an XPath expression need no escaping.
    lint.start(QStringLiteral("xmllint"),
               {QStringLiteral("--nonet"), QStringLiteral("--xpath"), expression, path});
    // The limit is in milliseconds, ten minutes. A timeout or a failed start returns this text,
    // which then shows up in the failing comparison.
    if (!lint.waitForFinished(600000))
        return QStringLiteral("xmllint did not finish");
    // Only standard output is read, so a query that fails gives an empty string. Trimming drops
    // the newline xmllint prints, which would break the exact comparisons.
    return QString::fromLocal8Bit(lint.readAllStandardOutput()).trimmed();
}

// Returns the first look of that name, or a null pointer when none matches, so callers must test
// the result before using it.
boost::shared_ptr<ClipLookSettings> lookNamed(QList<boost::shared_ptr<ClipLookSettings>> const& looks,
                                              QString const& name)
{
    for (auto const& look : looks)
        if (look->Name().get() == name)
            return look;
    return {};
}

// A sidecar that a still sequence's look was written to before the look had a module of its own.
QByteArray const olderStillSidecar =
    document("<looks><QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE/>"
             "<primary type=\"guid\" value=\"aaaaaaaa-0000-0000-0000-000000000007\"/><looklist>"
             "<look id=\"aaaaaaaa-0000-0000-0000-000000000007\" name=\"older\"><lookmodules>"
             "<module name=\"K7QIPS\" order=\"0\"><kelvin type=\"float\" value=\"4300.00000\"/></module>"
             "</lookmodules></look></looklist></looks>");

} // namespace

// A user grades a sequence whose sidecar is still of the older form, saves, and opens the sequence again.
TEST(VmkStillSequenceLook, ImageSpacesSurviveTheSequencesSidecar)
{
    pellix::test::TempDir dir;
    for (int i = 0; i < 3; ++i)
        pellix::test::writeStill(dir.file(QStringLiteral("s%1.tif").arg(i).toStdString()), 8, 4, i);
    QString const first = QString::fromStdString(dir.file("s0.tif"));
    auto const clip = boost::make_shared<TOVA::StillSequenceClip>(first);
    // The path comes from the clip itself, so the older file is put where loadVmk will look for
    // it.
    QString const sidecar = clip->getVmkPath(QString());
    ASSERT_FALSE(sidecar.isEmpty());
    writeFile(sidecar, olderStillSidecar);

    // The older file loads as it always did: its look, with the image spaces left at their defaults.
    CapturedLog const log;
    ASSERT_TRUE(clip->loadVmk());
    auto const graded = clip->getLookSettings();
    ASSERT_TRUE(graded);
    EXPECT_EQ(graded->Name().get(), QStringLiteral("older"));
    EXPECT_FLOAT_EQ(graded->Kelvin().get(), 4300.0f);
    EXPECT_EQ(graded->ImageColorSpace().get(), ClipLookTypes::ColorSpaceRec709);
    EXPECT_EQ(graded->ImageGammaCurve().get(), ClipLookTypes::GammaRec709);
    EXPECT_FALSE(log.contains("still_sequence"));

    // Both new values differ from the Rec709 defaults checked above, so a save that dropped them
    // could not pass unnoticed.
    graded->Name().set(QStringLiteral("graded"));
    graded->ImageColorSpace().set(ClipLookTypes::ColorSpaceZarnWideGamutRGB);
    graded->ImageGammaCurve().set(ClipLookTypes::GammaLogM4R);
    auto const other = clip->addNewLook(false);
    ASSERT_TRUE(other);
    other->Name().set(QStringLiteral("other"));
    other->ImageColorSpace().set(ClipLookTypes::ColorSpaceDCIP3);
    other->ImageGammaCurve().set(ClipLookTypes::GammaHDR2084);
    ASSERT_TRUE(clip->saveToVmk());

    // The new file replaced the old one in place, with no temporary or backup copy left beside it.
    QStringList const entries = QDir(QString::fromStdString(dir.path())).entryList(QDir::Files);
    // The lists are compared in order. QDir sorts by name by default, so the sidecar is expected
    // ahead of the three frames.
    EXPECT_EQ(entries, (QStringList{QFileInfo(sidecar).fileName(), QStringLiteral("s0.tif"),
                                    QStringLiteral("s1.tif"), QStringLiteral("s2.tif")}))
        << entries.join(QLatin1Char(' ')).toStdString();
    // An empty string means xmllint found no errors. The test stops here otherwise, since the
    // queries below need a readable file.
    ASSERT_EQ(xmllintErrors(sidecar), QString());
    struct Expected
    {
        char const* look;
        char const* element;
        char const* value;
    };
    // The numbers are the stored form of the values set above: ColorSpaceZarnWideGamutRGB is
    // written as 1003 and GammaLogM4R as 1006.
    Expected const expected[] = {{"graded", "imagecolorspace", "1003"},
                                 {"graded", "imagegammaspace", "1006"},
                                 {"other", "imagecolorspace", "1001"},
                                 {"other", "imagegammaspace", "1004"}};
    for (Expected const& e : expected) {
        // The first row gives a path through look[@name='graded'] that ends in /imagecolorspace.
        // The checks below wrap it in string(), which yields an empty string for a missing
        // element, so an absent property fails the comparison.
        QString const property = QStringLiteral("/sidecar/looks2/looklist/look[@name='%1']/lookmodules/"
                                                "module[@name='still_sequence' and @order='0']/%2")
                                     .arg(QLatin1String(e.look), QLatin1String(e.element));
        EXPECT_EQ(stillLookXPath(sidecar, QStringLiteral("string(%1/@type)").arg(property)),
                  QStringLiteral("int"))
            << property.toStdString();
        EXPECT_EQ(stillLookXPath(sidecar, QStringLiteral("string(%1/@value)").arg(property)),
                  QLatin1String(e.value))
            << property.toStdString();
    }
    // The module leads the look's modules, before its effects, and a still look carries no raw settings.
    EXPECT_EQ(stillLookXPath(sidecar, QStringLiteral("string(/sidecar/looks2/looklist/look[@name='graded']/"
                                                     "lookmodules/module[1]/@name)")),
              QStringLiteral("still_sequence"));
    // The search covers the whole document, so the K7QIPS module that the older file held must be
    // gone after the save too.
    EXPECT_EQ(stillLookXPath(sidecar, QStringLiteral("count(//module[@name='K7QIPS'])")),
              QStringLiteral("0"));

    // A second clip object has to get its values from the file, not from what the first one still
    // holds in memory.
    auto const reopened = boost::make_shared<TOVA::StillSequenceClip>(first);
    ASSERT_TRUE(reopened->loadVmk());
    // The graded look is still the current one, although another was added after it. The other
    // must therefore be found by name.
    EXPECT_EQ(reopened->getLookSettings()->Name().get(), QStringLiteral("graded"));
    EXPECT_EQ(reopened->colorSpace(), ClipLookTypes::ColorSpaceZarnWideGamutRGB);
    EXPECT_EQ(reopened->gammaCurve(), ClipLookTypes::GammaLogM4R);
    auto const reread = lookNamed(reopened->getLooks(), QStringLiteral("other"));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->ImageColorSpace().get(), ClipLookTypes::ColorSpaceDCIP3);
    EXPECT_EQ(reread->ImageGammaCurve().get(), ClipLookTypes::GammaHDR2084);
    EXPECT_FALSE(log.contains("still_sequence"));
}

// The module reads into still looks only; a raw clip's look warns, skips it whole and reads on.
TEST(VmkStillSequenceLook, TheModuleReadsOnlyIntoAStillLook)
{
    // Passed to VmkClipRecord as the maker of its looks, this is what gives the record still
    // looks; makeClip goes without it.
    auto const stillLook = [] { return boost::make_shared<StillSequenceClipLookSettings>(); };
    struct Case
    {
        char const* name;
        bool stillClip;
        QByteArray module;
        // The raw row fills these two with -1 and never compares them, as its look is measured
        // against a fresh one instead.
        ClipLookTypes::ColorSpaceType colorSpace;
        ClipLookTypes::GammaCurveType gamma;
    };
    // In the first row the reader must accept gamma before colour space, pass over the 5 nested in
    // the foreign child, and still reach the 2 after it, ending with ColorSpaceZarnSpace and
    // GammaZarnLog.
    Case const cases[] = {
        {"values and a foreign child", true,
         "<imagegammaspace type=\"int\" value=\"3\"/><extra><imagecolorspace type=\"int\" "
         "value=\"5\"/></extra>"
         "<imagecolorspace type=\"int\" value=\"2\"/>",
         ClipLookTypes::ColorSpaceZarnSpace, ClipLookTypes::GammaZarnLog},
        {"a raw clip's look", false,
         "<imagecolorspace type=\"int\" value=\"2\"/><imagegammaspace type=\"int\" value=\"3\"/>",
         ClipLookTypes::ColorSpaceType(-1), ClipLookTypes::GammaCurveType(-1)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps one case's warning from counting in the next.
        CapturedLog const log;
        auto const clip =
            c.stillClip ? boost::make_shared<VmkClipRecord>(QStringLiteral("/media/s/s_0.tif"), 0, stillLook)
                        : makeClip();
        QByteArray const xml = document(
            "<looks><QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE/></looks><looks2><looklist>"
            "<look id=\"aaaaaaaa-0000-0000-0000-000000000002\" name=\"n\"><lookmodules>"
            "<module name=\"still_sequence\" order=\"0\">" +
            c.module +
            "</module><module name=\"K7QIPS\" order=\"0\"><kelvin type=\"float\" value=\"3200.00000\"/>"
            "</module></lookmodules></look></looklist></looks2>");
        VmkLoader loader;
        ASSERT_TRUE(loader.loadVmk(xml, clip)) << loader.getErrorMessage().toStdString();
        auto const look = clip->getLookSettings();
        ASSERT_TRUE(look);
        EXPECT_EQ(bool(boost::dynamic_pointer_cast<StillSequenceClipLookSettings>(look)), c.stillClip);
        // The module after it is read either way.
        EXPECT_FLOAT_EQ(look->Kelvin().get(), 3200.0f);
        // Even the skipped module leaves the loader's own warning list empty; the message goes to
        // the log alone.
        EXPECT_TRUE(loader.getWarnings().isEmpty())
            << loader.getWarnings().join(QLatin1Char('\n')).toStdString();
        // The text is matched literally, spelling included, so a change to the loader's message
        // must be made here as well.
        bool const warned =
            log.contains("VmkLoader::readLookModules: Attempting to read a still_sequence module "
                         "look for a non-still-sequence. Is the VMK mistached with the clip type?");
        EXPECT_EQ(warned, !c.stillClip);
        if (c.stillClip) {
            EXPECT_EQ(look->ImageColorSpace().get(), c.colorSpace);
            EXPECT_EQ(look->ImageGammaCurve().get(), c.gamma);
        } else {
            // A new look from another raw clip supplies the defaults, which shows that the skipped
            // 2 and 3 were not stored.
            auto const untouched = makeClip()->addNewLook(false);
            EXPECT_EQ(look->ImageColorSpace().get(), untouched->ImageColorSpace().get());
            EXPECT_EQ(look->ImageGammaCurve().get(), untouched->ImageGammaCurve().get());
        }
    }
}
