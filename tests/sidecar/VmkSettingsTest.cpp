/*
 * Checks how the values of a look, and of the framing, edits, masks and user information around
 * it, are read from a sidecar and written back. Tables of small XML documents cover the accepted
 * forms, the limits applied to them and the damage that must stop a load; each row starts from a
 * new document, and each damaged one from a new clip. Further tests save a clip, load the result
 * into a second clip and compare the two, so that reader and writer are held to the same names and
 * codes. K7QClipLookConversions turns a look into a plain settings block for comparing.
 */
#include "SidecarTestSupport.h"

#include "decode/ClipFramingSettings.h"
#include "effects/ZarnImageEffectFactory.h"
#include "effects/ZarnImageEffectStack.h"
#include "effects/ZarnImageSaturationEffect.h"
#include "look/ClipLookSettings.h"

#include <gtest/gtest.h>

#include <functional>

using namespace SidecarTest;

// Covers values that are readable but need care: numbers outside their range, several spellings of
// a switch, codes for colour space and gamma, and modules that are switched off. They differ from
// the damaged values of the next test in that the load succeeds and the setting gets a definite
// value.
TEST(VmkSettingsTest, propertyValuesReadByTheirRules)
{
    struct Case
    {
        char const* properties;
        // The checks look at the converted settings block, so the reader and the conversion from
        // look to block are tested together. A check gives just true or false, which is why the
        // loop prints the properties of a row that fails.
        std::function<bool(K7QSDK::ImageProcessingSettings const&)> check;
    };
    // Out-of-range numbers are brought to the limit: kelvin 250000 becomes 100000, blue gain 20
    // becomes 10 and a curve's white 3 becomes 1. ISO 700 moves to the step 640, and level 120.6
    // rounds to 121. In the luma curve the toe at 0.5 lies beyond the middle at 0.4, so the points
    // are out of order and even the middle's 0.9 gives way to 0.5. A module with enabled off
    // leaves its setting neutral, so saturation stays 1 and not 2. Two spaces between CDL numbers
    // count as one gap, and creative3dlutenabled alone does not switch the table on.
    Case const cases[] = {
        {"<brightness type=\"float\" value=\"1e-3\"/>", [](auto& s) { return s.Brightness == 0.001f; }},
        {"<kelvin type=\"float\" value=\"250000\"/>", [](auto& s) { return s.Kelvin == 100000.0f; }},
        {"<iso type=\"int\" value=\"700\"/>", [](auto& s) { return s.ISO == 640u; }},
        // Levels as integers and as decimals (the factory presets' form).
        {"<blacklevel type=\"int\" value=\"120\"/>", [](auto& s) { return s.PDLogBlackPoint == 120u; }},
        {"<blacklevel type=\"float\" value=\"120.00000\"/>",
         [](auto& s) { return s.PDLogBlackPoint == 120u; }},
        {"<blacklevel type=\"float\" value=\"120.6\"/>", [](auto& s) { return s.PDLogBlackPoint == 121u; }},
        {"<whitelevel type=\"float\" value=\"700.00000\"/>",
         [](auto& s) { return s.PDLogWhitePoint == 700u; }},
        {"<lumacurve><blackx type=\"float\" value=\"0\"/><toex type=\"float\" value=\"0.5\"/>"
         "<midx type=\"float\" value=\"0.4\"/><midy type=\"float\" value=\"0.9\"/></lumacurve>",
         [](auto& s) { return s.UserCurve[2] == 0.25f && s.UserCurve[5] == 0.5f; }},
        {"<redcurve><midy type=\"float\" value=\"0.7\"/><whitey type=\"float\" value=\"3\"/></redcurve>",
         [](auto& s) { return s.CurveR[5] == 0.7f && s.CurveR[9] == 1.0f; }},
        {"<colorversion type=\"int\" value=\"2\"/><colorspace type=\"string\" value=\"8B\"/>",
         [](auto& s) { return s.ColorSpace == 11; }},
        {"<colorversion type=\"int\" value=\"2\"/><colorspace type=\"int\" value=\"101\"/>",
         [](auto& s) { return s.ColorSpace == 6; }},
        {"<colorversion type=\"int\" value=\"2\"/><gammaspace type=\"string\" value=\"12PQ\"/>",
         [](auto& s) { return s.GammaCurve == 14; }},
        {"<colorversion type=\"int\" value=\"2\"/><gammaspace type=\"string\" value=\"9G10\"/>",
         [](auto& s) { return s.GammaCurve == 18; }},
        {"<beb type=\"int\" value=\"1\"/>", [](auto& s) { return s.BEB; }},
        {"<beb type=\"string\" value=\"Yes\"/>", [](auto& s) { return s.BEB; }},
        {"<beb type=\"bool\" value=\"TRUE\"/>", [](auto& s) { return s.BEB; }},
        {"<beb type=\"bool\" value=\"1\"/>", [](auto& s) { return s.BEB; }},
        {"<bypassqlm2outputtransform type=\"bool\" value=\"False\"/>",
         [](auto& s) { return !s.BypassOutputTransform; }},
        {"<beb type=\"string\" value=\"007\"/>", [](auto& s) { return s.BEB; }},
        {"<saturation enabled=\"false\" type=\"float\" value=\"2\"/>",
         [](auto& s) { return s.Saturation == 1.0f; }},
        {"<saturation enabled=\"False\" type=\"float\" value=\"2\"/>",
         [](auto& s) { return s.Saturation == 1.0f; }},
        {"<saturation enabled=\"0\" type=\"float\" value=\"2\"/>",
         [](auto& s) { return s.Saturation == 1.0f; }},
        {"<saturation enabled=\"TRUE\" type=\"float\" value=\"2\"/>",
         [](auto& s) { return s.Saturation == 2.0f; }},
        {"<creative3dlut lut_path=\"\" edge_length=\"0\" lut_enabled=\"1\"/>",
         [](auto& s) { return s.Creative3DLutEnabled; }},
        {"<cdl><ColorCorrection><SOPNode><Slope>1.5  1.2 1.1</Slope><Offset>0.1 0.2 0.3</Offset><Power>1 1 1</Power>"
         "</SOPNode><SATNode><Saturation>2</Saturation></SATNode></ColorCorrection></cdl>",
         [](auto& s) { return s.SlopeR == 1.5f && s.OffsetB == 0.3f && s.CdlSaturation == 2.0f; }},
        {"<gain><red type=\"float\" value=\"2\"/><blue type=\"float\" value=\"20\"/></gain>",
         [](auto& s) { return s.GainR == 2.0f && s.GainG == 1.0f && s.GainB == 10.0f; }},
        {"<creative3dlutenabled type=\"bool\" value=\"true\"/>",
         [](auto& s) { return !s.Creative3DLutEnabled; }},
    };
    for (Case const& c : cases) {
        // Every row is loaded by itself, so a value from one row cannot carry over into the next.
        K7QSDK::ImageProcessingSettings const s = loadSettings(settingsDocument(c.properties));
        EXPECT_TRUE(c.check(s)) << c.properties;
    }
}

