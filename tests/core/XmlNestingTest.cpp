#include "core/XmlNesting.h"

#include "core/EntityBomb.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

namespace {

QByteArray nestedXml(int depth)
{
    return "<?xml version=\"1.0\"?>" + QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
}

TEST(XmlNestingTest, NestingCheckRefusesDeepDocumentsBeforeAnyTreeIsBuilt)
{
    const int cap = XmlNesting::MaxNestingDepth;
    EXPECT_TRUE(XmlNesting::nestsWithin(nestedXml(cap)));
    EXPECT_FALSE(XmlNesting::nestsWithin(nestedXml(cap + 1)));
    // Far past the depth at which the DOM parser overflows the stack.
    EXPECT_FALSE(XmlNesting::nestsWithin(nestedXml(200000)));
    // Depth, not element count: many siblings are fine.
    EXPECT_TRUE(XmlNesting::nestsWithin("<r>" + QByteArray("<a/><b></b>").repeated(100000) + "</r>"));
    EXPECT_FALSE(XmlNesting::nestsWithin("<x:a>" + QByteArray("<x:b>").repeated(cap)));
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
    const QByteArray ruse = "<!DOCTYPE r [<!ENTITY e \"]>" + QByteArray("</a>").repeated(400) + "\">]>";
    const Case cases[] = {
        {"undeclared entity", "<r>&u;", "</r>"},
        {"repeated attribute", "<r a=\"1\" a=\"2\">", "</r>"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"bogus\"?><r>", "</r>"},
        {"control character", "<r>\x01", "</r>"},
        {"closing tags in a declaration", ruse + "<r>&u;", "</r>"},
        {"quoted markup", "<r t=\"</a></a>\" u='>'>&u;", "</r>"},
    };
    for (Case const& c : cases) {
        EXPECT_FALSE(
            XmlNesting::nestsWithin(c.head + nestedXml(XmlNesting::MaxNestingDepth).mid(21) + c.tail))
            << c.what;
        EXPECT_TRUE(XmlNesting::nestsWithin(c.head + nestedXml(20).mid(21) + c.tail)) << c.what;
    }
    // Markup inside comments, sections and instructions does not count.
    const QByteArray hidden = "<!--" + QByteArray("<a>").repeated(400) + "--><![CDATA[" +
                              QByteArray("<a>").repeated(400) + "]]><?pi " + QByteArray("<a>").repeated(400) +
                              "?>";
    EXPECT_TRUE(XmlNesting::nestsWithin("<r>&u;" + hidden + "</r>"));
    // Not well-formed text within the cap passes, so that the parser reports its own error.
    EXPECT_TRUE(XmlNesting::nestsWithin("<a><b></a>"));
    EXPECT_TRUE(XmlNesting::nestsWithin(QByteArray()));
    EXPECT_TRUE(XmlNesting::nestsWithin("<a"));
}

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

} // namespace
