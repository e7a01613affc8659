/*
 * Pins down the exact XML text of a project index and how leniently it is read back. One test
 * builds an index through the setters, compares the indented and packed forms byte for byte, then
 * loads the text into a second index and prints it again. The others feed in handwritten documents
 * to fix what happens with odd list counts, unfamiliar elements and broken markup. Getters take a
 * fallback, so many checks pass a recognisable one to tell "absent" from "present but empty".
 */
#include "project/IndexXml.h"

#include <gtest/gtest.h>

using ZarnProject::ChildXmlPtr;
using ZarnProject::IndexXml;

namespace {

TEST(IndexXml, PrintsSectionsInTheOrderOfTheirFirstWrite)
{
    IndexXml index;
    index.addChild()->setValue("id", "a\"b");
    index.setValue("type", "bin");
    index.setValue("name", "<Sc\xC3\xA8ne & 'x'>");
    // A second write replaces the value but keeps the attribute's place, so type still comes
    // before name in the output.
    index.setValue("type", "bin2");
    index.setMetadata("expanded", true);
    index.setMetadata("rating", -3);
    // A list becomes an element of its own with a count and numbered items, unlike the plain
    // values, which are attributes of the metadata element.
    index.setMetadata("cols", QStringList{"a", "b"});
    index.setMetadata("empty", QStringList());
    ChildXmlPtr const group = index.addMetadataChild("project_settings");
    group->addChild("timeline_view")->setValue("active_sequence_id", "s1");
    index.addKeyChild()->setValue("key_name", "k\n");
    // The children section leads because addChild was called first. The id is put in single quotes
    // since its value holds a double quote, and the line feed in the key name is written as a
    // character reference.
    QByteArray const expected = "<index type=\"bin2\" name=\"&lt;Sc\xC3\xA8ne &amp; &apos;x&apos;&gt;\">\n"
                                "    <children>\n"
                                "        <child id='a&quot;b' />\n"
                                "    </children>\n"
                                "    <metadata expanded=\"true\" rating=\"-3\">\n"
                                "        <cols count=\"2\" i0=\"a\" i1=\"b\" />\n"
                                "        <empty count=\"0\" />\n"
                                "        <project_settings>\n"
                                "            <timeline_view active_sequence_id=\"s1\" />\n"
                                "        </project_settings>\n"
                                "    </metadata>\n"
                                "    <keys>\n"
                                "        <key key_name=\"k&#x0A;\" />\n"
                                "    </keys>\n"
                                "</index>\n";
    EXPECT_EQ(index.toString(), expected);
    QByteArray packed = expected;
    // Stripping line feeds and runs of four spaces gives the packed form because no value here
    // contains either in raw form.
    packed.replace("\n", "").replace("    ", "");
    EXPECT_EQ(index.toPackedString(), packed);

    IndexXml read;
    ASSERT_TRUE(read.loadString(index.toString()));
    EXPECT_EQ(read.getValue("name", ""), QString::fromUtf8("<Sc\xC3\xA8ne & 'x'>"));
    EXPECT_EQ(read.getValue("type", ""), "bin2");
    EXPECT_EQ(read.getMetadata("expanded", ""), "true");
    EXPECT_EQ(read.getMetadataList("cols", {"fallback"}), (QStringList{"a", "b"}));
    // The list is not an attribute, so asking for it as a plain value gives the fallback. An empty
    // list, by contrast, counts as present, and just the unknown name yields the fallback list.
    EXPECT_EQ(read.getMetadata("cols", "fallback"), "fallback");
    EXPECT_EQ(read.getMetadataList("empty", {"fallback"}), QStringList());
    EXPECT_EQ(read.getMetadataList("none", {"fallback"}), QStringList{"fallback"});
    ASSERT_EQ(read.getChildren().size(), 1);
    EXPECT_EQ(read.getChildren().first()->getValue("id", ""), "a\"b");
    EXPECT_EQ(read.getKeyChildren().first()->getValue("key_name", ""), "k\n");
    ChildXmlPtr const settings = read.getMetadataChild("project_settings");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->getName("ignored"), "project_settings");
    ChildXmlPtr const first = settings->getFirstChild();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getValue("active_sequence_id", ""), "s1");
    EXPECT_FALSE(first->getNextChild());
    EXPECT_EQ(read.toString(), expected);
}

// With a count of 3 the valid positions are 0 to 2: i1 is missing and skipped, i3 lies outside,
// and "a" and "c" remain. Items come in the order of their numbers, not of the attributes. The
// huge count must neither fail nor add entries, and an unusable count gives an empty list, not the
// fallback.
TEST(IndexXml, ListsReadOnlyPresentItemsBelowTheCount)
{
    struct Case
    {
        char const* element;
        QStringList expected;
    } const cases[] = {
        {"<l count=\"3\" i0=\"a\" i2=\"c\" i3=\"d\" />", {"a", "c"}},
        {"<l count=\"2000000000\" i1=\"b\" i0=\"a\" />", {"a", "b"}},
        {"<l count=\"x\" i0=\"a\" />", {}},
        {"<l i0=\"a\" />", {}},
        {"<l count=\"-4\" i0=\"a\" />", {}},
        {"<l count=\"2\" i01=\"z\" ix=\"y\" i1=\"b\" />", {"b"}},
    };
    for (Case const& c : cases) {
        IndexXml index;
        // The second element of the same name shows that the first one found is used.
        ASSERT_TRUE(index.loadString(QByteArray("<index><metadata>") + c.element +
                                     "<l count=\"1\" i0=\"second\" />"
                                     "</metadata></index>"));
        EXPECT_EQ(index.getMetadataList("l", {"fallback"}), c.expected) << c.element;
    }
}

TEST(IndexXml, ForeignAndMalformedDocuments)
{
    IndexXml foreign;
    // A document with another root loads, but its content is not taken for an index; a later write
    // adds an index element of its own.
    ASSERT_TRUE(foreign.loadString("<other a=\"1\"><children><child id=\"x\" /></children></other>"));
    EXPECT_EQ(foreign.getValue("a", "fb"), "fb");
    EXPECT_TRUE(foreign.getChildren().isEmpty());
    foreign.setValue("n", "v");
    EXPECT_TRUE(foreign.toString().endsWith("<index n=\"v\" />\n"));

    IndexXml mixed;
    // Elements with another name and loose text between the children are passed over, so the
    // second child is the one with id 2.
    ASSERT_TRUE(mixed.loadString("<index><children><other id=\"o\"/><child id=\"1\"/>text<child id=\"2\"/>"
                                 "</children></index>"));
    ASSERT_EQ(mixed.getChildren().size(), 2);
    EXPECT_EQ(mixed.getChildren().at(1)->getValue("id", ""), "2");

    // The length is given for the two zero bytes because a plain literal would end at the first of
    // them and repeat the empty case.
    for (QByteArray const& bad : {QByteArray(), QByteArray("<index"), QByteArray("<index></x>"),
                                  QByteArray("\0\0", 2), QByteArray(200, '<') + QByteArray("index>")}) {
        IndexXml index;
        EXPECT_FALSE(index.loadString(bad));
    }
}

} // namespace
