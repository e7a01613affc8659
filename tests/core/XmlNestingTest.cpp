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

QByteArray utf16(QByteArray const& text)
{
    const QString wide = QString::fromUtf8(text);
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
    return bytes;
}

TEST(XmlNestingTest, EntityDeclarationsAreFoundWithoutExpandingThem)
{
    QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    QByteArray previous = "lol";
    for (int i = 1; i <= 9; ++i) {
        const QByteArray name = "lol" + QByteArray::number(i);
        bomb += "<!ENTITY " + name + " \"" + QByteArray("&" + previous + ";").repeated(10) + "\">";
        previous = name;
    }
    bomb += "]><lolz>&" + previous + ";</lolz>";
    // The bomb nests one element deep; the scan must not expand it to find that.
    EXPECT_TRUE(XmlNesting::nestsWithin(bomb));

    const QByteArray wide = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY big \"" + QByteArray(50000, 'x') +
                            "\">]><r>" + QByteArray("&big;").repeated(40000) + "</r>";
    struct Case
    {
        char const* what;
        QByteArray xml;
        bool declares;
    };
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
        {"a document type without a subset", "<?xml version=\"1.0\"?><!DOCTYPE r><r/>", false},
        {"only attribute declarations", "<!DOCTYPE r [<!ATTLIST r a CDATA \"1\">]><r/>", false},
        {"no document type", "<?xml version=\"1.0\"?><r><!-- <!ENTITY e \"x\"> --></r>", false},
        {"nothing", QByteArray(), false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(XmlNesting::declaresEntities(c.xml), c.declares) << c.what;
}

} // namespace