// A value of the look that does not read as its kind, of each kind a sidecar holds (a float, a whole number
// or a count, a list of one of a set, a switch, a code, a CDL word, an effect's number, an edit's or a
// marker's frame, a pixel of a mask, the HDR pairing, a still-sequence command or look), is damage: the
// load fails naming the value and what holds it, never a 0, a default or "off" in its place.
TEST(VmkSettingsTest, aValueThatDoesNotReadIsNamedNeverADefault)
{
    // Puts modules into a single look of looks2. The looks element with the marker comes first, as
    // in the other documents of these tests that hold looks2, so that the value under test is the
    // one thing wrong.
    auto const look = [](QByteArray const& modules) {
        return document("<looks><QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE/></looks><looks2><looklist>"
                        "<look id=\"aaaaaaaa-0000-0000-0000-000000000001\" name=\"\"><lookmodules>" +
                        modules + "</lookmodules></look></looklist></looks2>");
    };
    // The body goes into the entry named ZARNINFO, because user information under any other name
    // is not applied to the clip and a damaged value there would not be tested.
    auto const info = [](QByteArray const& body) {
        return document("<clipuserinfo><userinfolist><userinfo name=\"ZARNINFO\">" + body +
                        "</userinfo></userinfolist></clipuserinfo>");
    };
    // A CDL of the given slope element and offset, power and saturation texts.
    auto const cdlBody = [](QByteArray const& slope, QByteArray const& offset, QByteArray const& power,
                            QByteArray const& saturation) {
        // The slope comes in as a complete element and not as text, so that a case can leave it
        // out or give it twice; the other three parts are present in every CDL built here.
        return "<cdl><ColorCorrection><SOPNode>" + slope + "<Offset>" + offset + "</Offset><Power>" + power +
               "</Power></SOPNode><SATNode><Saturation>" + saturation + "</Saturation></SATNode>" +
               "</ColorCorrection></cdl>";
    };
    // The same CDL body is used in two places. Here it is part of the settings module, and its
    // errors speak of the CDL. Inside the module com.zarn.effect.cdl it belongs to an effect, and
    // the message starts with the name of that module.
    auto const cdl = [&](QByteArray const& slope, QByteArray const& offset, QByteArray const& power,
                         QByteArray const& saturation) {
        return settingsDocument(cdlBody(slope, offset, power, saturation));
    };
    // The id serves both as the primary and as the id of the edit in the list. If they differed,
    // the load would fail because the primary names no edit the file holds, and the framing value
    // would go untested. One case further down relies on exactly that, with abc as its primary.
    QByteArray const editId = "656d97f4-8b5e-4e4e-bba8-295929338a04";
    auto const framing = [&](QByteArray const& body) {
        return document("<edits><primary type=\"guid\" value=\"" + editId + "\"/><editlist><edit id=\"" +
                        editId + "\"><framing>" + body + "</framing></edit></editlist></edits>");
    };
    // The list holds two looks, with ids ending in 1 and 2. A primary that is not an id at all and
    // a well-formed one ending in 9 must both fail with the same kind of message, since neither
    // names a look in the list.
    auto const primaryLook = [](QByteArray const& id) {
        return document(
            "<looks><QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE/></looks><looks2><primary type=\"guid\" "
            "value=\"" +
            id +
            "\"/><looklist><look id=\"aaaaaaaa-0000-0000-0000-000000000001\" "
            "name=\"\"><lookmodules/></look><look id=\"aaaaaaaa-0000-0000-0000-000000000002\" "
            "name=\"\"><lookmodules/></look></looklist></looks2>");
    };
    // One damaged document with the message it must cause. The first field is a label for the test
    // log and plays no part in the check.
    struct Case
    {
        char const* what;
        QByteArray xml;
        // The expected part of the error message. It is searched for within the message, so text
        // around it is allowed, but the value, its name and the rule it breaks must match to the
        // letter.
        char const* said;
    };
    // The message tells which step refused the value. For highlightrolloff, 3.5 is not a whole
    // number, while 7 is one but lies outside 0 to 4, so the list of choices is named. Whole
    // numbers must also fit their type: 99999999999 is too big for 32 bits, and 4294967295, the
    // largest unsigned 32-bit value, is already too big for a frame rate. Rates must be above 0 on
    // both sides, and a missing den reads as empty text and is refused too. The names beb and
    // pureblacks stand for one setting, so using both counts as a repeat and is reported as beb.
    Case const cases[] = {
        {"a float", settingsDocument("<kelvin type=\"float\" value=\"nan\"/>"),
         "The value \"nan\" of kelvin is not a finite number"},
        {"a float's word", settingsDocument("<tint type=\"float\" value=\"abc\"/>"),
         "The value \"abc\" of tint is not a finite number"},
        {"an empty float", settingsDocument("<kelvin type=\"float\" value=\"\"/>"),
         "The value \"\" of kelvin is not a finite number"},
        {"a count's word", settingsDocument("<iso type=\"int\" value=\"abc\"/>"),
         "The value \"abc\" of iso is not a whole number of 0 or more"},
        {"an empty count", settingsDocument("<iso type=\"int\" value=\"\"/>"),
         "The value \"\" of iso is not a whole number of 0 or more"},
        {"a count beyond 32 bits", settingsDocument("<iso type=\"int\" value=\"99999999999\"/>"),
         "The value \"99999999999\" of iso is not a whole number of 0 or more"},
        {"a count below 0", settingsDocument("<iso type=\"int\" value=\"-800\"/>"),
         "The value \"-800\" of iso is not a whole number of 0 or more"},
        {"a level's decimal below 0", settingsDocument("<blacklevel type=\"float\" value=\"-3.5\"/>"),
         "The value \"-3.5\" of blacklevel is not a whole number of 0 or more"},
        {"one of a set", settingsDocument("<outputtonemap type=\"int\" value=\"abc\"/>"),
         "The value \"abc\" of outputtonemap is not a whole number"},
        {"another of a set", settingsDocument("<highlightrolloff type=\"int\" value=\"3.5\"/>"),
         "The value \"3.5\" of highlightrolloff is not a whole number"},
        {"a switch", settingsDocument("<bypassqlm2outputtransform type=\"bool\" value=\"abc\"/>"),
         "The value \"abc\" of bypassqlm2outputtransform is not true or false"},
        {"a switch written as a number", settingsDocument("<beb type=\"int\" value=\"on\"/>"),
         "The value \"on\" of beb is not true or false"},
        {"a switch written as text", settingsDocument("<cdlenabled type=\"string\" value=\"maybe\"/>"),
         "The value \"maybe\" of cdlenabled is not true or false"},
        {"a module's switch", settingsDocument("<saturation enabled=\"maybe\" type=\"float\" value=\"2\"/>"),
         "The value \"maybe\" of enabled in the module saturation is not true or false"},
        {"the creative table's switch",
         settingsDocument("<creative3dlut lut_path=\"\" edge_length=\"0\" lut_enabled=\"maybe\"/>"),
         "The value \"maybe\" of lut_enabled in the module creative3dlut is not true or false"},
        {"the creative table's size",
         settingsDocument("<creative3dlut lut_path=\"\" edge_length=\"abc\" lut_enabled=\"true\"/>"),
         "The value \"abc\" of edge_length in the module creative3dlut is not a whole number"},
        {"an effect's switch",
         look("<module name=\"com.zarn.effect.levels.v1\" enabled=\"False0\" order=\"1\"><levels/></module>"),
         "The value \"False0\" of enabled in the module com.zarn.effect.levels.v1 is not true or false"},
        {"a roll-off no setting has", settingsDocument("<highlightrolloff type=\"int\" value=\"7\"/>"),
         "The value \"7\" of highlightrolloff is not one of 0, 1, 2, 3, 4"},
        {"a tone map no setting has", settingsDocument("<outputtonemap type=\"int\" value=\"-1\"/>"),
         "The value \"-1\" of outputtonemap is not one of 0, 1, 2, 3"},
        {"a colour space",
         settingsDocument(
             "<colorversion type=\"int\" value=\"2\"/><colorspace type=\"string\" value=\"x9\"/>"),
         "The value \"x9\" of colorspace is not a whole number"},
        {"a gamma", settingsDocument("<gammaspace type=\"string\" value=\"\"/>"),
         "The value \"\" of gammaspace is not a whole number"},
        {"a colour space no setting has", settingsDocument("<colorspace type=\"int\" value=\"7\"/>"),
         "The value \"7\" of colorspace is not a colour space"},
        {"a colour space far beyond", settingsDocument("<colorspace type=\"int\" value=\"999\"/>"),
         "The value \"999\" of colorspace is not a colour space"},
        {"a colour space below 0", settingsDocument("<colorspace type=\"int\" value=\"-3\"/>"),
         "The value \"-3\" of colorspace is not a colour space"},
        {"a gamma no setting has", settingsDocument("<gammaspace type=\"int\" value=\"13\"/>"),
         "The value \"13\" of gammaspace is not a gamma curve"},
        {"a count with a fraction", settingsDocument("<iso type=\"int\" value=\"800.5\"/>"),
         "The value \"800.5\" of iso is not a whole number of 0 or more"},
        {"a CDL word",
         settingsDocument(
             "<cdl><ColorCorrection><SOPNode><Slope>1.5 1.2 abc</Slope></SOPNode></ColorCorrection></cdl>"),
         "The value \"abc\" of the CDL Slope is not a finite number"},
        {"a CDL of four numbers", cdl("<Slope>1.5 1.00000 1.00000 7</Slope>", "0 0 0", "1 1 1", "1"),
         "The value \"1.5 1.00000 1.00000 7\" of the CDL Slope is not three numbers"},
        {"a CDL of one number", cdl("<Slope>1.5</Slope>", "0 0 0", "1 1 1", "1"),
         "The value \"1.5\" of the CDL Slope is not three numbers"},
        {"an empty CDL", cdl("<Slope></Slope>", "0 0 0", "1 1 1", "1"),
         "The value \"\" of the CDL Slope is not three numbers"},
        {"a CDL without its slope", cdl("", "0 0 0", "1 1 1", "1"), "The CDL holds no Slope"},
        {"a CDL offset of two", cdl("<Slope>1 1 1</Slope>", "0.1 0.0", "1 1 1", "1"),
         "The value \"0.1 0.0\" of the CDL Offset is not three numbers"},
        {"a CDL power of two", cdl("<Slope>1 1 1</Slope>", "0 0 0", "2 1", "1"),
         "The value \"2 1\" of the CDL Power is not three numbers"},
        {"a CDL saturation of two", cdl("<Slope>1 1 1</Slope>", "0 0 0", "1 1 1", "0.2 0.3"),
         "The value \"0.2 0.3\" of the CDL Saturation is not one number"},
        {"the CDL effect's four numbers",
         look("<module name=\"com.zarn.effect.cdl\" order=\"1\">" +
              cdlBody("<Slope>1.5 1 1 7</Slope>", "0 0 0", "1 1 1", "1") + "</module>"),
         "In the module com.zarn.effect.cdl, the value \"1.5 1 1 7\" of Slope is not three numbers"},
        {"the CDL effect without its slope",
         look("<module name=\"com.zarn.effect.cdl\" order=\"1\">" + cdlBody("", "0 0 0", "1 1 1", "1") +
              "</module>"),
         "In the module com.zarn.effect.cdl, the CDL holds no Slope"},
        {"a rate over 0", info("<frame_rate_override num=\"24\" den=\"0\"/>"),
         "The value \"0\" of den in frame_rate_override is not a whole number above 0"},
        {"a rate of 0", info("<frame_rate_override num=\"0\" den=\"1\"/>"),
         "The value \"0\" of num in frame_rate_override is not a whole number above 0"},
        {"a rate below 0", info("<frame_rate_override num=\"-24\" den=\"1\"/>"),
         "The value \"-24\" of num in frame_rate_override is not a whole number above 0"},
        {"a rate over a negative", info("<frame_rate_override num=\"24\" den=\"-1\"/>"),
         "The value \"-1\" of den in frame_rate_override is not a whole number above 0"},
        {"a rate beyond 32 bits", info("<frame_rate_override num=\"4294967295\" den=\"1\"/>"),
         "The value \"4294967295\" of num in frame_rate_override is not a whole number above 0"},
        {"a rate without its denominator", info("<frame_rate_override num=\"24\"/>"),
         "The value \"\" of den in frame_rate_override is not a whole number above 0"},
        {"an effect's number",
         look(
             "<module name=\"com.zarn.effect.levels.v1\" order=\"1\"><levels levels_rgb0=\"abc\"/></module>"),
         "In the module com.zarn.effect.levels.v1, the value \"abc\" of levels_rgb0 is not a number"},
        {"an effect's empty number",
         look("<module name=\"com.zarn.effect.filmlook.v1\" order=\"1\"><filmgrain strength=\"\"/></module>"),
         "In the module com.zarn.effect.filmlook.v1, the value \"\" of strength is not a number"},
        {"an effect's whole number",
         look("<module name=\"com.zarn.effect.lut3d\" order=\"1\"><lut3d edge_length=\"big\"/></module>"),
         "In the module com.zarn.effect.lut3d, the value \"big\" of edge_length is not a whole number"},
        {"an edit's frame",
         document(
             "<edits><editlist><edit><in type=\"int\" value=\"nan\"/><out type=\"int\" value=\"8\"/></edit>"
             "</editlist></edits>"),
         "The value \"nan\" of in is not a whole number"},
        {"a marker's frame",
         info("<markers><marker name=\"Slate\" types=\"general\"><in type=\"int\" "
              "value=\"abc\"/></marker></markers>"),
         "The value \"abc\" of in is not a whole number"},
        {"a marker's rating",
         info("<markers><marker name=\"Slate\" types=\"general\"><in type=\"int\" value=\"3\"/>"
              "<rating type=\"int\" value=\"five\"/></marker></markers>"),
         "The value \"five\" of rating is not a whole number"},
        // A name no setting has, or one that names nothing the file holds.
        {"a fit no framing has", framing("<fittype type=\"string\" value=\"abc\"/>"),
         "The value \"abc\" of fittype is not one the framing has"},
        {"an empty fit", framing("<fittype type=\"string\" value=\"\"/>"),
         "The value \"\" of fittype is not one the framing has"},
        {"a crop no framing has", framing("<cropsetting type=\"string\" value=\"abc\"/>"),
         "The value \"abc\" of cropsetting is not one the framing has"},
        {"a crop number below 0", framing("<cropsetting type=\"string\" value=\"-2\"/>"),
         "The value \"-2\" of cropsetting is not one the framing has"},
        {"a crop number beyond the settings", framing("<cropsetting type=\"string\" value=\"10\"/>"),
         "The value \"10\" of cropsetting is not one the framing has"},
        {"an aspect no framing has", framing("<aspecttype type=\"string\" value=\"abc\"/>"),
         "The value \"abc\" of aspecttype is not one the framing has"},
        {"a label no clip has", info("<label type=\"string\" value=\"zzz\"/>"),
         "The value \"zzz\" of label is not a label"},
        {"an effect's place",
         look("<module name=\"com.zarn.effect.levels.v1\" enabled=\"true\" order=\"abc\"><levels/></module>"),
         "The value \"abc\" of order in the module com.zarn.effect.levels.v1 is not a whole number of 0 or "
         "more"},
        {"an effect's place below 0",
         look("<module name=\"com.zarn.effect.levels.v1\" enabled=\"true\" order=\"-1\"><levels/></module>"),
         "The value \"-1\" of order in the module com.zarn.effect.levels.v1 is not a whole number of 0 or "
         "more"},
        {"the masks' mode", document("<userpixelmask enabled=\"true\" mode=\"abc\"/>"),
         "The value \"abc\" of mode in the pixel masks is not a mode there is (1)"},
        {"a mode there is not", document("<userpixelmask enabled=\"true\" mode=\"9\"/>"),
         "The value \"9\" of mode in the pixel masks is not a mode there is (1)"},
        {"the masks' switch", document("<userpixelmask enabled=\"maybe\" mode=\"1\"/>"),
         "The value \"maybe\" of enabled in the pixel masks is not true or false"},
        {"the looks' colour version",
         document(
             "<looks><QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE/></looks><looks2 colorversion=\"abc\"><looklist>"
             "<look id=\"aaaaaaaa-0000-0000-0000-000000000001\" name=\"\"><lookmodules/></look>"
             "</looklist></looks2>"),
         "The value \"abc\" of colorversion in looks2 is not a whole number"},
        {"a primary look that is no id", primaryLook("abc"),
         "The primary look \"abc\" of looks2 names no look the file holds"},
        {"a primary look the file lacks", primaryLook("00000000-0000-0000-0000-000000000009"),
         "The primary look \"00000000-0000-0000-0000-000000000009\" of looks2 names no look the file holds"},
        {"a primary edit the file lacks",
         document("<edits><primary type=\"guid\" value=\"abc\"/><editlist><edit id=\"" + editId +
                  "\">"
                  "<in type=\"int\" value=\"0\"/><out type=\"int\" value=\"8\"/></edit></editlist></edits>"),
         "The primary edit \"abc\" of edits names no edit the file holds"},
        // What is held once, held twice: the later would win without a word.
        {"a second list of looks",
         document("<looks><QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE/></looks><looks2><looklist/></looks2>"
                  "<looks2><looklist/></looks2>"),
         "The sidecar holds <looks2> twice"},
        {"a second edits section", document("<edits><editlist/></edits><edits><editlist/></edits>"),
         "The sidecar holds <edits> twice"},
        {"a setting twice",
         settingsDocument("<kelvin type=\"float\" value=\"3200\"/><kelvin type=\"float\" value=\"5600\"/>"),
         "The look holds <kelvin> twice"},
        {"the black switch under both its names",
         settingsDocument("<beb type=\"bool\" value=\"false\"/><pureblacks type=\"bool\" value=\"true\"/>"),
         "The look holds <beb> twice"},
        {"a colour of a gain twice",
         settingsDocument("<gain><red type=\"float\" value=\"1\"/><red type=\"float\" value=\"2\"/></gain>"),
         "The <gain> holds <red> twice"},
        {"a point of a curve twice",
         settingsDocument(
             "<lumacurve><midx type=\"float\" value=\"0.5\"/><midx type=\"float\" value=\"0.4\"/>"
             "</lumacurve>"),
         "The <lumacurve> holds <midx> twice"},
        {"a part of lift, gamma and gain twice",
         settingsDocument("<liftgammagain><lift/><lift/></liftgammagain>"),
         "The <liftgammagain> holds <lift> twice"},
        {"a CDL element twice", cdl("<Slope>1 1 1</Slope><Slope>2 2 2</Slope>", "0 0 0", "1 1 1", "1"),
         "The CDL holds <Slope> twice"},
        {"the settings module twice",
         look("<module name=\"K7QIPS\" order=\"0\"/><module name=\"K7QIPS\" order=\"0\">"
              "<kelvin type=\"float\" value=\"5600\"/></module>"),
         "The look holds the module K7QIPS twice"},
        {"a look twice in its list",
         document("<looks><QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE/></looks><looks2><looklist>"
                  "<look id=\"aaaaaaaa-0000-0000-0000-000000000001\" name=\"\"><lookmodules/></look>"
                  "<look id=\"aaaaaaaa-0000-0000-0000-000000000001\" name=\"\"><lookmodules/></look>"
                  "</looklist></looks2>"),
         "The look list holds the look aaaaaaaa-0000-0000-0000-000000000001 twice"},
        {"a framing setting twice",
         framing(
             "<fittype type=\"string\" value=\"Fit Width\"/><fittype type=\"string\" value=\"Fit Height\"/>"),
         "The framing holds <fittype> twice"},
        {"a second edit",
         document(
             "<edits><editlist><edit><in type=\"int\" value=\"3\"/><out type=\"int\" value=\"8\"/></edit>"
             "<edit><in type=\"int\" value=\"4\"/><out type=\"int\" value=\"6\"/></edit></editlist></edits>"),
         "The <editlist> holds <edit> twice"},
        {"an edit's end twice",
         document("<edits><editlist><edit><in type=\"int\" value=\"3\"/><out type=\"int\" value=\"8\"/>"
                  "<out type=\"int\" value=\"6\"/></edit></editlist></edits>"),
         "The edit holds <out> twice"},
        {"a marker's frame twice",
         info("<markers><marker name=\"Slate\" types=\"general\"><in type=\"int\" value=\"3\"/>"
              "<in type=\"int\" value=\"5\"/></marker></markers>"),
         "The marker holds <in> twice"},
        {"a clip's label twice",
         info("<label type=\"string\" value=\"red\"/><label type=\"string\" value=\"blue\"/>"),
         "The clip's user information holds <label> twice"},
    };
    for (Case const& c : cases) {
        // Adds the label of the row to each failure below, because all rows share the same two
        // checks.
        SCOPED_TRACE(c.what);
        auto const clip = makeClip();
        clip->getLookSettings()->Kelvin().set(4300.0f);
        // A new loader per row keeps an earlier error message from satisfying the search in a
        // later row.
        VmkLoader loader;
        // The load as a whole has to report failure; a message alone would not be enough. The full
        // XML is printed because a row that loads by mistake has no error to show.
        EXPECT_FALSE(loader.loadVmk(c.xml, clip)) << c.xml.constData();
        EXPECT_TRUE(loader.getErrorMessage().contains(QString::fromUtf8(c.said)))
            << loader.getErrorMessage().toStdString();
    }
}

