// Outside documents built to hurt: each reader answers with its exception, never a crash, a hang, an
// expansion or a fetch.
#include "core/EntityBomb.h"
#include "interchange/ALEFileImporter.h"
#include "interchange/EDLFileImporter.h"
#include "interchange/FileImporterException.h"
#include "interchange/InterchangeTestSupport.h"
#include "interchange/XMLFileImporter.h"
#include "support/Utf7Text.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

using pellix::test::FileTree;
using pellix::test::TestProgress;

// Returns the importer's message, or an empty string when the load succeeds. Any exception of
// another type is not caught here and fails the calling test.
template <typename Importer> QString loadError(QString const& path)
{
    TestProgress progress;
    Importer importer({}, progress.progress);
    try {
        importer.load(path, QString());
    } catch (import::FileImporterException const& error) {
        return error.message();
    }
    return QString();
}

// Each repeat adds two levels, a bin and its children element, inside the xmeml root. A depth of
// 250 gives 125 bins and 251 levels counting the root; an odd depth rounds down.
QByteArray nested(int depth)
{
    return "<xmeml>" + QByteArray("<bin><children>").repeated(depth / 2) +
           QByteArray("</children></bin>").repeated(depth / 2) + "</xmeml>";
}

// xmllint, kept off the network, refuses the document too.
void expectXmllintRefuses(QString const& path)
{
    // The cross-check is optional: where the tool is not installed, the function returns without a
    // failure.
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        return;
    QProcess process;
    process.start(xmllint,
                  {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--noent"), path});
    // A fatal assertion here leaves just this helper, and the calling test carries on. The limit
    // is in milliseconds, so ten minutes.
    ASSERT_TRUE(process.waitForFinished(600000));
    EXPECT_NE(process.exitCode(), 0) << path.toStdString();
}

TEST(HostileInputTest, XmlEntitiesAreRefusedNeitherExpandedNorFetched)
{
    FileTree tree;
    // The file really exists, so a refusal cannot be put down to an entity target that could not
    // be opened.
    const QString secret = tree.write(QStringLiteral("secret.txt"), "A001_C002_0101AB");
    struct Case
    {
        char const* what;
        QByteArray xml;
    };
    const Case cases[] = {
        {"billion laughs", entityBomb("xmeml")},
        {"system entity", "<?xml version=\"1.0\"?><!DOCTYPE xmeml [<!ENTITY x SYSTEM \"file://" +
                              secret.toUtf8() + "\">]><xmeml><clip><name>&x;</name></clip></xmeml>"},
        {"remote entity", "<!DOCTYPE xmeml [<!ENTITY x SYSTEM \"http://127.0.0.1:9/x\">]><xmeml>&x;</xmeml>"},
        {"parameter entity",
         "<!DOCTYPE xmeml [<!ENTITY % p SYSTEM \"file://" + secret.toUtf8() + "\"> %p;]><xmeml/>"},
        {"system entity hidden in UTF-7",
         pellix::test::utf7Document("UTF-7 ", "xmeml", "", "<clip><name>&x;</name></clip>",
                                    "<!DOCTYPE xmeml [<!ENTITY x SYSTEM \"file://" + secret.toUtf8() + "\">]>")},
    };
    for (Case const& c : cases) {
        const QString path = tree.write(QStringLiteral("doc.xml"), c.xml);
        // All cases expect the same message, so the declaration itself is what gets refused,
        // whether or not the document goes on to use the entity.
        EXPECT_EQ(loadError<import::XMLFileImporter>(path),
                  QStringLiteral("File Importer Error: entity declarations are not read"))
            << c.what;
    }
    expectXmllintRefuses(tree.write(QStringLiteral("laughs.xml"), entityBomb("xmeml")));
}

TEST(HostileInputTest, DeepNestingIsRefusedBeforeTheTreeIsBuilt)
{
    FileTree tree;
    // 100000 levels make 50000 nested bins, far past the cap of 256 that the message names.
    const QString deep = tree.write(QStringLiteral("deep.xml"), nested(100000));
    EXPECT_EQ(loadError<import::XMLFileImporter>(deep),
              QStringLiteral("File Importer Error: elements nest deeper than 256 levels"));
    expectXmllintRefuses(deep);
    // The same depth hidden in UTF-7, behind what stops a stream reader early.
    const QByteArray levels = QByteArray("<bin><children>").repeated(15000) +
                              QByteArray("</children></bin>").repeated(15000);
    // The second document repeats the attribute v, which is not well-formed XML; the nesting error
    // still has to be the one reported.
    for (QByteArray const& hidden : {pellix::test::utf7Document("UTF-7 ", "xmeml", "", levels),
                                     pellix::test::utf7Document("UTF-7", "xmeml", " v=\"4\" v=\"5\"", levels)})
        EXPECT_EQ(loadError<import::XMLFileImporter>(tree.write(QStringLiteral("deep7.xml"), hidden)),
                  QStringLiteral("File Importer Error: elements nest deeper than 256 levels"));
    // Within the cap the bins are read, however deep.
    TestProgress progress;
    import::XMLFileImporter importer({}, progress.progress);
    // 251 levels with the root, just under the cap, so this load must not throw.
    importer.load(tree.write(QStringLiteral("ok.xml"), nested(250)), QString());
    auto bin = importer.getEditEntryProject().root;
    int depth = 0;
    // Follows the first item of each bin downwards. The project root is not counted: the first
    // step reaches bin 1, and bin 125 is empty, which ends the loop at 125. An item that is not a
    // bin casts to null and ends it too.
    while (bin && !bin->items.isEmpty()) {
        bin = boost::dynamic_pointer_cast<import::EditEntryBin>(bin->items[0]);
        ++depth;
    }
    EXPECT_EQ(depth, 125);
}

TEST(HostileInputTest, HundredMegabytesOfOneCharacter)
{
    FileTree tree;
    const QString path = tree.write(QStringLiteral("big"), QByteArray(100 * 1024 * 1024, '1'));
    // Any message will do for the XML reader, whereas the other two readers must give an exact
    // text.
    EXPECT_FALSE(loadError<import::XMLFileImporter>(path).isEmpty());
    EXPECT_EQ(loadError<import::EDLFileImporter>(path),
              QStringLiteral(
                  "File Importer Error: Incorrect number of entries, expecting a minimum of 8 at line 1"));
    EXPECT_EQ(loadError<import::ALEFileImporter>(path),
              QStringLiteral("File Importer Error: No Heading section found."));
}

} // namespace
