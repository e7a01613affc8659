/*
 * Pins down the two element searches that the legacy readers build on: one finds the first
 * descendant with a given tag, the other picks the elements out of a node list.
 */
#include "project/legacy/XmlHelpers.h"

#include "project/legacy/LegacyXmlTestSupport.h"

namespace {

TEST(XmlHelpersTest, FirstElementOfSearchesAllDescendantsInDocumentOrder)
{
    const QDomDocument document = legacyDocument(
        QStringLiteral("<A><B><Target n=\"1\"/></B></A><Target n=\"2\"/><C><D><E><Deep/></E></D></C>"));
    const QDomElement root = document.documentElement();
    // The nested Target wins over the one directly below the root, because A comes first and its
    // descendants are visited before its siblings.
    EXPECT_EQ(XmlHelpers::firstElementOf(root, QStringLiteral("Target")).attribute(QStringLiteral("n")),
              QStringLiteral("1"));
    EXPECT_FALSE(XmlHelpers::firstElementOf(root, QStringLiteral("Deep")).isNull());
    EXPECT_TRUE(XmlHelpers::firstElementOf(root, QStringLiteral("Missing")).isNull());
    // The search stays below the element it starts from.
    const QDomElement a = root.firstChildElement(QStringLiteral("A"));
    EXPECT_TRUE(XmlHelpers::firstElementOf(a, QStringLiteral("Deep")).isNull());
    // The starting element itself is no match, and a null element gives a null result, not an
    // error.
    EXPECT_TRUE(XmlHelpers::firstElementOf(a, QStringLiteral("A")).isNull());
    EXPECT_TRUE(XmlHelpers::firstElementOf(QDomElement(), QStringLiteral("Target")).isNull());
}

TEST(XmlHelpersTest, ToElementsKeepsOnlyElementsInOrder)
{
    const QDomDocument document = legacyDocument(
        QStringLiteral("text<First/><!-- note --><?pi data?>more<Second/><![CDATA[x]]><Third/>"));
    // Text, comment, processing instruction and CDATA nodes are children too; only the three
    // elements remain.
    const QList<QDomElement> elements = XmlHelpers::toElements(document.documentElement().childNodes());
    ASSERT_EQ(elements.size(), 3);
    EXPECT_EQ(elements[0].tagName(), QStringLiteral("First"));
    EXPECT_EQ(elements[1].tagName(), QStringLiteral("Second"));
    EXPECT_EQ(elements[2].tagName(), QStringLiteral("Third"));
    EXPECT_TRUE(XmlHelpers::toElements(QDomNodeList()).isEmpty());
}

} // namespace
