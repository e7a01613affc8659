#include "project/legacy/XmlHelpers.h"

#include "project/legacy/LegacyXmlTestSupport.h"

#include <QByteArray>

namespace {

TEST(XmlHelpersTest, FirstElementOfSearchesAllDescendantsInDocumentOrder)
{
    const QDomDocument document = legacyDocument(
        QStringLiteral("<A><B><Target n=\"1\"/></B></A><Target n=\"2\"/><C><D><E><Deep/></E></D></C>"));
    const QDomElement root = document.documentElement();
    EXPECT_EQ(XmlHelpers::firstElementOf(root, QStringLiteral("Target")).attribute(QStringLiteral("n")),
              QStringLiteral("1"));
    EXPECT_FALSE(XmlHelpers::firstElementOf(root, QStringLiteral("Deep")).isNull());
    EXPECT_TRUE(XmlHelpers::firstElementOf(root, QStringLiteral("Missing")).isNull());
    // The search stays below the element it starts from.
    const QDomElement a = root.firstChildElement(QStringLiteral("A"));
    EXPECT_TRUE(XmlHelpers::firstElementOf(a, QStringLiteral("Deep")).isNull());
    EXPECT_TRUE(XmlHelpers::firstElementOf(a, QStringLiteral("A")).isNull());
    EXPECT_TRUE(XmlHelpers::firstElementOf(QDomElement(), QStringLiteral("Target")).isNull());
}

TEST(XmlHelpersTest, ToElementsKeepsOnlyElementsInOrder)
{
    const QDomDocument document = legacyDocument(
        QStringLiteral("text<First/><!-- note --><?pi data?>more<Second/><![CDATA[x]]><Third/>"));
    const QList<QDomElement> elements = XmlHelpers::toElements(document.documentElement().childNodes());
    ASSERT_EQ(elements.size(), 3);
    EXPECT_EQ(elements[0].tagName(), QStringLiteral("First"));
    EXPECT_EQ(elements[1].tagName(), QStringLiteral("Second"));
    EXPECT_EQ(elements[2].tagName(), QStringLiteral("Third"));
    EXPECT_TRUE(XmlHelpers::toElements(QDomNodeList()).isEmpty());
}

QByteArray nestedXml(int depth)
{
    return "<?xml version=\"1.0\"?>" + QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
}

TEST(XmlHelpersTest, NestingCheckRefusesDeepDocumentsBeforeAnyTreeIsBuilt)
{
    const int cap = XmlHelpers::MaxNestingDepth;
    EXPECT_TRUE(XmlHelpers::nestsWithin(nestedXml(cap)));
    EXPECT_FALSE(XmlHelpers::nestsWithin(nestedXml(cap + 1)));
    // Far past the depth at which the DOM parser overflows the stack.
    EXPECT_FALSE(XmlHelpers::nestsWithin(nestedXml(200000)));
    // Depth, not element count: many siblings are fine.
    EXPECT_TRUE(XmlHelpers::nestsWithin("<r>" + QByteArray("<a/><b></b>").repeated(100000) + "</r>"));
    EXPECT_FALSE(XmlHelpers::nestsWithin("<x:a>" + QByteArray("<x:b>").repeated(cap)));
    const QString wide = QString::fromLatin1(nestedXml(cap + 1).mid(21));
    EXPECT_FALSE(
        XmlHelpers::nestsWithin(QByteArray(reinterpret_cast<char const*>(wide.utf16()), wide.size() * 2)));
}

// Text that the DOM parser accepts but a stream reader stops at must not hide deep nesting behind it.
TEST(XmlHelpersTest, NestingCheckCountsPastWhatTheStreamReaderRefuses)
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
            XmlHelpers::nestsWithin(c.head + nestedXml(XmlHelpers::MaxNestingDepth).mid(21) + c.tail))
            << c.what;
        EXPECT_TRUE(XmlHelpers::nestsWithin(c.head + nestedXml(20).mid(21) + c.tail)) << c.what;
    }
    // Markup inside comments, sections and instructions does not count.
    const QByteArray hidden = "<!--" + QByteArray("<a>").repeated(400) + "--><![CDATA[" +
                              QByteArray("<a>").repeated(400) + "]]><?pi " + QByteArray("<a>").repeated(400) +
                              "?>";
    EXPECT_TRUE(XmlHelpers::nestsWithin("<r>&u;" + hidden + "</r>"));
    // Not well-formed text within the cap passes, so that the parser reports its own error.
    EXPECT_TRUE(XmlHelpers::nestsWithin("<a><b></a>"));
    EXPECT_TRUE(XmlHelpers::nestsWithin(QByteArray()));
    EXPECT_TRUE(XmlHelpers::nestsWithin("<a"));
}

QByteArray utf16(QByteArray const& text)
{
    const QString wide = QString::fromUtf8(text);
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
    return bytes;
}

TEST(XmlHelpersTest, EntityDeclarationsAreFoundWithoutExpandingThem)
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
    EXPECT_TRUE(XmlHelpers::nestsWithin(bomb));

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
        EXPECT_EQ(XmlHelpers::declaresEntities(c.xml), c.declares) << c.what;
}

} // namespace