// An unknown element gives a warning and the load goes on, in contrast to a known element with an
// unreadable value. The warning names the direct parent, so sparkle is reported within module and
// alpha within gain.
TEST(VmkSettingsTest, unexpectedPropertiesWarnWithTheirParent)
{
    QStringList warnings;
    // The module element inside sparkle is there to check that the unknown element is skipped with
    // its content. Were the reader to stop partway, the inner module could be taken for a real one
    // or the gain element after it could be missed.
    loadSettings(settingsDocument("<sparkle type=\"int\" value=\"1\"><module name=\"x\"/></sparkle>"
                                  "<gain><alpha type=\"float\" value=\"1\"/></gain>"),
                 &warnings);
    // The list is searched and not compared as a whole, so further warnings would not fail this
    // test.
    EXPECT_TRUE(
        warnings.contains(QStringLiteral("    Unexpected element sparkle within the element module")));
    EXPECT_TRUE(warnings.contains(QStringLiteral("    Unexpected element alpha within the element gain")));
}

// Saves a look of the QLM2 colour version with the output transform bypass off and on. The bypass
// changes the codes written for colour space and gamma as well as their type attribute, and
// loading the result must bring back the same bypass.
TEST(VmkSettingsTest, qlm2OutputTransformCodesDependOnTheBypass)
{
    for (bool const bypass : {false, true}) {
        auto const clip = makeClip();
        auto const look = clip->getLookSettings();
        // The colour version is set before saving because the codes checked below belong to that
        // version; a legacy look is written by other rules, as VmkRecordsTest shows for the look
        // lists.
        look->ColorVersion().set(ClipLookTypes::ColorVersionQlm2);
        look->Qlm2Advanced().set(bypass);
        QByteArray const xml = saveBytes(clip);
        if (bypass) {
            // With the bypass on, both codes are written as strings, 0A and 9G10. With it off, the
            // colour space is the plain integer 1 and the gamma the string 12BT, so a reader has
            // to accept both types for the same element.
            EXPECT_TRUE(xml.contains("<colorspace type=\"string\" value=\"0A\"/>"));
            EXPECT_TRUE(xml.contains("<gammaspace type=\"string\" value=\"9G10\"/>"));
        } else {
            EXPECT_TRUE(xml.contains("<colorspace type=\"int\" value=\"1\"/>"));
            EXPECT_TRUE(xml.contains("<gammaspace type=\"string\" value=\"12BT\"/>"));
        }
        // These two do not depend on the bypass. The black switch is written as an integer 0 and
        // not as false, and kelvin has five decimals, so changing either format would alter files
        // even where they read back the same.
        EXPECT_TRUE(xml.contains("<beb type=\"int\" value=\"0\"/>"));
        EXPECT_TRUE(xml.contains("<kelvin type=\"float\" value=\"5600.00000\"/>"));
        auto const copy = makeClip();
        ASSERT_TRUE(VmkLoader().loadVmk(xml, copy));
        // Reading back is what ties the two sets of codes together: whichever set was written, the
        // copy must end with the bypass the look was saved with.
        EXPECT_EQ(copy->getLookSettings()->Qlm2Advanced().get(), bypass);
    }
}

