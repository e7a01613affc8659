/*
 * Checks the reading and writing of the "Looks" section of a legacy document. Loading gives a map
 * from look name to settings and effects, while saving takes a map from look to the name to write,
 * so a look can be saved under another name than it was read with. Most tests parse a small text,
 * check the loaded look, and in the effect and layout tests save it into an empty document and
 * load it again. Damaged or unusual input, such as wrong curve counts, missing names and unknown
 * effect ids, must still give a defined result.
 */
#include "project/legacy/LookXml.h"

#include "effects/ZarnImageSaturationEffect.h"
#include "effects/ZarnImageUnsupportedEffect.h"
#include "project/legacy/LegacyXmlTestSupport.h"
#include "project/legacy/XmlHelpers.h"

#include <boost/pointer_cast.hpp>

namespace {

// Takes the data from a real effect, so the tests do not depend on its format. It is escaped
// because it is pasted into the document as element text, and the parser turns it back on reading.
QString saturationSessionData(float value)
{
    ZarnImageSaturationEffect effect;
    effect.setValue(value);
    return QString::fromUtf8(effect.getSessionData()).toHtmlEscaped();
}

// Saving an empty map must not even leave an empty "Looks" element, although effects are switched
// on.
TEST(LookXmlTest, ADocumentWithoutLooksGivesNoLooksAndAnEmptyMapWritesNothing)
{
    EXPECT_TRUE(LookXml::load(legacyDocument(QStringLiteral("<Clips/>"))).isEmpty());
    QDomDocument document = emptyLegacyDocument();
    LookXml::save(document, {}, true);
    EXPECT_FALSE(document.documentElement().hasChildNodes());
}

TEST(LookXmlTest, SettingsReadTheirValuesAndCurvesTheirIndexedAttributes)
{
    // The section sits inside a "Wrapper" element, so load has to find "Looks" deeper than the
    // root's direct children.
    const auto looks = LookXml::load(legacyDocument(QStringLiteral(
        "<Wrapper><Looks>"
        "<Look name=\"look1\"><ImageProcessing>"
        "<Kelvin type=\"float\" value=\"5600\"/>"
        "<Kelvin type=\"float\" value=\"3200\"/>"
        "<NoValue type=\"long\"/>"
        "<LumaCurve type=\"float_list\" v0=\"0\" v1=\"0.5\" v2=\"1\" count=\"3\"/>"
        "<Sparse type=\"float_list\" v0=\"1\" v2=\"3\" count=\"4\"/>"
        "<NoCount type=\"float_list\" v0=\"1\"/>"
        "<ZeroCount type=\"float_list\" v0=\"1\" count=\"0\"/>"
        "<NegativeCount type=\"float_list\" v0=\"1\" count=\"-3\"/>"
        "<WordCount type=\"float_list\" v0=\"1\" count=\"three\"/>"
        "<OtherCase type=\"Float_List\" value=\"7\" v0=\"1\" count=\"1\"/>"
        "<_Tint type=\"float\" value=\"2\"/>"
        "</ImageProcessing></Look>"
        "<Group><Look><ImageProcessing><Name type=\"string\" "
        "value=\"first\"/></ImageProcessing></Look></Group>"
        "<Look><ImageProcessing><Name type=\"string\" value=\"second\"/></ImageProcessing></Look>"
        "</Looks></Wrapper>")));
    // Both looks without a name fall under the empty key, which sorts first. Only one can stay
    // there, and the later one in the document, "second", wins.
    ASSERT_EQ(looks.keys(), (QStringList{QString(), QStringLiteral("look1")}));
    EXPECT_EQ(looks.value(QString())->getSettingAsString(QStringLiteral("Name")), QStringLiteral("second"));

    const auto look = looks.value(QStringLiteral("look1"));
    // A setting written twice keeps its last value, here 3200 and not 5600.
    EXPECT_EQ(look->getSettingAsString(QStringLiteral("Kelvin")), QStringLiteral("3200"));
    // A missing "value" attribute still gives one blank value, unlike a curve without a usable
    // count, which gives an empty list.
    EXPECT_EQ(look->getSettingAsStringList(QStringLiteral("NoValue")), QStringList{QString()});
    EXPECT_EQ(look->getSettingAsStringList(QStringLiteral("LumaCurve")),
              (QStringList{QStringLiteral("0"), QStringLiteral("0.5"), QStringLiteral("1")}));
    // The count decides the length and the index in the attribute name the position: with count 4,
    // v0 and v2 fill places 0 and 2, and places 1 and 3 stay blank.
    EXPECT_EQ(look->getSettingAsStringList(QStringLiteral("Sparse")),
              (QStringList{QStringLiteral("1"), QString(), QStringLiteral("3"), QString()}));
    // With a count that is missing, zero, negative or not a number, v0 is ignored. The setting
    // itself is still stored, with no values.
    for (char const* name : {"NoCount", "ZeroCount", "NegativeCount", "WordCount"}) {
        EXPECT_TRUE(look->contains(QLatin1String(name))) << name;
        EXPECT_TRUE(look->getSettingAsStringList(QLatin1String(name)).isEmpty()) << name;
    }
    // The type is compared case-sensitively, so "Float_List" is not a curve: its "value" of 7 is
    // read, and v0 and count are ignored.
    EXPECT_EQ(look->getSettingAsStringList(QStringLiteral("OtherCase")), QStringList{QStringLiteral("7")});
    // The underscore name is stored as it stands, which is the disabled form, so the plain name is
    // not found.
    EXPECT_FALSE(look->contains(QStringLiteral("Tint")));
    EXPECT_EQ(look->getSettingAsString(QStringLiteral("_Tint")), QStringLiteral("2"));
}

TEST(LookXmlTest, AHugeCurveCountIsCutAndReadsOnlyTheValuesPresent)
{
    // Only v0 and v5 are usable here. The names v05, v-1 and v1x are not plain indexes, and v70000
    // must not show up in the result either. The count of two billion must not decide how much is
    // allocated.
    const auto looks =
        LookXml::load(legacyDocument(QStringLiteral("<Looks><Look name=\"l\"><ImageProcessing>"
                                                    "<Huge type=\"float_list\" v0=\"4\" v5=\"9\" v05=\"8\" "
                                                    "v-1=\"7\" v1x=\"5\" v70000=\"6\" count=\"2000000000\"/>"
                                                    "</ImageProcessing></Look></Looks>")));
    const QStringList values =
        looks.value(QStringLiteral("l"))->getSettingAsStringList(QStringLiteral("Huge"));
    ASSERT_EQ(values.size(), LookXml::MaxFloatListValues);
    EXPECT_EQ(values[0], QStringLiteral("4"));
    EXPECT_EQ(values[1], QString());
    // It would be "8" if v05 were also taken as index 5.
    EXPECT_EQ(values[5], QStringLiteral("9"));
    // All places but two are blank, which shows that none of the odd attribute names put a value
    // anywhere.
    EXPECT_EQ(values.count(QString()), LookXml::MaxFloatListValues - 2);
}

TEST(LookXmlTest, EffectsComeInTheirOrderWithUnknownIdsKept)
{
    // The elements are deliberately out of order. The effect without an "order" comes before order
    // 1, and the "Other" element is skipped although its name and order look like an effect's, so
    // five children give four effects.
    const QString data = saturationSessionData(1.5f);
    const auto looks = LookXml::load(legacyDocument(
        QStringLiteral("<Looks><Look name=\"l\"><ImageProcessing/><Effects>"
                       "<Effect name=\"com.zarn.effect.smpte\" order=\"3\"/>"
                       "<Effect name=\"com.zarn.effect.saturation\" order=\"1\">%1</Effect>"
                       "<Other name=\"com.zarn.effect.highpass.v1\" order=\"2\"/>"
                       "<Effect name=\"com.zarn.effect.levels.v1\" order=\"2\"/>"
                       "<Effect name=\"com.elsewhere.glow\">&lt;glow radius=\"2\"/&gt;</Effect>"
                       "</Effects></Look></Looks>")
            .arg(data)));
    const auto effects = looks.value(QStringLiteral("l"))->getImageEffects();
    ASSERT_EQ(effects.size(), 4);
    EXPECT_STREQ(effects[0]->getClassID().c_str(), "com.elsewhere.glow");
    // An id that no known effect has gives a placeholder holding the id and the unescaped text, so
    // that saving can write both back.
    EXPECT_TRUE(boost::dynamic_pointer_cast<ZarnImageUnsupportedEffect>(effects[0]));
    EXPECT_EQ(effects[0]->getSessionData(), QByteArray("<glow radius=\"2\"/>"));
    auto saturation = boost::dynamic_pointer_cast<ZarnImageSaturationEffect>(effects[1]);
    ASSERT_TRUE(saturation);
    EXPECT_FLOAT_EQ(saturation->value(), 1.5f);
    EXPECT_STREQ(effects[2]->getClassID().c_str(), "com.zarn.effect.levels.v1");
    EXPECT_STREQ(effects[3]->getClassID().c_str(), "com.zarn.effect.smpte");

    // Written again with fresh orders; the unknown effect keeps its id and data.
    QDomDocument document = emptyLegacyDocument();
    LookXml::save(document, {{looks.value(QStringLiteral("l")), QStringLiteral("look1")}}, true);
    // The effects lie several levels below the root, inside the section and its look, and
    // firstElementOf searches down to them.
    const QList<QDomElement> written = XmlHelpers::toElements(
        XmlHelpers::firstElementOf(document.documentElement(), QStringLiteral("Effects")).childNodes());
    ASSERT_EQ(written.size(), 4);
    // Orders are counted from 1 by position in the list and not taken from the file: the glow
    // effect had none and gets 1, and saturation moves from 1 to 2.
    for (int i = 0; i < written.size(); ++i)
        EXPECT_EQ(written[i].attribute(QStringLiteral("order")), QString::number(i + 1));
    EXPECT_EQ(written[0].attribute(QStringLiteral("name")), QStringLiteral("com.elsewhere.glow"));
    EXPECT_EQ(written[0].text(), QStringLiteral("<glow radius=\"2\"/>"));
    // The look was read as "l" but is found as "look1", the name given in the map to save.
    const auto reread = LookXml::load(document).value(QStringLiteral("look1"))->getImageEffects();
    ASSERT_EQ(reread.size(), 4);
    EXPECT_FLOAT_EQ(boost::dynamic_pointer_cast<ZarnImageSaturationEffect>(reread[1])->value(), 1.5f);
    EXPECT_EQ(reread[0]->getSessionData(), QByteArray("<glow radius=\"2\"/>"));
}

TEST(LookXmlTest, UnknownIdsBeyondAsciiAreWrittenAsTheyWereRead)
{
    // Written as UTF-8 bytes and decoded explicitly, so the ids do not depend on the encoding of
    // this source file.
    QStringList const ids{QString::fromUtf8("com.acme.caf\xc3\xa9"),
                          QString::fromUtf8("com.acme.\xe6\x97\xa5\xe6\x9c\xac")};
    auto const looks = LookXml::load(
        legacyDocument(QStringLiteral("<Looks><Look name=\"l\"><ImageProcessing/><Effects>"
                                      "<Effect name=\"%1\" order=\"1\">&lt;fx a=\"1\"/&gt;</Effect>"
                                      "<Effect name=\"%2\" order=\"2\">&lt;fx a=\"2\"/&gt;</Effect>"
                                      "</Effects></Look></Looks>")
                           .arg(ids[0], ids[1])));
    auto const read = looks.value(QStringLiteral("l"));
    ASSERT_EQ(read->getImageEffects().size(), 2);
    // Checked before saving, so that a failure here points to the reading and not to the writing.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(read->getImageEffects()[i]->getClassID().toQString(), ids[i]);

    // Through the bytes of a saved file and back.
    QDomDocument document = emptyLegacyDocument();
    LookXml::save(document, {{read, QStringLiteral("l")}}, true);
    QDomDocument reparsed;
    // Going through bytes also tests the encoding, which a load from the document in memory would
    // not. This parse leaves namespace processing off, unlike legacyDocument, so loading has to
    // work with elements from both kinds of parse.
    ASSERT_TRUE(reparsed.setContent(document.toByteArray()));
    const QList<QDomElement> written = XmlHelpers::toElements(
        XmlHelpers::firstElementOf(reparsed.documentElement(), QStringLiteral("Effects")).childNodes());
    ASSERT_EQ(written.size(), 2);
    auto const reread = LookXml::load(reparsed).value(QStringLiteral("l"))->getImageEffects();
    ASSERT_EQ(reread.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(written[i].attribute(QStringLiteral("name")), ids[i]);
        EXPECT_EQ(reread[i]->getClassID().toQString(), ids[i]);
        // The data differs per effect, a="1" for the first and a="2" for the second, so swapped
        // effects would be noticed.
        EXPECT_EQ(reread[i]->getSessionData(),
                  QByteArray("<fx a=\"%1\"/>").replace("%1", QByteArray::number(i + 1)));
    }
}

TEST(LookXmlTest, WritingFollowsTheLayoutAndReadsBack)
{
    auto look = boost::shared_ptr<LookSettings>(new LookSettings);
    look->setSetting(QStringLiteral("float"), QStringLiteral("Kelvin"), 5600.0f);
    look->setSetting(QStringLiteral("float_list"), QStringLiteral("RedCurve"),
                     QStringList{QStringLiteral("0"), QStringLiteral("0.25"), QStringLiteral("1")});
    // A curve without values is left out when saving, so it is gone after a reload and not merely
    // empty.
    look->setSetting(QStringLiteral("float_list"), QStringLiteral("Empty"), QStringList());
    look->setSetting(QStringLiteral("float"), QStringLiteral("Tint"), 3.0f);
    // The disabled setting is saved under its stored name "_Tint", so the disabled state survives
    // the file without an attribute of its own.
    look->enableSetting(QStringLiteral("Tint"), false);
    auto bare = boost::shared_ptr<LookSettings>(new LookSettings);

    QDomDocument document = emptyLegacyDocument();
    LookXml::save(document, {{look, QStringLiteral("look1")}, {bare, QStringLiteral("look2")}}, false);
    // The document started without children, so its last child can only be what save added.
    const QDomElement section = document.documentElement().lastChildElement();
    EXPECT_EQ(section.tagName(), QStringLiteral("Looks"));
    // With effects off, the element is left out altogether, not written empty.
    EXPECT_TRUE(XmlHelpers::firstElementOf(section, QStringLiteral("Effects")).isNull());

    const QDomElement curve = XmlHelpers::firstElementOf(section, QStringLiteral("RedCurve"));
    EXPECT_EQ(curve.attribute(QStringLiteral("type")), QStringLiteral("float_list"));
    // The three points become v0, v1 and v2 with a count of 3. A curve has no "value" attribute,
    // which is where the other types keep their text.
    EXPECT_EQ(curve.attribute(QStringLiteral("v1")), QStringLiteral("0.25"));
    EXPECT_EQ(curve.attribute(QStringLiteral("count")), QStringLiteral("3"));
    EXPECT_FALSE(curve.hasAttribute(QStringLiteral("value")));
    EXPECT_TRUE(XmlHelpers::firstElementOf(section, QStringLiteral("Empty")).isNull());
    EXPECT_EQ(XmlHelpers::firstElementOf(section, QStringLiteral("_Tint")).attribute(QStringLiteral("value")),
              QStringLiteral("3"));

    const auto reread = LookXml::load(document);
    // The look without any settings is written and read back too, so an empty look keeps its name.
    ASSERT_EQ(reread.size(), 2);
    const auto back = reread.value(QStringLiteral("look1"));
    EXPECT_EQ(back->getSettingAsStringList(QStringLiteral("RedCurve")),
              look->getSettingAsStringList(QStringLiteral("RedCurve")));
    EXPECT_EQ(back->getSettingAsString(QStringLiteral("Kelvin")), QStringLiteral("5600"));
    // The plain name must stay absent after the reload. If it were found, saving and loading would
    // have switched a disabled setting on again.
    EXPECT_FALSE(back->contains(QStringLiteral("Tint")));
    EXPECT_FALSE(back->contains(QStringLiteral("Empty")));

    // With effects on, a look without effects gets an empty "Effects" element.
    QDomDocument withEffects = emptyLegacyDocument();
    LookXml::save(withEffects, {{bare, QStringLiteral("look2")}}, true);
    const QDomElement effects =
        XmlHelpers::firstElementOf(withEffects.documentElement(), QStringLiteral("Effects"));
    ASSERT_FALSE(effects.isNull());
    EXPECT_FALSE(effects.hasChildNodes());
}

} // namespace
