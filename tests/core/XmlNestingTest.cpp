/*
 * Exercises the checks that outside XML passes before a DOM tree is built or an entity is
 * expanded. One limits how deep elements nest, one looks for entity declarations, and the last
 * test follows their verdicts through to the guarded DOM and stream parsing. Many documents are
 * made so that QXmlStreamReader stops early or sees no markup, by way of bad encodings, repeated
 * attributes, undeclared entities or UTF-7. The verdict must be the same as if the reader had gone
 * on.
 */
#include "core/XmlNesting.h"

#include "core/EntityBomb.h"
#include "support/Utf7Text.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDomDocument>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// Nests the given number of <a> elements behind an XML declaration. The declaration is exactly 21
// bytes long, which is why callers use mid(21) to get the bare elements and put them inside
// another document.
QByteArray nestedXml(int depth)
{
    return "<?xml version=\"1.0\"?>" + QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
}

TEST(XmlNestingTest, NestingCheckRefusesDeepDocumentsBeforeAnyTreeIsBuilt)
{
    // The limit is inclusive: a document of exactly this depth passes and one level more is
    // refused.
    const int cap = XmlNesting::MaxNestingDepth;
    EXPECT_TRUE(XmlNesting::nestsWithin(nestedXml(cap)));
    EXPECT_FALSE(XmlNesting::nestsWithin(nestedXml(cap + 1)));
    // Far past the depth at which the DOM parser overflows the stack.
    EXPECT_FALSE(XmlNesting::nestsWithin(nestedXml(200000)));
    // Depth, not element count: many siblings are fine.
    EXPECT_TRUE(XmlNesting::nestsWithin("<r>" + QByteArray("<a/><b></b>").repeated(100000) + "</r>"));
    // The root counts as a level, so this makes cap + 1. None of the tags is closed, so the
    // verdict has to come from the opening tags alone.
    EXPECT_FALSE(XmlNesting::nestsWithin("<x:a>" + QByteArray("<x:b>").repeated(cap)));
    // The same markup as bare UTF-16 code units, two bytes each. With the declaration cut off and
    // no byte order mark, only the bytes themselves show the encoding.
    const QString wide = QString::fromLatin1(nestedXml(cap + 1).mid(21));
    EXPECT_FALSE(
        XmlNesting::nestsWithin(QByteArray(reinterpret_cast<char const*>(wide.utf16()), wide.size() * 2)));
}

// Text that the DOM parser accepts but a stream reader stops at must not hide deep nesting behind it.
TEST(XmlNestingTest, NestingCheckCountsPastWhatTheStreamReaderRefuses)
{
    struct Case
    {
        char const* what;
        QByteArray head;
        QByteArray tail;
    };
    // The entity's value contains "]>" and 400 closing tags. A scan that took the quoted "]>" for
    // the end of the declaration would count 400 levels down and let the deep document after it
    // pass.
    const QByteArray ruse = "<!DOCTYPE r [<!ENTITY e \"]>" + QByteArray("</a>").repeated(400) + "\">]>";
    // Each head opens <r> and holds something that is awkward to scan past. In the last one
    // neither the closing tags nor the '>' inside quotes may count as markup.
    const Case cases[] = {
        {"undeclared entity", "<r>&u;", "</r>"},
        {"repeated attribute", "<r a=\"1\" a=\"2\">", "</r>"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"bogus\"?><r>", "</r>"},
        {"control character", "<r>\x01", "</r>"},
        {"closing tags in a declaration", ruse + "<r>&u;", "</r>"},
        {"quoted markup", "<r t=\"</a></a>\" u='>'>&u;", "</r>"},
    };
    for (Case const& c : cases) {
        // The open <r> adds one level, so elements at the cap end up one too deep, while 20 of
        // them pass. The second check shows that the oddity in the head is not itself a reason to
        // refuse.
        EXPECT_FALSE(
            XmlNesting::nestsWithin(c.head + nestedXml(XmlNesting::MaxNestingDepth).mid(21) + c.tail))
            << c.what;
        EXPECT_TRUE(XmlNesting::nestsWithin(c.head + nestedXml(20).mid(21) + c.tail)) << c.what;
    }
    // Markup inside comments, sections and instructions does not count.
    const QByteArray hidden = "<!--" + QByteArray("<a>").repeated(400) + "--><![CDATA[" +
                              QByteArray("<a>").repeated(400) + "]]><?pi " + QByteArray("<a>").repeated(400) +
                              "?>";
    // The undeclared &u; comes first, so the 400 tags in each hidden part are met after the point
    // where the stream reader gives up.
    EXPECT_TRUE(XmlNesting::nestsWithin("<r>&u;" + hidden + "</r>"));
    // Not well-formed text within the cap passes, so that the parser reports its own error.
    EXPECT_TRUE(XmlNesting::nestsWithin("<a><b></a>"));
    EXPECT_TRUE(XmlNesting::nestsWithin(QByteArray()));
    EXPECT_TRUE(XmlNesting::nestsWithin("<a"));
}