// Changes settings across the whole block, saves the look, loads it into a second clip and
// compares the two blocks. A setting that has a writer but no matching reader, or the reverse,
// shows up here.
TEST(VmkSettingsTest, everySettingsRowSurvivesARoundTrip)
{
    auto const clip = makeClip();
    auto const look = clip->getLookSettings();
    K7QSDK::ImageProcessingSettings block;
    // The block is filled from the look first, so fields not changed below hold the look's own
    // values and not leftovers from construction. The target is the first argument in both
    // conversions, so swapping them would copy the other way.
    K7QClipLookConversions::setIps(block, look);
    block.ColorVersion = K7QSDK::ColorVersion3;
    // The values are meant to differ from what a new look holds, for example kelvin 4500 where a
    // look starts with 5600. A value equal to the start value would come back correctly even if it
    // had not been written at all.
    block.PDLogBlackPoint = 100;
    block.PDLogWhitePoint = 700;
    block.PDLogGamma = 0.8f;
    block.Brightness = 1.25f;
    block.Contrast = 0.5f;
    block.HLQ = 0.3f;
    block.ExposureAdjust = -2.0f;
    block.ExposureCompensation = 1.0f;
    block.Quarn = 0.5f;
    block.Kelvin = 4500.0f;
    block.Tint = -3.0f;
    block.Saturation = 1.2f;
    block.Shadow = 0.4f;
    // ISO moves to fixed steps on reading, as 700 does to 640 in the first test, so the round trip
    // needs a value that is itself a step; 1600 stays as it is.
    block.ISO = 1600;
    // One channel is changed in each group, red for gain, green for lift and blue for gamma.
    // Mixed-up channels would then put the value in a place where the other block has its neutral
    // number.
    block.GainR = 1.1f;
    block.LiftG = 0.1f;
    block.GammaB = 1.3f;
    block.LGGainR = 1.4f;
    block.SlopeG = 1.3f;
    block.PowerB = 2.0f;
    block.CdlSaturation = 1.7f;
    block.CdlEnabled = false;
    block.BEB = true;
    block.Denoise = K7QSDK::DenoiseHigh;
    block.Detail = K7QSDK::DetailLow;
    block.OLPFCompensation = K7QSDK::OLPFCompensationMedium;
    block.HighlightRollOff = K7QSDK::RollOffHard;
    block.OutputToneMap = K7QSDK::ToneMapHighContrast;
    block.FlashingPixelAdjust = K7QSDK::FlashingPixelAdjustMedium;
    // Index 5 is the height of the curve's middle point, the same place that midy of the red curve
    // fills in the first test. The point stays between its neighbours, so the curve is kept as
    // given.
    block.CurveG[5] = 0.6f;
    // The changed block goes back into the look, because the saver works from the clip's look and
    // does not see the block.
    K7QClipLookConversions::setClipLookSettings(look, block);

    auto const copy = makeClip();
    ASSERT_TRUE(VmkLoader().loadVmk(saveBytes(clip), copy));
    // The expected block is taken from the look again and not from the block set up above. Both
    // sides then pass through the same conversion, so any rounding it does is the same on both and
    // the comparison is about the sidecar alone.
    K7QSDK::ImageProcessingSettings expected;
    K7QClipLookConversions::setIps(expected, look);
    K7QSDK::ImageProcessingSettings read;
    K7QClipLookConversions::setIps(read, copy->getLookSettings());
    // Comparing bytes covers every field, including ones added to the struct later. It is stricter
    // than comparing values: a difference in the last bit of a float, or between 0 and -0, fails,
    // so five written decimals must be enough to restore each number used here.
    EXPECT_EQ(std::memcmp(&expected, &read, sizeof read), 0);
    // The byte comparison would also pass if the conversion dropped a setting on its way into the
    // look, since both blocks would then lack it. These checks against fixed values close that gap
    // for two of the choices and a curve point.
    EXPECT_EQ(read.Denoise, K7QSDK::DenoiseHigh);
    EXPECT_EQ(read.FlashingPixelAdjust, K7QSDK::FlashingPixelAdjustMedium);
    EXPECT_FLOAT_EQ(read.CurveG[5], 0.6f);
}

