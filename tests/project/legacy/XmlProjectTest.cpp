/*
 * Loads whole legacy projects through XmlProject, from a file or from bytes, and checks the clips,
 * sequences, bins, relink lists and errors that come out. Most tests go through loadWith, which
 * listens for the relink signal while the load runs and returns the loader with the lists it
 * caught. Failed loads throw, and errorOf turns the exception into a text that can be compared.
 * The documents range from the full fixture, in its plain and its marked form, to small ones that
 * stretch the limits on entities, nesting, list lengths and numbers.
 */
#include "project/legacy/XmlProject.h"

#include "project/legacy/LegacyProjectFixture.h"
#include "project/legacy/XmlProjectError.h"
#include "project/legacy/XmlProjectLoader.h"
#include "support/SidecarAutoSaveOn.h"
#include "support/Utf7Text.h"

#include "core/CapturedLog.h"
#include "core/WidgetApplication.h"

#include "clip/Clip.h"
#include "clip/kinds/LazyClip.h"
#include "effects/ZarnImageEffectStack.h"
#include "effects/ZarnImageSaturationEffect.h"
#include "look/ClipLookSettings.h"
#include "project/ExternalFileResource.h"
#include "project/RelinkItem.h"
#include "project/legacy/LookXml.h"
#include "timeline/TimeLine_Core.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

#include <boost/pointer_cast.hpp>

#include <gtest/gtest.h>

