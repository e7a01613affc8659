#include "project/legacy/FramingXml.h"

#include "decode/ClipFramingSettings.h"
#include "project/legacy/LegacyXmlTestSupport.h"
#include "project/legacy/XmlHelpers.h"

#include <QHash>

namespace {

boost::shared_ptr<ClipFramingSettings> framingWith(QString const& children)
{
    const auto framings = FramingXml::load(legacyDocument(
        QStringLiteral("<Framings><Framing name=\"f\">%1</Framing></Framings>").arg(children)));
    return framings.value(QStringLiteral("f"));
}

QString valueElement(char const* tag, QString const& value)
{
    return QStringLiteral("<%1 type=\"string\" value=\"%2\"/>").arg(QLatin1String(tag), value);
}

TEST(FramingXmlTest, NamedValuesReadByTheirTables)
{
    struct CropCase
    {
        char const* text;
        int setting;
    };
    const CropCase crops[] = {{"RightCrop", 3}, {"FrameGuide", 7}, {"3", 3}, {"-1", 0},
                              {"rightcrop", 0}, {"junk", 0},       {"9", 0}, {"2147483647", 0},
                              {"", 0},          {"UserAction", 6}};
    for (CropCase const& c : crops) {
        const auto framing = framingWith(valueElement("CropSetting", QLatin1String(c.text)));
        ASSERT_TRUE(framing);
        EXPECT_EQ(framing->getCropSetting(), c.setting) << c.text;
    }
    struct FitCase
    {
        char const* text;
        int fit;
    };
    const FitCase fits[] = {{"Fit Width", 0}, {"Fit Height .5x", 9}, {"Fit Width 1.5x", 15}, {"Unknown", 2},
                            {"", 2},          {"Stretch W/H", 2}};
    for (FitCase const& c : fits)
        EXPECT_EQ(framingWith(valueElement("FitType", QLatin1String(c.text)))->getFitType(), c.fit) << c.text;

    // Booleans are exactly "true"; numbers that do not parse are 0.
    const auto framing = framingWith(QStringLiteral("<CropEnabled type=\"bool\" value=\"True\"/>"
                                                    "<FlipVertical type=\"bool\" value=\"true\"/>"
                                                    "<CropWidth type=\"int\" value=\"wide\"/>"
                                                    "<CropHeight type=\"float\" value=\"-720\"/>"
                                                    "<Rotation value=\"22.5\"/>"));
    EXPECT_FALSE(framing->isCropEnabled());
    EXPECT_TRUE(framing->getFlipVertically());
    EXPECT_EQ(framing->getCropWidth(), 0);
    EXPECT_EQ(framing->getCropHeight(), -720);
    EXPECT_EQ(framing->getRotation(), 22.5f);
}

TEST(FramingXmlTest, EntriesAreFoundAtAnyDepthButOnlyTheirDirectChildrenCount)
{
    const auto framings = FramingXml::load(legacyDocument(QStringLiteral(
        "<Framings>"
        "<Framing name=\"a\"><FlipHorizontal type=\"bool\" value=\"true\"/></Framing>"
        "<Group><Framing name=\"b\"><Wrap><FlipHorizontal type=\"bool\" value=\"true\"/></Wrap>"
        "<Rotation type=\"float\" value=\"90\"/><Rotation type=\"float\" value=\"180\"/></Framing></Group>"
        "<Framing name=\"a\"/>"
        "<Framing/>"
        "</Framings>")));
    ASSERT_EQ(framings.keys(), (QStringList{QString(), QStringLiteral("a"), QStringLiteral("b")}));
    // The later "a" has no children: every value is a new framing's.
    const auto a = framings.value(QStringLiteral("a"));
    EXPECT_FALSE(a->getFlipHorizontally());
    EXPECT_EQ(a->getFitType(), 0);
    EXPECT_EQ(a->getCropSetting(), ClipFramingSettings::NoCrop);
    const auto b = framings.value(QStringLiteral("b"));
    EXPECT_FALSE(b->getFlipHorizontally());
    EXPECT_EQ(b->getRotation(), 180.0f);
    EXPECT_TRUE(FramingXml::load(legacyDocument(QStringLiteral("<Looks/>"))).isEmpty());
}

TEST(FramingXmlTest, WritingLeavesOutTheCropOfADisabledCropAndReadsBack)
{
    auto plain = boost::shared_ptr<ClipFramingSettings>(new ClipFramingSettings);
    plain->setRotation(90.0f);
    plain->setFitType(17);
    plain->setCropWidth(640);
    auto cropped = boost::shared_ptr<ClipFramingSettings>(new ClipFramingSettings);
    cropped->setCropEnabled(true);
    cropped->setCropSetting(ClipFramingSettings::RightCrop);
    cropped->setCropOriginX(12);
    cropped->setCropOriginY(-4);
    cropped->setCropWidth(1920);
    cropped->setCropHeight(800);
    cropped->setCropSourceWidth(4096);
    cropped->setCropSourceHeight(2160);
    cropped->setUseClipSourceSize(true);
    cropped->setFitType(9);
    cropped->setName(QStringLiteral("Wide"));
    cropped->setFlipHorizontally(true);
    cropped->setRotation(22.5f);

    QDomDocument document = emptyLegacyDocument();
    FramingXml::save(document, {{plain, QStringLiteral("framing1")}, {cropped, QStringLiteral("framing2")}});
    const QDomElement section = document.documentElement().lastChildElement();
    ASSERT_EQ(section.tagName(), QStringLiteral("Framings"));
    QHash<QString, QDomElement> entries;
    for (QDomElement const& entry : XmlHelpers::toElements(section.childNodes()))
        entries.insert(entry.attribute(QStringLiteral("name")), entry);
    const QDomElement plainEntry = entries.value(QStringLiteral("framing1"));
    EXPECT_EQ(
        childTags(plainEntry),
        (QStringList{QStringLiteral("CropEnabled"), QStringLiteral("FitType"), QStringLiteral("FlipVertical"),
                     QStringLiteral("FlipHorizontal"), QStringLiteral("Rotation")}));
    EXPECT_EQ(plainEntry.lastChildElement().attribute(QStringLiteral("value")), QStringLiteral("90"));
    EXPECT_EQ(plainEntry.lastChildElement().attribute(QStringLiteral("type")), QStringLiteral("float"));
    EXPECT_EQ(plainEntry.firstChildElement(QStringLiteral("FitType")).attribute(QStringLiteral("value")),
              QStringLiteral("Unknown"));
    const QDomElement croppedEntry = entries.value(QStringLiteral("framing2"));
    EXPECT_EQ(childTags(croppedEntry).size(), 14);
    EXPECT_EQ(
        croppedEntry.firstChildElement(QStringLiteral("CropSetting")).attribute(QStringLiteral("value")),
        QStringLiteral("RightCrop"));
    EXPECT_EQ(croppedEntry.firstChildElement(QStringLiteral("Rotation")).attribute(QStringLiteral("value")),
              QStringLiteral("22.5"));

    const auto reread = FramingXml::load(document);
    const auto plainBack = reread.value(QStringLiteral("framing1"));
    EXPECT_EQ(plainBack->getCropWidth(), 0);
    EXPECT_EQ(plainBack->getFitType(), 2);
    EXPECT_EQ(plainBack->getRotation(), 90.0f);
    const auto croppedBack = reread.value(QStringLiteral("framing2"));
    EXPECT_TRUE(croppedBack->equal(cropped));
    EXPECT_EQ(croppedBack->getName(), QStringLiteral("Wide"));

    QDomDocument untouched = emptyLegacyDocument();
    FramingXml::save(untouched, {});
    EXPECT_FALSE(untouched.documentElement().hasChildNodes());
}

TEST(FramingXmlTest, TypedValueElementsAreMadeButNotAppended)
{
    QDomDocument document = emptyLegacyDocument();
    const QDomElement number = FramingXml::createIntElement(document, QStringLiteral("N"), -3);
    const QDomElement flag = FramingXml::createBoolElement(document, QStringLiteral("B"), false);
    const QDomElement text =
        FramingXml::createStringElement(document, QStringLiteral("S"), QStringLiteral("a b"));
    EXPECT_EQ(number.attribute(QStringLiteral("type")) + number.attribute(QStringLiteral("value")),
              QStringLiteral("int-3"));
    EXPECT_EQ(flag.attribute(QStringLiteral("type")) + flag.attribute(QStringLiteral("value")),
              QStringLiteral("boolfalse"));
    EXPECT_EQ(text.attribute(QStringLiteral("type")) + text.attribute(QStringLiteral("value")),
              QStringLiteral("stringa b"));
    EXPECT_TRUE(number.parentNode().isNull());
    EXPECT_FALSE(document.documentElement().hasChildNodes());
}

} // namespace
