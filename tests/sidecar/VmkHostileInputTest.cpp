/*
 * Feeds the VMK reader hostile or damaged documents and checks that each is refused with a message
 * or loads without its bad part. The first test runs a table of documents through loadVmk, each on
 * a fresh clip, then reads two of them again as image settings. The second goes the other way: it
 * saves a clip holding an effect with unusable session bytes and reads the result back. The last
 * one checks look presets, which have their own check for entities.
 */
#include "SidecarTestSupport.h"

#include "effects/ZarnImageEffectStack.h"
#include "effects/ZarnImageSaturationEffect.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace SidecarTest;

namespace {

// Puts all the opening tags before all the closing ones, so depth 2 of <a> gives <a><a></a></a>.
// Where a level has two tags, close must list them in reverse order of open, or the result is not
// well-formed.
QByteArray nested(QByteArray const& open, QByteArray const& close, int depth)
{
    return open.repeated(depth) + close.repeated(depth);
}

// A session fragment that cannot be embedded.
class BrokenSessionEffect : public ZarnImageSaturationEffect
{
public:
    // Neither tag is closed, so pasting this into a document would break the whole document, not
    // just this effect.
    QByteArray getSessionData() const override { return QByteArrayLiteral("<open><unclosed>"); }
};

} // namespace

