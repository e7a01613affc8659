/*
 * Checks the small XML document that carries the settings of one export format: a root named after
 * the format, properties as child elements with a value, attributes on the root, and binary blocks
 * as encoded text. Documents are built through the add methods, printed with toString and read
 * back through setContent, which swaps in the new document when the text is accepted and otherwise
 * leaves the old one in place. The later tests cover text that must be turned away, including deep
 * nesting and entity declarations.
 */
#include "export/formats/ExportFormatExporterData.h"

#include <QDomDocument>

#include <gtest/gtest.h>

namespace {

TEST(ExportFormatExporterData, NamesLoseTheirBlanksOnBothSides)
{
    // Blanks are removed inside the name as well as at its ends, since an XML element name cannot
    // contain any.
    ExportFormatExporterData data(QStringLiteral(" Apple  ProRes "));
    data.addProperty(QStringLiteral("BitDepth"), 12);
    data.addProperty(QStringLiteral("Bit Depth"), 16); // a second element: reads find the first
    QDomDocument document;
    ASSERT_TRUE(document.setContent(data.toString()));
    EXPECT_EQ(document.documentElement().tagName(), "AppleProRes");
    EXPECT_EQ(document.documentElement().elementsByTagName("BitDepth").count(), 2);
    // The name asked for is stripped the same way, so it matches both elements, and the first one
    // gives 12 rather than 16.
    EXPECT_EQ(data.getProperty(QStringLiteral("  Bit Depth ")).toString(), "12");
    // A missing property gives a null string, which callers can tell from a stored empty value.
    EXPECT_TRUE(data.getProperty(QStringLiteral("Missing")).toString().isNull());
}

TEST(ExportFormatExporterData, TextOfOnePropertyIsIndentedByOneBlank)
{
    ExportFormatExporterData data(QStringLiteral("SGI"));
    data.addProperty(QStringLiteral("MaxWriters"), 16);
    EXPECT_EQ(data.toString(), "<SGI>\n <MaxWriters value=\"16\"/>\n</SGI>\n");
    data.addAttribute(QStringLiteral("Version Name"), QStringLiteral("a&b"));
    // Unlike property names, attribute names keep their blanks, so the stripped spelling finds
    // nothing. The ampersand comes back unescaped.
    EXPECT_EQ(data.getAttribute(QStringLiteral("Version Name")), "a&b");
    EXPECT_TRUE(data.getAttribute(QStringLiteral("VersionName")).isNull());
}

TEST(ExportFormatExporterData, BinaryPropertiesRoundTripAndNeedANumericSize)
{
    QByteArray bytes;
    // Covers each byte value from 0 to 255, including zero and control bytes that XML text cannot
    // carry unencoded.
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    ExportFormatExporterData data(QStringLiteral("QuickTime"));
    data.addBinaryProperty(QStringLiteral("QtData"), bytes);
    data.addBinaryProperty(QStringLiteral("Empty"), QByteArray());
    // The root name given here does not matter, because setContent replaces the whole document,
    // root included.
    ExportFormatExporterData back(QStringLiteral("Other"));
    ASSERT_TRUE(back.setContent(data.toString()));
    EXPECT_EQ(back.getBinaryProperty(QStringLiteral("QtData")), bytes);
    EXPECT_TRUE(back.getBinaryProperty(QStringLiteral("Empty")).isEmpty());
    EXPECT_TRUE(data.toString().contains("<Empty size=\"0\"><![CDATA[]]></Empty>"));

    struct Case
    {
        char const* xml;
        char const* why;
    };
    // These documents parse, so setContent succeeds; it is the later binary read that gives an
    // empty array.
    Case const cases[] = {
        {"<Q><QtData><![CDATA[AAEC]]></QtData></Q>", "no size"},
        {"<Q><QtData size=\"x\"><![CDATA[AAEC]]></QtData></Q>", "size not a number"},
        {"<Q><QtData size=\"3\">AAEC</QtData></Q>", "plain text, not CDATA"},
        {"<Q><QtData size=\"3\"/></Q>", "no child"},
    };
    for (Case const& c : cases) {
        ExportFormatExporterData read(QStringLiteral("Q"));
        ASSERT_TRUE(read.setContent(QString::fromLatin1(c.xml))) << c.why;
        EXPECT_TRUE(read.getBinaryProperty(QStringLiteral("QtData")).isEmpty()) << c.why;
    }
    ExportFormatExporterData sized(QStringLiteral("Q"));
    // The size must be a number, but it does not set the length: 99 is accepted and the three
    // decoded bytes are returned.
    ASSERT_TRUE(sized.setContent("<Q><QtData size=\"99\"><![CDATA[AAEC]]></QtData></Q>"));
    // The explicit length is needed because the data starts with a zero byte, at which a plain C
    // string would end.
    EXPECT_EQ(sized.getBinaryProperty(QStringLiteral("QtData")), QByteArray("\x00\x01\x02", 3));
}

TEST(ExportFormatExporterData, ContentReplacesTheDocumentOnlyWhenItParses)
{
    ExportFormatExporterData fresh(QStringLiteral("DPXS"));
    EXPECT_FALSE(fresh.setContent(QString()));
    EXPECT_FALSE(fresh.setContent(QStringLiteral("<DPXS><BitDepth value=\"10\">")));
    EXPECT_TRUE(fresh.getProperty(QStringLiteral("BitDepth")).toString().isNull());

    ExportFormatExporterData kept(QStringLiteral("DPXS"));
    kept.addProperty(QStringLiteral("BitDepth"), 10);
    // The failed parse must not clear what was there, so the 10 added before it is still read.
    EXPECT_FALSE(kept.setContent(QStringLiteral("not xml")));
    EXPECT_EQ(kept.getProperty(QStringLiteral("BitDepth")).toString(), "10");

    // Another root name reads normally; a declaration first leaves no root to read.
    ExportFormatExporterData other(QStringLiteral("DPXS"));
    ASSERT_TRUE(other.setContent(QStringLiteral("<TIFF><Compression value=\"5\"/></TIFF>")));
    EXPECT_EQ(other.getProperty(QStringLiteral("Compression")).toString(), "5");
    ASSERT_TRUE(
        other.setContent(QStringLiteral("<?xml version=\"1.0\"?><TIFF><Compression value=\"5\"/></TIFF>")));
    EXPECT_TRUE(other.getProperty(QStringLiteral("Compression")).toString().isNull());
}

TEST(ExportFormatExporterData, DeepOrEntityLadenTextIsRefusedBeforeParsing)
{
    ExportFormatExporterData kept(QStringLiteral("DPXS"));
    kept.addProperty(QStringLiteral("BitDepth"), 10);
    // The tags are balanced, so the text is well formed and its depth alone is the reason for
    // refusal.
    QString const deep = QStringLiteral("<a>").repeated(100000) + QStringLiteral("</a>").repeated(100000);
    EXPECT_FALSE(kept.setContent(deep));
    // Fully expanded, y is just 24 characters, so the refusal comes from the declarations and not
    // from the size of the result.
    QString const entities = QStringLiteral("<!DOCTYPE d [<!ENTITY x \"xxxxxxxx\"><!ENTITY y \"&x;&x;&x;\">]>"
                                            "<DPXS><BitDepth value=\"&y;\"/></DPXS>");
    EXPECT_FALSE(kept.setContent(entities));
    EXPECT_EQ(kept.getProperty(QStringLiteral("BitDepth")).toString(), "10");
    // Nesting within the cap still reads.
    QString const nested = QStringLiteral("<DPXS>") + QStringLiteral("<a>").repeated(100) +
                           QStringLiteral("</a>").repeated(100) + QStringLiteral("<BitDepth value=\"16\"/></DPXS>");
    // The root and 100 nested elements make 101 levels. BitDepth follows them directly under the
    // root, so reading it shows the nested part was passed over correctly.
    ASSERT_TRUE(kept.setContent(nested));
    EXPECT_EQ(kept.getProperty(QStringLiteral("BitDepth")).toString(), "16");
}

} // namespace