// No clock is read here: a scan that expanded the entities would show itself by not coming back.
TEST(XmlNestingTest, NestingCheckOfEntityBombEndsPromptly)
{
    // Whatever the verdict, the scan must not expand a billion entities.
    XmlNesting::nestsWithin(entityBomb("lolz"));
    EXPECT_TRUE(XmlNesting::declaresEntities(entityBomb("lolz")));
    SUCCEED();
}

TEST(XmlNestingTest, EntityDeclarationsAreFoundWhereverTheDeclarationHidesThem)
{
    struct Case
    {
        char const* what;
        QByteArray xml;
        bool declares;
    };
    // Escaped text that merely spells a declaration must not count, while a parameter entity must,
    // and so must a declaration behind an encoding that the stream reader does not know.
    const Case cases[] = {
        {"no declaration", "<?xml version=\"1.0\"?><xmeml version=\"4\"/>", false},
        {"plain doctype", "<!DOCTYPE xmeml><xmeml/>", false},
        {"text that names one", "<a>&lt;!ENTITY x \"y\"&gt;</a>", false},
        {"internal entity", "<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>", true},
        {"system entity", "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><a/>", true},
        {"parameter entity", "<!DOCTYPE a [<!ENTITY % p \"\">]><a/>", true},
        {"after a stream error",
         "<?xml version=\"1.0\" encoding=\"bogus\"?><!DOCTYPE a [<!ENTITY x \"y\">]><a/>", true},
    };
    for (Case const& c : cases)
        EXPECT_EQ(XmlNesting::declaresEntities(c.xml), c.declares) << c.what;
    const QString wide = QStringLiteral("<!DOCTYPE a [<!ENTITY x \"y\">]><a/>");
    EXPECT_TRUE(XmlNesting::declaresEntities(
        QByteArray(reinterpret_cast<char const*>(wide.utf16()), int(wide.size()) * 2)));
}

// Puts a little-endian byte order mark in front of the code units. They are copied in the
// machine's own byte order, so mark and data agree on a little-endian machine.
QByteArray utf16(QByteArray const& text)
{
    const QString wide = QString::fromUtf8(text);
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
    return bytes;
}

QByteArray utf7Document(QByteArray const& name, QByteArray const& attributes, QByteArray const& content,
                        QByteArray const& doctype = QByteArray())
{
    return pellix::test::utf7Document(name, "r", attributes, content, doctype);
}

