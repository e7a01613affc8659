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
    EXPECT_TRUE(XmlHelpers::nestsWithin(nestedXml(XmlHelpers::MaxNestingDepth)));
    EXPECT_FALSE(XmlHelpers::nestsWithin(nestedXml(XmlHelpers::MaxNestingDepth + 1)));
    // Far past the depth at which the DOM parser overflows the stack.
    EXPECT_FALSE(XmlHelpers::nestsWithin(nestedXml(200000)));
    // Depth, not element count: many siblings are fine.
    EXPECT_TRUE(XmlHelpers::nestsWithin("<r>" + QByteArray("<a/><b></b>").repeated(100000) + "</r>"));
    // Not well-formed text passes, so that the parser reports its own error; so does an undeclared prefix.
    EXPECT_TRUE(XmlHelpers::nestsWithin("<a><b></a>"));
    EXPECT_TRUE(XmlHelpers::nestsWithin(QByteArray()));
    EXPECT_FALSE(XmlHelpers::nestsWithin("<x:a>" + QByteArray("<x:b>").repeated(300)));
}

TEST(XmlHelpersTest, NestingCheckOfEntityBombEndsPromptly)
{
    QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    QByteArray previous = "lol";
    for (int i = 1; i <= 9; ++i) {
        const QByteArray name = "lol" + QByteArray::number(i);
        bomb += "<!ENTITY " + name + " \"" + QByteArray("&" + previous + ";").repeated(10) + "\">";
        previous = name;
    }
    bomb += "]><lolz>&" + previous + ";</lolz>";
    // Whatever the verdict, the scan must not expand a billion entities.
    XmlHelpers::nestsWithin(bomb);
    SUCCEED();
}

} // namespace
