// The media asset description's picture range: what the writer's descriptor says follows the levels the
// exporter states, and levels it cannot write are refused with their value.
#include "platform/avid/JobDefinition.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds small XML descriptions of one RGB picture track to the parser and checks the range it
// derives, or the exception it throws. The text is the same for all rows except for the level
// elements, which are spliced in at the end of the track, so a differing outcome can only come
// from them.
std::string describedPicture(std::string const& levels)
{
    return "<mpmad:MediaAssetDescription xmlns:mpmad=\"urn:pellix:media-asset-description\" "
           "xmlns:mpct=\"urn:pellix:common-types\"><mpmad:PictureTrack><mpmad:EditRate>"
           "<mpct:Numerator>24</mpct:Numerator><mpct:Denominator>1</mpct:Denominator></mpmad:EditRate>"
           "<mpmad:PictureEssenceEncoding>VC-3 1270</mpmad:PictureEssenceEncoding>"
           "<mpmad:ColorModel>RGB</mpmad:ColorModel><mpmad:StoredWidth>2048</mpmad:StoredWidth>"
           "<mpmad:StoredHeight>1080</mpmad:StoredHeight>" +
           levels + "</mpmad:PictureTrack></mpmad:MediaAssetDescription>";
}

// Stating no levels counts as full range, just as 0 to 1023 does; 64 to 940 is the pair that gives
// video range.
TEST(JobDefinitionTest, ThePicturesRangeFollowsItsStatedLevels)
{
    struct Case
    {
        char const* levels;
        bool videoRange;
    };
    for (Case const& c :
         {Case{"", false},
          Case{"<mpmad:BlackRefLevel>0</mpmad:BlackRefLevel><mpmad:WhiteRefLevel>1023</mpmad:WhiteRefLevel>",
               false},
          Case{"<mpmad:BlackRefLevel>64</mpmad:BlackRefLevel><mpmad:WhiteRefLevel>940</mpmad:WhiteRefLevel>",
               true}}) {
        SCOPED_TRACE(c.levels);
        std::string const text = describedPicture(c.levels);
        MediaProcessor::MediaAssetDescription const description =
            MediaProcessor::parseMediaAssetDescription(text.data(), text.size());
        // Fatal on purpose: front() on an empty list would be undefined behaviour.
        ASSERT_EQ(description.tracks.size(), 1u);
        EXPECT_TRUE(description.tracks.front().rgb);
        EXPECT_EQ(description.tracks.front().videoRange, c.videoRange);
    }
    // Each row states a single level and omits its partner: two numbers outside the pairs accepted
    // above, and a word that is no number.
    for (char const* levels :
         {"<mpmad:BlackRefLevel>16</mpmad:BlackRefLevel>", "<mpmad:WhiteRefLevel>235</mpmad:WhiteRefLevel>",
          "<mpmad:BlackRefLevel>dark</mpmad:BlackRefLevel>"}) {
        SCOPED_TRACE(levels);
        std::string const text = describedPicture(levels);
        try {
            MediaProcessor::parseMediaAssetDescription(text.data(), text.size());
            // Reached only when the parser returned without throwing. The failure is not fatal, so
            // the remaining rows still run.
            ADD_FAILURE() << "taken";
        } catch (MediaProcessor::Exception const& e) {
            EXPECT_NE(std::string(e.what()).find("reference level"), std::string::npos) << e.what();
        }
    }
}

} // namespace
