#include "project/legacy/HdrBlendXml.h"

#include "effects/HdrBlendSettings.h"
#include "project/legacy/LegacyXmlTestSupport.h"

#include <iterator>

namespace {

TEST(HdrBlendXmlTest, ModesAndBiasReadWithTheirFallbacks)
{
    struct Case
    {
        char const* mode;
        HdrBlendSettings::HdrSetting setting;
    };
    const Case cases[] = {{"Duospan", HdrBlendSettings::Duospan},
                          {"duospan", HdrBlendSettings::Duospan},
                          {"SENNAVEL", HdrBlendSettings::Sennavel},
                          {"X Frame", HdrBlendSettings::XFrame},
                          {"A Frame", HdrBlendSettings::AFrame},
                          {"Unknown", HdrBlendSettings::AFrame},
                          {"", HdrBlendSettings::AFrame}};
    QString body;
    for (int i = 0; i < int(std::size(cases)); ++i)
        body += QStringLiteral("<HdrBlend name=\"h%1\"><Bias type=\"float\" value=\"%2\"/>"
                               "<Mode type=\"string\" value=\"%3\"/></HdrBlend>")
                    .arg(i)
                    .arg(i * 0.25)
                    .arg(QLatin1String(cases[i].mode));
    const auto blends =
        HdrBlendXml::load(legacyDocument(QStringLiteral("<HdrBlends>%1</HdrBlends>").arg(body)));
    ASSERT_EQ(blends.size(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto blend = blends.value(QStringLiteral("h%1").arg(i));
        EXPECT_EQ(blend->getHdrSetting(), cases[i].setting) << cases[i].mode;
        EXPECT_FLOAT_EQ(blend->getBias(), float(i * 0.25)) << cases[i].mode;
    }

    const auto defaults = HdrBlendXml::load(
        legacyDocument(QStringLiteral("<HdrBlends><HdrBlend><Bias value=\"much\"/></HdrBlend></HdrBlends>")));
    EXPECT_EQ(defaults.value(QString())->getHdrSetting(), HdrBlendSettings::AFrame);
    EXPECT_EQ(defaults.value(QString())->getBias(), 0.0f);
    EXPECT_TRUE(HdrBlendXml::load(legacyDocument(QStringLiteral("<Framings/>"))).isEmpty());
}

TEST(HdrBlendXmlTest, WritesBiasThenModeAndReadsBack)
{
    auto blend = boost::shared_ptr<HdrBlendSettings>(new HdrBlendSettings);
    blend->setBias(0.333333333f);
    blend->setHdrSetting(HdrBlendSettings::Sennavel);
    QDomDocument document = emptyLegacyDocument();
    HdrBlendXml::save(document, {{blend, QStringLiteral("hdrblend1")}});
    const QDomElement entry =
        document.documentElement().firstChildElement(QStringLiteral("HdrBlends")).firstChildElement();
    EXPECT_EQ(entry.attribute(QStringLiteral("name")), QStringLiteral("hdrblend1"));
    EXPECT_EQ(childTags(entry), (QStringList{QStringLiteral("Bias"), QStringLiteral("Mode")}));
    EXPECT_EQ(entry.firstChildElement().attribute(QStringLiteral("value")), QStringLiteral("0.333333"));
    EXPECT_EQ(entry.lastChildElement().attribute(QStringLiteral("value")), QStringLiteral("Sennavel"));
    const auto back = HdrBlendXml::load(document).value(QStringLiteral("hdrblend1"));
    EXPECT_EQ(back->getHdrSetting(), HdrBlendSettings::Sennavel);
    EXPECT_FLOAT_EQ(back->getBias(), 0.333333f);

    QDomDocument untouched = emptyLegacyDocument();
    HdrBlendXml::save(untouched, {});
    EXPECT_FALSE(untouched.documentElement().hasChildNodes());
}

} // namespace
