/*
 * Checks how TlqReader::readTlqFile turns a look sidecar into decoder settings and an in and out
 * frame. The tests build plist text with tlqDocument, let the fixture write it to a file and read
 * that file into settings and frame numbers they own. They pin three rules: values arrive mapped
 * to the decoder's own numbering, a switched-off curve keeps the caller's points, and a failed
 * read leaves the caller's grade and frames as they were.
 */
#include "support/TempDir.h"

#include "clip/kinds/TlqReader.h"
#include "decode/sdk/k7qsdk_abi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

namespace {

// A legacy look sidecar with the given metadata entries, curve flag element and preferences.
std::string tlqDocument(std::string const& metadata, std::string const& curveFlag,
                        std::string const& preferences)
{
    // In frame 12, out frame 40 and ISO 1280 are fixed here, and the first test expects them back.
    // metadata must hold whole key and value pairs, since curveActive follows it in the same dict.
    return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>currentSidecar</key><dict>"
           "<key>inFrameNumber</key><integer>12</integer><key>outFrameNumber</key><integer>40</integer>"
           "<key>ISO</key><integer>1280</integer><key>metadata</key><dict>" +
           metadata + "<key>curveActive</key>" + curveFlag + "</dict><key>preferences</key><dict>" +
           preferences + "</dict></dict></dict></plist>\n";
}

class TlqReaderTest : public ::testing::Test
{
protected:
    std::string write(std::string const& text)
    {
        // Each call overwrites the same look.tlq, so a test must finish reading one document
        // before it writes the next. The temporary stream closes at the end of its statement,
        // before the path is returned.
        const std::string path = m_dir.file("look.tlq");
        std::ofstream(path) << text;
        return path;
    }
    pellix::test::TempDir m_dir;
};

TEST_F(TlqReaderTest, ReadsGradeCurveAndPreferences)
{
    const std::string curve = "<key>blackX</key><real>0</real><key>blackY</key><real>0.05</real>"
                              "<key>toeX</key><real>0.25</real><key>toeY</key><real>0.25</real>"
                              "<key>midX</key><real>0.5</real><key>midY</key><real>0.5</real>"
                              "<key>kneeX</key><real>0.75</real><key>kneeY</key><real>0.75</real>"
                              "<key>whiteX</key><real>1</real><key>whiteY</key><real>1</real>"
                              "<key>inputBlackX</key><real>0.1</real><key>inputWhiteX</key><real>0.9</real>";
    const std::string path =
        write(tlqDocument("<key>kelvin</key><real>4300</real><key>tint</key><real>3.5</real>"
                          "<key>saturation</key><real>1.2</real>" +
                              curve,
                          "<true/>", "<key>colourSpace</key><integer>16</integer>"));
    K7QSDK::ImageProcessingSettings settings;
    unsigned long in = 0, out = 0;
    ASSERT_TRUE(TlqReader::readTlqFile(path.c_str(), &settings, in, out));
    EXPECT_EQ(in, 12u);
    EXPECT_EQ(out, 40u);
    EXPECT_EQ(settings.ISO, 1280u);
    EXPECT_FLOAT_EQ(settings.Kelvin, 4300.0f);
    EXPECT_FLOAT_EQ(settings.Tint, 3.5f);
    // UserCurve holds x and y in turn. inputBlackX 0.1 and inputWhiteX 0.9 take the place of
    // blackX 0 and whiteX 1 at indices 0 and 8, while blackY 0.05 stays at index 1.
    EXPECT_FLOAT_EQ(settings.UserCurve[0], 0.1f);
    EXPECT_FLOAT_EQ(settings.UserCurve[1], 0.05f);
    EXPECT_FLOAT_EQ(settings.UserCurve[4], 0.5f);
    EXPECT_FLOAT_EQ(settings.UserCurve[8], 0.9f);
    // Preference numbers are translated: 16 becomes 4 here, and in the next test 5 also becomes 4
    // and gamma type 26 becomes 9.
    EXPECT_EQ(int(settings.ColorSpace), 4);
    EXPECT_EQ(int(settings.GammaCurve), 0); // missing gamma type
}

TEST_F(TlqReaderTest, AnInactiveCurveKeepsTheCallersCurve)
{
    const std::string path = write(tlqDocument("<key>blackX</key><real>0.3</real>", "<false/>",
                                               "<key>colourSpace</key><integer>5</integer>"
                                               "<key>gammaType</key><integer>26</integer>"));
    K7QSDK::ImageProcessingSettings settings;
    const float before = settings.UserCurve[0];
    unsigned long in = 0, out = 0;
    ASSERT_TRUE(TlqReader::readTlqFile(path.c_str(), &settings, in, out));
    EXPECT_EQ(settings.UserCurve[0], before);
    EXPECT_EQ(int(settings.ColorSpace), 4);
    EXPECT_EQ(int(settings.GammaCurve), 9);
}

TEST_F(TlqReaderTest, BadValuesAndBrokenFilesLeaveTheGradeAlone)
{
    // Values that are not numbers or lie far outside the decoder's range never reach it as read.
    K7QSDK::ImageProcessingSettings settings;
    settings.Saturation = 1.5f;
    unsigned long in = 3, out = 9;
    const std::string wild = write(tlqDocument("<key>saturation</key><real>nan</real>"
                                               "<key>kelvin</key><real>1e30</real>",
                                               "<false/>", ""));
    ASSERT_TRUE(TlqReader::readTlqFile(wild.c_str(), &settings, in, out));
    // NaN is dropped, so the 1.5 set above stays, while 1e30 only has to end up finite and at most
    // KelvinMax.
    EXPECT_FLOAT_EQ(settings.Saturation, 1.5f);
    EXPECT_TRUE(std::isfinite(settings.Kelvin));
    EXPECT_LE(settings.Kelvin, K7QSDK::ImageProcessingLimits::KelvinMax);

    // A file without its preferences section fails after the grade was read: nothing is kept.
    const K7QSDK::ImageProcessingSettings kept = settings;
    std::string broken = tlqDocument("<key>kelvin</key><real>3000</real>", "<false/>", "");
    // 22 is the length of the removed key element. Its dict stays behind without a key, so the
    // 3000 kelvin grade is still readable ahead of the damage.
    broken.replace(broken.find("<key>preferences</key>"), 22, "");
    in = 3;
    // The successful read above set the frames to 12 and 40, so both are set again to show that a
    // failed read leaves them.
    out = 9;
    EXPECT_FALSE(TlqReader::readTlqFile(write(broken).c_str(), &settings, in, out));
    EXPECT_EQ(settings.Kelvin, kept.Kelvin);
    EXPECT_EQ(in, 3u);
    EXPECT_EQ(out, 9u);
    EXPECT_FALSE(TlqReader::readTlqFile(write("<plist><dict>").c_str(), &settings, in, out));
    EXPECT_FALSE(TlqReader::readTlqFile(m_dir.file("missing.tlq").c_str(), &settings, in, out));
}

} // namespace