TEST(VmkHostileInputTest, hostileFilesFailOrSkipAtOnce)
{
    QTemporaryDir dir;
    QString const fifo = dir.filePath(QStringLiteral("lut.cube"));
    // Opening a FIFO for reading blocks until a writer comes, and none does here. A reader that
    // opened this path like a plain file would hang the test.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);

    // Each entity repeats the one before it ten times, so the single use of a9 stands for 10^9
    // copies of a0's text.
    QByteArray laughs = "<!DOCTYPE sidecar [<!ENTITY a0 \"lollollollollollollollollollol\">";
    for (int i = 1; i < 10; ++i)
        laughs += "<!ENTITY a" + QByteArray::number(i) + " \"" +
                  QByteArray("&a" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
    laughs += "]><sidecar version=\"2.0\"><clipuserinfo><userinfolist><userinfo name=\"ZARNINFO\">"
              "<notes type=\"string\" value=\"&a9;\"/></userinfo></userinfolist></clipuserinfo></sidecar>";

    struct Case
    {
        char const* name;
        QByteArray xml;
        // What loadVmk must return. True means the document as a whole survives, not that its odd
        // part is taken over.
        bool loads;
    };
    // Entity declarations, non-finite numbers and wrongly closed tags must fail the whole
    // document. The other rows are well-formed and must load.
    Case const cases[] = {
        {"entity repetition", laughs, false},
        {"nan and inf",
         settingsDocument("<kelvin type=\"float\" value=\"nan\"/><tint type=\"float\" value=\"-inf\"/>"),
         false},
        {"FIFO as LUT path",
         settingsDocument("<creative3dlut type=\"path\" lut_path=\"" + fifo.toUtf8() +
                          "\" lut_enabled=\"true\"/>"),
         true},
        {"stills nested 50 deep",
         document("<clipuserinfo><userinfolist><userinfo name=\"ZARNINFO\">" +
                  nested("<stills><still id=\"s\">", "</still></stills>", 50) +
                  "</userinfo></userinfolist></clipuserinfo>"),
         true},
        {"FIFO as audio path",
         document("<audioclips><primary type=\"guid\" value=\"p\"/><audiocliplist><audioclip id=\"p\">"
                  "<file type=\"string\" value=\"" +
                  fifo.toUtf8() + "\"/></audioclip></audiocliplist></audioclips>"),
         true},
        {"nested modules", settingsDocument(nested("<module name=\"K7QIPS\" order=\"0\">", "</module>", 200)),
         true},
        {"nested effect modules",
         document("<looks><QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE/></looks><looks2><looklist><look id=\"a\">"
                  "<lookmodules>" +
                  nested("<module name=\"com.zarn.effect.saturation\">", "</module>", 200) +
                  "</lookmodules></look></looklist></looks2>"),
         true},
        {"broken session bytes",
         document("<looks><QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE/></looks><looks2><looklist><look id=\"a\">"
                  "<lookmodules><module name=\"com.zarn.effect.saturation\"><a><b></a></module></lookmodules>"
                  "</look></looklist></looks2>"),
         false},
    };
    for (Case const& c : cases) {
        // A clip that keeps stills and pairs audio, so that every section is read.
        auto const clip = makeClip();
        clip->setHasStillStore(true);
        clip->setHasBaseAudio(true);
        VmkLoader loader;
        EXPECT_EQ(loader.loadVmk(c.xml, clip), c.loads)
            << c.name << ": " << loader.getErrorMessage().toStdString();
        if (!c.loads) {
            EXPECT_FALSE(loader.getErrorMessage().isEmpty()) << c.name;
        }
        // Holds for the FIFO audio row too: its document loads, but the clip gets no external
        // audio.
        VmkAudioClip audio;
        EXPECT_FALSE(clip->getExternalAudioFile(audio)) << c.name;
        if (QByteArray(c.name) == "stills nested 50 deep") {
            // Only the outer still is the clip's; the others are data of its document.
            ASSERT_EQ(clip->stills().size(), 1);
            // Of the 50 opening tags the outer one became the clip's still, which leaves 49 in its
            // document.
            EXPECT_EQ(clip->stills().first().sidecar.count("<still id"), 49);
        }
    }
    // The indexes 1 and 2 follow the order of the table, so a row added above them shifts both.
    K7QSDK::ImageProcessingSettings const s = loadSettings(cases[1].xml);
    EXPECT_EQ(s.Kelvin, 5600.0f);
    EXPECT_EQ(s.Tint, 0.0f);
    EXPECT_EQ(loadSettings(cases[2].xml).Creative3DLut, nullptr);
}

TEST(VmkHostileInputTest, brokenSessionBytesAreNotWritten)
{
    auto const clip = makeClip();
    clip->getLookSettings()->ColorVersion().set(ClipLookTypes::ColorVersionQlm2);
    // The broken effect comes first on purpose: if it used up a number, the good one would be
    // written with order 2.
    clip->getLookSettings()->getEffectStack()->setEffects(
        {boost::make_shared<BrokenSessionEffect>(), boost::make_shared<ZarnImageSaturationEffect>()});
    QByteArray const xml = saveBytes(clip);
    EXPECT_FALSE(xml.contains("<unclosed>"));
    // The skipped effect takes no order number.
    EXPECT_TRUE(xml.contains("name=\"com.zarn.effect.saturation\" enabled=\"true\" order=\"1\""));
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("A.VMK"));
    writeFile(path, xml);
    // xmllint reads from disk, hence the file; an empty result means it found nothing to report.
    EXPECT_EQ(xmllintErrors(path), QString());
    EXPECT_TRUE(VmkLoader().loadVmk(xml, makeClip()));
}

// A look preset that declares one large entity and uses it often (600 kB that a stream reader would grow to
// gigabytes of text) is refused at its declaration, before the first use is read.
TEST(VmkHostileInputTest, aLookPresetThatDeclaresEntitiesIsRefusedBeforeAnyIsRead)
{
    // 200000 uses of 4000 characters make 800 million characters, or 1.6 GB in the two-byte units
    // of a QString.
    QByteArray const preset = "<?xml version=\"1.0\"?><!DOCTYPE sidecar [<!ENTITY e \"" + QByteArray(4000, 'x') +
                              "\">]><sidecar version=\"2.0\"><looks><look><name type=\"string\" value=\"" +
                              QByteArray("&e;").repeated(200000) + "\"/></look></looks></sidecar>";
    EXPECT_TRUE(VmkLoader::lookPresetDocumentError(preset).startsWith(
        QStringLiteral("Entity declarations are not allowed in a VMK file.")))
        << VmkLoader::lookPresetDocumentError(preset).toStdString();
}