TEST(XmlNestingTest, EntityDeclarationsAreFoundWithoutExpandingThem)
{
    QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    QByteArray previous = "lol";
    // Each entity uses the one before it ten times, so nine rounds make &lol9; stand for 10^9
    // copies of "lol", three billion characters out of less than a kilobyte of XML.
    for (int i = 1; i <= 9; ++i) {
        const QByteArray name = "lol" + QByteArray::number(i);
        bomb += "<!ENTITY " + name + " \"" + QByteArray("&" + previous + ";").repeated(10) + "\">";
        previous = name;
    }
    bomb += "]><lolz>&" + previous + ";</lolz>";
    // The bomb nests one element deep; the scan must not expand it to find that.
    EXPECT_TRUE(XmlNesting::nestsWithin(bomb));

    // Large without any nesting of entities: 50,000 characters used 40,000 times make two billion.
    // A check that only looked for entities inside entities would miss it.
    const QByteArray wide = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY big \"" + QByteArray(50000, 'x') +
                            "\">]><r>" + QByteArray("&big;").repeated(40000) + "</r>";
    struct Case
    {
        char const* what;
        QByteArray xml;
        bool declares;
    };
    // The declaration has to be read with its structure: "]>" inside a comment does not end the
    // subset, and an ENTITY inside a comment of the body declares nothing. An ATTLIST alone is no
    // reason to refuse.
    const Case cases[] = {
        {"nested entities", bomb, true},
        {"one large entity used often", wide, true},
        {"one small entity", "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>", true},
        {"a parameter entity", "<!DOCTYPE r [<!ENTITY % p \"x\">]><r/>", true},
        {"after a comment that ends like the subset", "<!DOCTYPE r [<!-- ]> --><!ENTITY e \"x\">]><r/>",
         true},
        {"in UTF-16",
         utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><!DOCTYPE r [<!ENTITY e \"x\">]><r/>"), true},
        {"an encoding the stream reader refuses",
         "<?xml version=\"1.0\" encoding=\"bogus\"?><!DOCTYPE r [<!ENTITY e \"x\">]><r/>", true},
        {"hidden in UTF-7 under a name the stream reader refuses",
         utf7Document("UTF-7 ", "", "&e;", "<!DOCTYPE r [<!ENTITY e \"x\">]>"), true},
        {"hidden in UTF-7", utf7Document("utf-7", "", "&e;", "<!DOCTYPE r [<!ENTITY e \"x\">]>"), true},
        {"UTF-7 without one", utf7Document("UTF-7 ", "", "<a>&amp;</a>"), false},
        {"a document type without a subset", "<?xml version=\"1.0\"?><!DOCTYPE r><r/>", false},
        {"only attribute declarations", "<!DOCTYPE r [<!ATTLIST r a CDATA \"1\">]><r/>", false},
        {"no document type", "<?xml version=\"1.0\"?><r><!-- <!ENTITY e \"x\"> --></r>", false},
        {"nothing", QByteArray(), false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(XmlNesting::declaresEntities(c.xml), c.declares) << c.what;
}

} // namespace

// The one road of outside XML to the DOM parser and through a stream reader: a deep document, a bomb and
// one large entity used often are refused with the reason before anything is nested or expanded; a plain
// document reads as it would without the checks.
TEST(XmlNestingTest, EveryParseOfOutsideXmlRefusesBeforeTheParserExpandsOrRecurses)
{
    // The entity is used in an attribute as well as in text, because the reader loop below
    // measures both. Expanded, the attribute would hold 4 million characters and the text 800
    // million.
    const QByteArray wide = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"" + QByteArray(4000, 'x') +
                            "\">]><r a=\"" + QByteArray("&e;").repeated(1000) + "\">" +
                            QByteArray("&e;").repeated(200000) + "</r>";
    struct Case
    {
        char const* what;
        QByteArray xml;
        QString why;             // empty: read
        bool streamStops = false; // the stream reader itself stops before any of it
    };
    // Both reasons are compared word for word, so a change to the wording, or to the number in it,
    // has to be made here as well.
    const QString deep = QStringLiteral("elements nest deeper than 256 levels");
    const QString entities = QStringLiteral("entity declarations are not read");
    const QByteArray levels = QByteArray("<a>").repeated(60000) + QByteArray("</a>").repeated(60000);
    const QByteArray subset = "<!DOCTYPE r [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>";
    // In UTF-7 the markup is base64, which a scan of the bytes cannot see; the DOM parser decodes it.
    const Case cases[] = {
        {"plain", "<?xml version=\"1.0\"?><r><a>text</a></r>", QString()},
        {"plain in UTF-7", utf7Document("UTF-7 ", "", "<a>text</a>"), QString(), true},
        {"200,000 levels deep", nestedXml(200000), deep},
        {"nested entities", entityBomb("lolz"), entities},
        {"one large entity used often", wide, entities},
        {"60,000 levels in UTF-7 behind a repeated attribute", utf7Document("UTF-7", " x=\"1\" x=\"2\"", levels),
         deep, true},
        {"60,000 levels in UTF-7 under a name the stream reader refuses", utf7Document("UTF-7 ", "", levels), deep,
         true},
        {"an entity used often in UTF-7", utf7Document("UTF-7 ", "", QByteArray("&e;").repeated(200000), subset),
         entities, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(XmlNesting::refusal(c.xml), c.why);
        // Runs each document through setContent() twice, as raw bytes and as the output of
        // decoded(). The verdict and the message must not depend on which form is passed.
        for (bool const text : {false, true}) {
            QDomDocument document;
            // The message and both positions start with values that a refusal does not give, so
            // the checks below prove that setContent() wrote them: the reason, and 0 for line and
            // column.
            QString message = QStringLiteral("unset");
            int line = -1;
            int column = -1;
            const bool read = text ? XmlNesting::setContent(document, XmlNesting::decoded(c.xml), false, &message,
                                                            &line, &column)
                                   : XmlNesting::setContent(document, c.xml, false, &message, &line, &column);
            EXPECT_EQ(read, c.why.isEmpty());
            if (!c.why.isEmpty()) {
                EXPECT_EQ(message, c.why);
                EXPECT_EQ(line, 0);
                EXPECT_EQ(column, 0);
                EXPECT_TRUE(document.documentElement().isNull());
            } else {
                EXPECT_EQ(document.documentElement().firstChildElement().text(), QStringLiteral("text"));
            }
        }
        // The stream reader ends at the declaration, before any use of an entity is read.
        QXmlStreamReader reader(c.xml);
        int longest = 0;
        // The loop goes through XmlNesting::readNext() rather than the reader's own method, as
        // that is the step under test. An error makes atEnd() true, so a refused document ends the
        // loop as well.
        while (!reader.atEnd()) {
            XmlNesting::readNext(reader);
            if (reader.isCharacters())
                longest = std::max(longest, int(reader.text().size()));
            for (QXmlStreamAttribute const& attribute : reader.attributes())
                longest = std::max(longest, int(attribute.value().size()));
        }
        const bool declares = c.why == entities;
        // Depth alone is no error on this path: the document with 200,000 levels is read to its
        // end.
        EXPECT_EQ(reader.hasError(), declares || c.streamStops);
        // A single use of the 4,000-character entity would reach this bound.
        EXPECT_LT(longest, 4000) << "no entity was expanded";
        // Where the reader stops by itself the message is its own, so the text is compared only if
        // the entity check ended the reading.
        if (declares && !c.streamStops) {
            EXPECT_EQ(reader.errorString(), c.why);
        }
    }
}