namespace {

using legacytest::LegacyMedia;

struct LoadResult
{
    boost::shared_ptr<XmlProjectLoader> loader;
    // One entry for each time the signal came, so the outer size counts the signals and an empty
    // inner list means a signal without files.
    QList<QStringList> relinkLists;
};

// Runs `load` on a new project, keeping the paths of each relink list it offers.
template <typename F> LoadResult loadWith(F load)
{
    LoadResult result;
    XmlProject project;
    // Connected before the load, because the signal comes while load runs. The lambda holds result
    // by reference and the connection ends with project, so nothing can call it after the return.
    QObject::connect(&project, &XmlProject::projectOnLoadFileMap,
                     [&](ZarnProject::RelinkItemList const& items) {
                         QStringList paths;
                         for (auto const& item : items)
                             paths << item->getPath();
                         result.relinkLists << paths;
                     });
    // The loader is shared and outlives the project, which is destroyed on return. If load throws,
    // the exception passes through and there is no result.
    result.loader = load(project);
    return result;
}

LoadResult loadBytes(QByteArray const& bytes)
{
    return loadWith([&](XmlProject& project) { return project.loadString(bytes); });
}

bool writeBytes(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    // A short write counts as failure. The file is closed on return, so a load that follows reads
    // the full content.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class XmlProjectTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(legacytest::mediaReady()); }

    QString clipName(unsigned number) { return QFileInfo(media.cameraClip(number)).fileName(); }

    LegacyMedia media;
};

TEST_F(XmlProjectTest, OneFixtureLoadsPlainAndMarkedToTheSameTree)
{
    const QByteArray plain = legacytest::fullProjectXml(media);
    const QString path = media.folder() + QStringLiteral("/project.xml");
    ASSERT_TRUE(writeBytes(path, plain));

    LoadResult fromFile;
    {
        CapturedLog const log;
        // The captured log covers only this load; the marked one below runs after it has gone.
        fromFile = loadWith([&](XmlProject& project) { return project.load(path); });
        // The clip on the missing camera file is named in one warning.
        EXPECT_TRUE(log.contains("Left out 1 clip(s) whose camera files could not be opened: " +
                                 media.missing(QStringLiteral("C001.K7Q")).toStdString()));
    }
    const LoadResult fromMarked = loadBytes(legacytest::marked(plain));
    ASSERT_TRUE(fromFile.loader && fromMarked.loader);

    // Missing files in string order of their ids ("file10" before "file9"), emitted once per load.
    const QList<QStringList> relink{
        {media.missing(QStringLiteral("C001.K7Q")), media.missing(QStringLiteral("D001.K7Q"))}};
    EXPECT_EQ(fromFile.relinkLists, relink);
    EXPECT_EQ(fromMarked.relinkLists, relink);
    EXPECT_EQ(fromFile.loader->getClipMap().keys(), (QStringList{"clip1", "clip2", "clip3"}));
    EXPECT_EQ(fromFile.loader->getTimelineMap().keys(), (QStringList{"timeline1", "timeline2"}));
    ASSERT_TRUE(fromFile.loader->getTimelineWindowSettings());
    EXPECT_EQ(fromFile.loader->getTimelineWindowSettings()->getTimelineId(), QStringLiteral("timeline1"));

    const QString a = clipName(1);
    const QString b = clipName(2);
    // Asked of the loaded clip, as its path is not one that the test chose itself.
    const QString pair = QFileInfo(fromFile.loader->getClipMap().value("clip3")->path()).fileName();
    // Two spaces of indent mark one level in the tree. In the first track the clip starts at 0 and
    // shows 2-6, five frames, so the blank of 24 frames follows at 5. The unnamed sequence gets
    // number 01 although it is the second one, since the named Edit does not count.
    const QStringList expected{
        "bin 1 'Project' icon [Name|Duration] [Name] active=seq-one open=seq-one",
        "  clip " + a +
            " type=2 2-6 handles=1/2 looks=[3200,5600] kelvin=3200 hdr=1/0.25 framing=1/1/90"
            " audio=[one.wav#aud-1@-12/480 two.wav#aud-2@5/0] current=two.wav slate=3",
        "  clip " + b +
            " type=2 0-7 handles=0/0 looks=[3200] kelvin=3200 hdr=-1/-1 framing=0/0/0 audio=[] current= "
            "slate=0",
        "  sequence seq-one 'Edit' 0[0:2-6 " + a + ", 5:0-23 blank] 0[10:1-5 " + pair + "]",
        "  bin 2 'Dailies' icon [] []",
        "    3d " + a + "+" + b + " offset=1 1-5 handles=2/3 convergence=4/-2 R",
        "    sequence seq-two 'Sequence 01' 0[]",
        "    bin 3 'Bin 4' list [Name||Duration] []",
    };
    EXPECT_EQ(legacytest::describeTree(fromFile.loader->getBinRoot()), expected);
    EXPECT_EQ(legacytest::describeTree(fromMarked.loader->getBinRoot()), expected);
}

// The error a load throws, as "subject|message"; empty when it loaded.
QString errorOf(std::function<void()> const& load)
{
    // Caught by reference to the base type, so file errors and parse errors arrive here with their
    // own texts. Other exceptions are not caught and fail the test.
    try {
        load();
    } catch (XmlProjectError const& error) {
        return error.getErrorSubject() + QLatin1Char('|') + error.getErrorMessage();
    }
    return QString();
}

TEST_F(XmlProjectTest, ErrorsGiveTheFormatsMessages)
{
    const QString invalid =
        QStringLiteral("File Type Error|Unable to open project: file is not a valid PLX project file.");
    // The same bytes are refused as plain text and accepted behind the marker, because only a
    // plain file has to begin with the XML declaration.
    const QByteArray noDeclaration = "<PlxProject version=\"2\"/>";
    struct Case
    {
        char const* what;
        QByteArray bytes;
        QString error; // a prefix of "subject|message"
    };
    // The first bytes decide: one space, a byte-order mark or a marker in lower case before the
    // content already gives the file type error. Once the marker matches, bad content becomes a
    // parse error instead. The zip header is given with its length of 8, since it holds zero bytes
    // that would otherwise end the string early.
    const Case cases[] = {
        {"empty file", QByteArray(), invalid},
        {"byte-order mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?><PlxProject/>", invalid},
        {"white space first", " <?xml version=\"1.0\"?><PlxProject/>", invalid},
        {"zip archive", QByteArray("PK\x03\x04\x14\x00\x00\x00", 8) + QByteArray(64, '\0'), invalid},
        {"lower-case marker", "plx" + noDeclaration.toBase64(), invalid},
        {"plain without declaration", noDeclaration, invalid},
        {"marked without declaration", "PLX" + noDeclaration.toBase64(), QString()},
        {"malformed", "<?xml version=\"1.0\"?>\n<PlxProject><Clips></PlxProject>",
         "Xml Parse Error|XML Error: "},
        {"marked junk", "PLX!!!!****", "Xml Parse Error|XML Error: "},
        {"marked malformed", "PLX" + QByteArray("<a><b></a>").toBase64(), "Xml Parse Error|XML Error: "},
    };
    for (Case const& c : cases) {
        const QString error = errorOf([&] { loadBytes(c.bytes); });
        // An empty expectation needs its own branch, because each string starts with the empty
        // string and the prefix check would pass on any error.
        if (c.error.isEmpty())
            EXPECT_TRUE(error.isEmpty()) << c.what << ": " << error;
        else
            EXPECT_TRUE(error.startsWith(c.error)) << c.what << ": " << error;
    }
    // Line and column count in the decoded text; the parser's own words stand between.
    const QString malformed =
        errorOf([] { loadBytes("<?xml version=\"1.0\"?>\n<PlxProject><Clips></PlxProject>"); });
    EXPECT_TRUE(
        malformed.contains(QRegularExpression(QStringLiteral("^Xml Parse Error\\|XML Error: .+ at 2:\\d+$"))))
        << malformed;

    // A file that can't be opened: code 5, its text, the device's text and the code.
    const QString missing = media.missing(QStringLiteral("project.xml"));
    // The text between the quotes comes from the system and differs between platforms, so only the
    // beginning and the end are compared.
    const QString openError = errorOf([&] { XmlProject().load(missing); });
    EXPECT_TRUE(
        openError.startsWith(QStringLiteral("File Error|The file %1 could not be opened: \"").arg(missing)))
        << openError;
    EXPECT_TRUE(openError.endsWith(QStringLiteral("\" (error code 5)"))) << openError;
    const QString locked = media.folder() + QStringLiteral("/locked.xml");
    ASSERT_TRUE(writeBytes(locked, legacytest::fullProjectXml(media)));
    QFile::setPermissions(locked, QFileDevice::Permissions());
    // Tries the open first: where the permissions do not hold the process back, there is no error
    // to check.
    if (!QFile(locked).open(QIODevice::ReadOnly)) { // root reads it anyway
        EXPECT_TRUE(errorOf([&] { XmlProject().load(locked); }).endsWith(QStringLiteral("(error code 5)")));
    }
}

TEST(XmlProjectErrorTest, FileErrorTextsByCode)
{
    struct Case
    {
        QFileDevice::FileError code;
        char const* message;
    };
    // A code without a text of its own gives an empty message, shown by NoError and by 15, one
    // past the last value of the enumeration. The subject stays the same even then.
    const Case cases[] = {
        {QFileDevice::NoError, ""},
        {QFileDevice::ReadError,
         "An error occurred when reading from the file f.xml: \"why\" (error code 1)"},
        {QFileDevice::WriteError, "An error occurred when writing to the file f.xml: \"why\" (error code 2)"},
        {QFileDevice::ResourceError,
         "An unspecified error occurred accessing the file f.xml: \"why\" (error code 4)"},
        {QFileDevice::AbortError, "The operation was aborted: \"why\" (error code 6)"},
        {QFileDevice::TimeOutError, "A timeout occurred accessing the file f.xml: \"why\" (error code 7)"},
        {QFileDevice::PositionError,
         "The position in the file f.xml could not be changed: \"why\" (error code 11)"},
        {QFileDevice::CopyError, "The file f.xml could not be copied: \"why\" (error code 14)"},
        {QFileDevice::FileError(15), ""},
    };
    for (Case const& c : cases) {
        const XmlProjectFileIoError error(c.code, QStringLiteral("why"), QStringLiteral("f.xml"));
        EXPECT_EQ(error.getErrorMessage(), QLatin1String(c.message)) << int(c.code);
        EXPECT_EQ(error.getErrorSubject(), QStringLiteral("File Error"));
    }
    // A file name that looks like a placeholder is taken as it is.
    EXPECT_EQ(XmlProjectFileIoError(QFileDevice::OpenError, "%2", "%1.xml").getErrorMessage(),
              QStringLiteral("The file %1.xml could not be opened: \"%2\" (error code 5)"));
    EXPECT_EQ(XmlProjectParseError(QStringLiteral("bad %1"), 3, 9).getErrorMessage(),
              QStringLiteral("XML Error: bad %1 at 3:9"));
}

TEST_F(XmlProjectTest, EditingOneClipsLookLeavesAClipSharingTheLegacyLookUnchanged)
{
    // Only the loader is kept; the project that made it is gone by now, and the clips must work
    // without it.
    const auto loader = loadBytes(legacytest::fullProjectXml(media)).loader;
    const auto first = loader->getClipMap().value(QStringLiteral("clip1"));
    const auto second = loader->getClipMap().value(QStringLiteral("clip2"));
    ASSERT_TRUE(first && second);
    // Gives the first saturation effect in the clip's stack, or null if there is none, which the
    // ASSERT below catches.
    auto saturationOf = [](boost::shared_ptr<TOVA::Clip> const& clip) {
        for (auto const& effect : clip->getLookSettings()->getEffectStack()->getEffects())
            if (auto saturation = boost::dynamic_pointer_cast<ZarnImageSaturationEffect>(effect))
                return saturation;
        return boost::shared_ptr<ZarnImageSaturationEffect>();
    };
    const auto firstSaturation = saturationOf(first);
    const auto secondSaturation = saturationOf(second);
    ASSERT_TRUE(firstSaturation && secondSaturation);
    // Each clip must have its own settings and its own effect object, or a change to one would
    // show in the other.
    EXPECT_NE(firstSaturation, secondSaturation);
    EXPECT_NE(first->getLookSettings(), second->getLookSettings());

    firstSaturation->setValue(0.25f);
    for (ClipLookProperty::Property* property : first->getLookSettings()->getProperties())
        if (property->name().toQString() == QLatin1String("Kelvin"))
            property->setFromString(QStringList{QStringLiteral("7000")});
    EXPECT_FLOAT_EQ(secondSaturation->value(), 1.5f);
    EXPECT_EQ(legacytest::lookProperty(first, "Kelvin"), QStringLiteral("7000"));
    EXPECT_EQ(legacytest::lookProperty(second, "Kelvin"), QStringLiteral("3200"));
    // Asked again through the loader, so that an effect put in place of the one held above would
    // be noticed too.
    EXPECT_FLOAT_EQ(saturationOf(loader->getClipMap().value(QStringLiteral("clip2")))->value(), 1.5f);
}

// Text nested `depth` elements deep below the root, inside the given section.
QByteArray nested(char const* open, char const* close, int depth)
{
    // All opening tags come before all closing ones, so each element holds the next: depth 3 gives
    // three elements inside one another, not three in a row.
    QByteArray text;
    for (int i = 0; i < depth; ++i)
        text += open;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

TEST_F(XmlProjectTest, HostileDocumentsAreRefusedOrReadWithoutHanging)
{
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE PlxProject [<!ENTITY l0 \"lol\">";
    // Each entity holds ten references to the one before. l1 stands for 10 copies of the first
    // text, l2 for 100 and l9 for 1,000,000,000, about 3 GB of characters from a document of well
    // under 2 KB.
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY l" + QByteArray::number(i) + " \"";
        for (int k = 0; k < 10; ++k)
            laughs += "&l" + QByteArray::number(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><PlxProject><Bins><Bin name=\"&l9;\"/></Bins></PlxProject>";

    const QByteArray head = "<?xml version=\"1.0\"?><PlxProject>";
    struct Case
    {
        char const* what;
        QByteArray bytes;
        bool refused;
    };
    // Some documents are refused, others are read with a limit. Any of the entity cases fails,
    // even one that expands to three letters, and so do 30000 nested elements. The huge list count
    // and the 200 preset folders load, because their readers stop at their own limits. The last
    // case shows that UTF-7 alone is no reason to refuse a document.
    const Case cases[] = {
        {"billion laughs", laughs, true},
        {"count of 2e9",
         head + "<Looks><Look name=\"look1\"><ImageProcessing>"
                "<RedCurve type=\"float_list\" v0=\"1\" v1999999999=\"2\" count=\"2000000000\"/>"
                "</ImageProcessing></Look></Looks></PlxProject>",
         false},
        {"deep elements", head + nested("<a>", "</a>", 30000) + "</PlxProject>", true},
        {"deep preset folders",
         head + "<LookPresets>" + nested("<PresetFolder name=\"f\">", "</PresetFolder>", 200) +
             "</LookPresets></PlxProject>",
         false},
        {"junk Base64", "PLX" + QByteArray(4096, '\x9c') + "QUJD+/==\n\x01", true},
        {"one entity",
         "<?xml version=\"1.0\"?><!DOCTYPE PlxProject [<!ENTITY e \"Bin\">]><PlxProject>"
         "<Bins><Bin name=\"&e;\"/></Bins></PlxProject>",
         true},
        {"one entity, marked",
         "PLX" + QByteArray("<?xml version=\"1.0\"?><!DOCTYPE PlxProject [<!ENTITY e \"Bin\">]><PlxProject>"
                            "<Bins><Bin name=\"&e;\"/></Bins></PlxProject>")
                     .toBase64(),
         true},
        // Markup hidden in UTF-7, which the parser decodes and a scan of the bytes cannot see.
        {"deep elements in UTF-7, marked",
         "PLX" + pellix::test::utf7Document("UTF-7 ", "PlxProject", "", nested("<a>", "</a>", 30000)).toBase64(),
         true},
        {"deep elements in UTF-7 behind a repeated attribute",
         pellix::test::utf7Document("UTF-7", "PlxProject", " v=\"1\" v=\"2\"", nested("<a>", "</a>", 30000)), true},
        {"one entity in UTF-7",
         pellix::test::utf7Document("UTF-7 ", "PlxProject", "", "<Bins><Bin name=\"&e;\"/></Bins>",
                                    "<!DOCTYPE PlxProject [<!ENTITY e \"Bin\">]>"),
         true},
        {"bins in UTF-7", pellix::test::utf7Document("UTF-7 ", "PlxProject", "", "<Bins><Bin name=\"1\"/></Bins>"),
         false},
    };
    for (Case const& c : cases) {
        // Stays null when the load throws, so the check for a bin root below applies to accepted
        // documents only. It holds even for those without bins.
        boost::shared_ptr<XmlProjectLoader> loader;
        const QString error = errorOf([&] { loader = loadBytes(c.bytes).loader; });
        EXPECT_EQ(!error.isEmpty(), c.refused) << c.what << ": " << error;
        if (!error.isEmpty()) {
            EXPECT_TRUE(error.startsWith(QStringLiteral("Xml Parse Error|XML Error: ")))
                << c.what << ": " << error;
        }
        if (loader) {
            EXPECT_TRUE(loader->getBinRoot()) << c.what;
        }
    }
    // Picks the case with the count of 2e9 by its index, so a case added before it shifts this
    // line. The list is cut at the limit instead of growing to the stated count.
    const auto curve = loadBytes(cases[1].bytes).loader->getLookMap().value(QStringLiteral("look1"));
    EXPECT_EQ(curve->getSettingAsStringList(QStringLiteral("RedCurve")).size(), LookXml::MaxFloatListValues);

    // A bin tree that nests a bin in itself, and places another twice: each bin once, with a warning.
    CapturedLog const log;
    // Bin 1 is placed first and bin 2 inside it. The bin 1 found directly in itself, the one below
    // bin 2 and the second bin 2 are all later places and are skipped. The node with the id none
    // refers to no bin and leaves no trace in the tree.
    const auto loader =
        loadBytes(head + "<Bins><Bin name=\"1\"/><Bin name=\"2\"/></Bins><BinTree><BinNode id=\"1\">"
                         "<BinNode id=\"1\"/><BinNode id=\"2\"><BinNode id=\"1\"><BinNode id=\"2\"/>"
                         "</BinNode></BinNode><BinNode id=\"2\"/><BinNode id=\"none\"/></BinNode></BinTree>"
                         "</PlxProject>")
            .loader;
    EXPECT_EQ(legacytest::describeTree(loader->getBinRoot()),
              (QStringList{"bin 1 'Bin 2' icon [] [] active= open=", "  bin 2 'Bin 3' icon [] []"}));
    EXPECT_TRUE(log.contains("Bin 1 is placed more than once in the bin tree; the later place is skipped"));
    EXPECT_TRUE(log.contains("Bin 2 is placed more than once in the bin tree; the later place is skipped"));
}

TEST_F(XmlProjectTest, ValuesFollowTheirTexts)
{
    // Has 40 frames, numbered 0 to 39, which makes 39 the highest out point.
    const QString clipPath = media.cameraClip(3, 40);
    struct Case
    {
        char const* what;
        QString in;
        QString out;
        long expectedIn;
        long expectedOut;
    };
    // A missing value, a word or a negative number reads as 0. 4000000000 still fits an unsigned
    // 32-bit number and is then cut to the last frame, 39; 4294967296 is one more than such a
    // number can hold and reads as 0.
    const Case cases[] = {
        {"plain numbers", "3", "30", 3, 30},          {"no values", QString(), QString(), 0, 0},
        {"signs and words", "-4", "twelve", 0, 0},    {"plus sign", "+5", "10", 5, 10},
        {"beyond the end", "2", "4000000000", 2, 39}, {"beyond 32 bits", "4294967296", "7", 0, 7},
    };
    for (Case const& c : cases) {
        // A null value leaves the attribute out, which is not the same as an empty one.
        auto attribute = [](QString const& value) {
            return value.isNull() ? QString() : QStringLiteral(" value=\"%1\"").arg(value);
        };
        const QByteArray text =
            QStringLiteral(
                "<?xml version=\"1.0\"?><PlxProject><ExternalResources><Files>"
                "<File name=\"f\" path=\"%1\"/></Files></ExternalResources><Clips><Clip type=\"k7qclip\" "
                "name=\"c\"><Filename value=\"f\"/><In%2/><Out%3/></Clip></Clips></PlxProject>")
                .arg(clipPath, attribute(c.in), attribute(c.out))
                .toUtf8();
        const auto clip = loadBytes(text).loader->getClipMap().value(QStringLiteral("c"));
        ASSERT_TRUE(clip) << c.what;
        EXPECT_EQ(clip->getIn(), c.expectedIn) << c.what;
        EXPECT_EQ(clip->getOut(), c.expectedOut) << c.what;
    }

    // Generated names: sequences without a name count from 01 in document order, bins without a name take
    // their id plus one.
    QByteArray timelines = "<?xml version=\"1.0\"?><PlxProject><Timelines>";
    // Only t2 has a name, so 100 sequences are counted. t3 gets 02, and t101 gets 100: the number
    // is padded to two digits but may grow longer.
    for (int i = 1; i <= 101; ++i)
        timelines += "<Timeline name=\"t" + QByteArray::number(i) + "\"><Metadata>" +
                     (i == 2 ? "<Name value=\"Named\"/>" : "") + "</Metadata><Tracks/></Timeline>";
    timelines += "<Timeline name=\"skipped\"/></Timelines><Bins><Bin name=\"4\"/><Bin name=\"x\"/>"
                 "<Bin name=\"2147483647\"/></Bins></PlxProject>";
    const LoadResult result = loadBytes(timelines);
    // Without files the relink list is still emitted, once and empty.
    EXPECT_EQ(result.relinkLists, QList<QStringList>{QStringList()});
    const auto loader = result.loader;
    const auto names = loader->getTimelineMap();
    EXPECT_EQ(names.value("t1")->getName(), QStringLiteral("Sequence 01"));
    EXPECT_EQ(names.value("t2")->getName(), QStringLiteral("Named"));
    EXPECT_EQ(names.value("t3")->getName(), QStringLiteral("Sequence 02"));
    EXPECT_EQ(names.value("t101")->getName(), QStringLiteral("Sequence 100"));
    EXPECT_FALSE(names.contains("skipped"));
    // With no bin tree in the document, the bins hang below a root named Untitled, in string order
    // of their ids: 2147483647, 4, x. An id that is no number counts as 0 and gives Bin 1, and the
    // highest signed 32-bit id still gets a name one higher without wrapping round.
    const QStringList tree = legacytest::describeTree(loader->getBinRoot());
    ASSERT_GE(tree.size(), 4);
    EXPECT_TRUE(tree[0].startsWith("bin ") && tree[0].contains("'Untitled'")) << tree[0];
    EXPECT_TRUE(tree[1].startsWith("  bin 2147483647 'Bin 2147483648'")) << tree[1];
    EXPECT_TRUE(tree[2].startsWith("  bin 4 'Bin 5'")) << tree[2];
    EXPECT_TRUE(tree[3].startsWith("  bin x 'Bin 1'")) << tree[3];
}

TEST_F(XmlProjectTest, FilesAreKeptByIdWhateverTheRootIsCalled)
{
    const QString present = media.cameraClip(1);
    const LoadResult result = loadBytes(
        QStringLiteral(
            "<?xml version=\"1.0\"?><Other version=\"7\"><Wrap><ExternalResources><Files>"
            "<File name=\"file2\" path=\"%1\" size=\"5\"/><File name=\"file1\" path=\"%2\" size=\"9\"/>"
            "<File name=\"file10\" path=\"%3\"/><File name=\"file1\" path=\"%4\"/><File path=\"%5\"/>"
            "</Files></ExternalResources></Wrap></Other>")
            .arg(media.missing("two"), present, media.missing("ten"), media.missing("one"),
                 media.missing("none"))
            .toUtf8());
    const auto files = result.loader->getFileMap();
    // The File without a name is kept under the empty id, which sorts first.
    EXPECT_EQ(files.keys(), (QStringList{QString(), "file1", "file10", "file2"}));
    // The later "File" of one id replaces the earlier; the size is never read.
    EXPECT_EQ(files.value("file1")->getPath(), media.missing("one"));
    EXPECT_EQ(files.value("file1")->getFileSize(), -1);
    // Listed in order of the ids: none for the empty id, then file1, file10 and file2. The
    // existing file is not in the way, because its entry was replaced by one with a missing path.
    EXPECT_EQ(result.relinkLists, (QList<QStringList>{{media.missing("none"), media.missing("one"),
                                                       media.missing("ten"), media.missing("two")}}));
}

} // namespace

// Opening a legacy project gives its clips their in and out points, looks and sound as the file holds
// them: a reading, not an edit, so nothing is written beside their media.
TEST_F(XmlProjectTest, OpeningALegacyProjectWritesNothingBesideItsMedia)
{
    // Qt allows one application object in a process, so one is made only if no other test has done
    // so.
    if (!QCoreApplication::instance())
        testapplication::shared<QCoreApplication>("test_project");
    // Has to be in place before the load, or changes made while loading would not be queued and
    // the test would pass without proving anything.
    pellix::test::SidecarAutoSaveOn const autoSave;
    const QByteArray plain = legacytest::fullProjectXml(media);
    const LoadResult loaded = loadBytes(plain);
    ASSERT_TRUE(loaded.loader);
    // Carries out the queued saves now, so that the search below would find their files.
    autoSave.saveWhatIsQueued();
    QStringList written;
    QDirIterator it(media.folder(), {QStringLiteral("*.VMK")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        written << it.next();
    EXPECT_EQ(written, QStringList());
}
