/*
 * Tests the XML layer by parsing text, building documents by hand and comparing the printed bytes
 * exactly. Layout, escaping and number format are all pinned, and several tests parse the printed
 * text again to show that values survive the round trip.
 */
#include "effects/ZarnXML.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

QByteArray printed(char const* text)
{
    ZarnXML::Document document;
    // A fatal assertion cannot be used in a function that returns a value, so a failed parse is
    // recorded and printing goes ahead.
    EXPECT_TRUE(document.parse(QByteArray(text)));
    return ZarnXML::TiXmlPrinter::print(document);
}

TEST(ZarnXMLTest, PrintsEmptyElementsShortAndSingleTextsOnTheirLine)
{
    EXPECT_EQ(printed("<smpte/>"), QByteArray("<smpte />\n"));
    EXPECT_EQ(printed("<a x=\"1\" y=\"two\"/>"), QByteArray("<a x=\"1\" y=\"two\" />\n"));
    EXPECT_EQ(printed("<a><b>text</b><c><d/></c></a>"),
              QByteArray("<a>\n    <b>text</b>\n    <c>\n        <d />\n    </c>\n</a>\n"));
    // Two elements at document level, as the HDR effect writes them.
    EXPECT_EQ(printed("<p value=\"1\"/><q value=\"2\"/>"),
              QByteArray("<p value=\"1\" />\n<q value=\"2\" />\n"));
}

TEST(ZarnXMLTest, EscapesMarkupQuotesAndControlCharacters)
{
    ZarnXML::Document document;
    ZarnXML::TiXmlElement* element = document.NewElement("e");
    element->SetAttribute("path", "a&b<c>\"d'\x01");
    element->InsertNewText("x<y");
    document.InsertEndChild(element);
    // A value containing a double quote is delimited by single quotes, and both kinds of quote
    // inside it are escaped as well. The control character becomes a numeric reference.
    EXPECT_EQ(ZarnXML::TiXmlPrinter::print(document),
              QByteArray("<e path='a&amp;b&lt;c&gt;&quot;d&apos;&#x01;'>x&lt;y</e>\n"));

    ZarnXML::Document reread;
    ASSERT_TRUE(reread.parse(ZarnXML::TiXmlPrinter::print(document)));
    EXPECT_STREQ(reread.FirstChildElement("e")->Attribute("path"), "a&b<c>\"d'\x01");

    // A text that looks like a character reference stays that text.
    ZarnXML::Document reference;
    ZarnXML::TiXmlElement* r = reference.NewElement("r");
    // The ampersand itself must be escaped on printing; otherwise parsing would turn this text
    // into the letter A.
    r->SetAttribute("v", "&#x41;");
    reference.InsertEndChild(r);
    ZarnXML::Document back;
    ASSERT_TRUE(back.parse(ZarnXML::TiXmlPrinter::print(reference)));
    EXPECT_STREQ(back.FirstChildElement("r")->Attribute("v"), "&#x41;");
}

TEST(ZarnXMLTest, CondensesWhiteSpaceInTextButNotInAttributes)
{
    ZarnXML::Document document;
    ASSERT_TRUE(document.parse("<s a=\"  1   2 \">\n   1.0\n\t  2.0    3.0  \n</s>"));
    ZarnXML::TiXmlElement const* element = document.FirstChildElement("s");
    // Runs of spaces, tabs and line breaks shrink to one space and the ends are trimmed, while the
    // attribute keeps its spacing.
    EXPECT_STREQ(element->GetText(), "1.0 2.0 3.0");
    EXPECT_STREQ(element->Attribute("a"), "  1   2 ");
}

TEST(ZarnXMLTest, RefusesEmptyAndMalformedText)
{
    ZarnXML::Document document;
    EXPECT_FALSE(document.parse(QByteArray()));
    EXPECT_FALSE(document.parse("<a><b></a>"));
    EXPECT_FALSE(document.parse("not xml"));
}

TEST(ZarnXMLTest, FormatsNumbersLikeCGeneralWhateverTheLocale)
{
    QLocale const before;
    // German writes a decimal comma, so a formatter that followed the default locale would give
    // "0,5".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ZarnXML::formatGeneral(0.5), "0.5");
    EXPECT_EQ(ZarnXML::formatGeneral(255.0), "255");
    EXPECT_EQ(ZarnXML::formatGeneral(1e-7), "1e-07");
    // Six significant digits are kept, which also hides the float error in the next line, where
    // 1.2f widens to about 1.20000005.
    EXPECT_EQ(ZarnXML::formatGeneral(1234567.0), "1.23457e+06");
    EXPECT_EQ(ZarnXML::formatGeneral(double(1.2f)), "1.2");
    // The default locale is shared by the whole process. The checks above are non-fatal, so this
    // line runs even when one of them fails.
    QLocale::setDefault(before);
}

} // namespace