// Every framing name and label the saver writes reads back as itself, and an effect the user added twice
// from the library stays twice: none of them is a repeat or a name the reader refuses.
TEST(VmkSettingsTest, whatTheSaverWritesReadsBackAsItself)
{
    char const* const labels[] = {"none", "orange", "red", "blue", "purple", "green"};
    // Sixteen rounds go through fits 0 to 15 once each, while the remainders take the six labels,
    // eight crop settings and seven aspects through all their values at least twice. Round 13, for
    // example, uses fit 13, label 1 (orange), crop 5 and aspect 6. A new name in one of these
    // tables needs its count changed here as well.
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        auto const clip = makeClip();
        clip->setHasLabel(true);
        clip->setLabelFromKeyString(QLatin1String(labels[i % 6]));
        clip->getFramingSettings()->setFitType(i);
        clip->getFramingSettings()->setCropSetting(ClipFramingSettings::CropSetting(i % 8));
        clip->getFramingSettings()->setAspectRatio(ClipFramingSettings::FramingAspect(i % 7));
        auto const stack = clip->getLookSettings()->getEffectStack();
        // The stack is emptied first, so the saturation effects compared at the end are the two
        // added here and not one that a new look might bring along.
        stack->clearEffects();
        // The two amounts differ so that a lost, merged or swapped effect can be told from the
        // other; with equal amounts a swap would go unnoticed.
        for (char const* amount : {"0.2", "2"}) {
            auto const effect =
                ZarnImageEffectFactory::createImageEffect(QLatin1String(ZarnImageSaturationEffect::ClassId));
            effect->setEnabled(true);
            // The session data is the effect's own XML element as text. It is compared as text at
            // the end, so the space before the closing slash matters there too.
            effect->setSessionData(QByteArray("<saturation saturation=\"") + amount + "\" />");
            stack->addEffect(effect);
        }
        QByteArray const saved = saveBytes(clip);
        auto const read = makeClip();
        // The second clip is marked as having a label just like the first, so that both are in the
        // same state when their label keys are compared.
        read->setHasLabel(true);
        VmkLoader loader;
        // The loader has a name here, unlike in the shorter tests, because its error message is
        // printed when a name the saver wrote is refused. The rest of the round is pointless after
        // that, hence ASSERT.
        ASSERT_TRUE(loader.loadVmk(saved, read)) << loader.getErrorMessage().toStdString();
        EXPECT_EQ(read->getLabelKeyString(), QLatin1String(labels[i % 6]));
        EXPECT_EQ(read->getFramingSettings()->getFitType(), i);
        // The settings are cast to int so that they can be compared with the remainder directly
        // and a failure prints plain numbers.
        EXPECT_EQ(int(read->getFramingSettings()->getCropSetting()), i % 8);
        EXPECT_EQ(int(read->getFramingSettings()->getAspectRatio()), i % 7);
        // Collects the amounts of the enabled saturation effects in stack order. Disabled ones are
        // passed over, so an effect that lost its enabled state counts as missing. White space is
        // reduced to single spaces first, since line breaks or indents added by saving do not
        // change the effect.
        QStringList amounts;
        for (auto const& effect : read->getLookSettings()->getEffectStack()->getEffects())
            if (effect->getClassID().toQString() == QLatin1String(ZarnImageSaturationEffect::ClassId) &&
                effect->isEnabled())
                amounts << QString::fromUtf8(effect->getSessionData()).simplified();
        // Comparing the whole list checks number, order and amounts at once: one entry would mean
        // the second effect was taken for a repeat, as happens for the settings module, where a
        // second one fails the load.
        EXPECT_EQ(amounts,
                  (QStringList{"<saturation saturation=\"0.2\" />", "<saturation saturation=\"2\" />"}));
    }
}
