/*
 * Checks the text that single tokens give for clips whose contents are known. Clips come from
 * small files written to a temporary folder, from makeTokenClip or makePair, or from a black clip
 * or a still sequence; a test stores metadata, look, framing or audio on them and then expands a
 * pattern. Both expansions are used, through value and value2: they agree on many tokens, but some
 * have a value in only one of them, and the tests pin those differences down too.
 */
#include "export/formats/tokens/MetadataStringBuilder.h"

#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "timeline/TimeLine_Core.h"

#include "audio/ClipExternalAudio.h"
#include "audio/WavFileBuilder.h"
#include "clip/ClipZarnInfo.h"
#include "clip/kinds/AudioClip.h"
#include "clip/kinds/BlackClip.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/StillSequenceClip.h"
#include "decode/ClipFramingSettings.h"
#include "decode/sdk/Sdk.h"
#include "effects/HdrBlendSettings.h"
#include "export/formats/tokens/TokenTestClip.h"
#include "frames/FrameRequest.h"
#include "look/ClipLookSettings.h"
#include "support/StillSequenceFixture.h"
#include "support/RawSdk.h"

#include <boost/make_shared.hpp>

#include <QDate>
#include <QDir>

#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <cstdlib>

using pellix::test::makePair;
using pellix::test::makeTokenClip;

namespace {

using pellix::test::rawSdkReady;

// The timeline frame is left empty, so a token that reads the timeline gets its value for no
// timeline; a test that needs one calls expandString itself.
QString value(boost::shared_ptr<TOVA::Clip> const& clip, char const* token, unsigned long frame = 0)
{
    return MetadataStringBuilder::expandString(QString::fromLatin1(token), TIMELINE::frame_t(), clip, frame,
                                               0, 0);
}

// This expansion takes no timeline frame. The two batch numbers matter only to the export batch
// tokens and can be left at zero for others.
std::string value2(boost::shared_ptr<TOVA::Clip> const& clip, char const* token, unsigned long frame = 0,
                   unsigned long batchStart = 0, unsigned long batchCount = 0)
{
    return MetadataStringBuilder::expandString2(token, clip, frame, batchStart, batchCount);
}

// Fixture for tests that open real clip files. The assertion in SetUp is fatal, so when the SDK is
// not ready the body of the test does not run and no clip is opened without it.
class RawClipTokens : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(rawSdkReady()); }

    // Writes a clip file into its own subfolder and opens it. Give each clip of a test a different
    // folder name to keep their files apart. A failed load is reported with the clip's error text
    // but does not stop the test, since a fatal assertion cannot be used in a function that
    // returns a value; the clip is returned either way.
    boost::shared_ptr<TOVA::K7QClip> open(k7q::ClipSpec const& spec, std::string const& folder,
                                          std::uint64_t frames = 8)
    {
        std::string const where = m_dir.file(folder);
        QDir().mkpath(QString::fromStdString(where));
        QString const path = QString::fromStdString(pellix::test::makeK7QClip(where, spec, frames));
        boost::shared_ptr<TOVA::K7QClip> clip(new TOVA::K7QClip(path, true, 0, __FILE__, __LINE__));
        EXPECT_TRUE(clip->is_loaded()) << clip->error_text().toStdString();
        return clip;
    }

    void expectTimeCodesAtTheirFrames(boost::shared_ptr<TOVA::K7QClip> const& clip);

    // A member rather than a local of open, so the files are still there while the test reads from
    // the returned clip.
    pellix::test::TempDir m_dir;
};

} // namespace

TEST_F(RawClipTokens, ClipTimeAndImage)
{
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.fpsNumerator = 24000;
    spec.fpsDenominator = 1001;
    ASSERT_TRUE(spec.setItem("local_time", "143005"));
    auto const clip = open(spec, "A");

    // 24000 / 1001 is 23.976024. The plain token shows six significant digits without trailing
    // zeros, the nice one two decimals.
    EXPECT_EQ(value(clip, "|FPS|"), "23.976");
    EXPECT_EQ(value(clip, "|FPS nice|"), "23.98");
    EXPECT_EQ(value2(clip, "|frame resolution|"), "64x32");
    EXPECT_EQ(value2(clip, "|timestamp|"), "14:30:05");
    EXPECT_EQ(value2(clip, "|total frames|"), "8");
    EXPECT_EQ(value2(clip, "|clip name|"), clip->name().toStdString());
    // The combined token must stay the plain joining of its two parts, with no separator.
    EXPECT_EQ(value2(clip, "|cam reel ID|"), value2(clip, "|camera|") + value2(clip, "|reel ID|"));
    // Batch frames count from one: frame 12 in a batch that starts at 10 is 12 - 10 + 1 = 3, and
    // the count of 5 is passed through. The plain frame number is not shifted.
    EXPECT_EQ(value2(clip, "|frame #|_|export batch frame #|/|export batch frame count|", 12, 10, 5),
              "12_3/5");

    // An eye code of a clip that is no pair is unknown, unlike every other eye token.
    EXPECT_EQ(value2(clip, "|right TOD timecode|", 0), "??:??:??");
    EXPECT_EQ(value2(clip, "|right total frames|"), "8");

    // Values only one of the twins has.
    EXPECT_EQ(value(clip, "|timeline timecode|"), "00:00:00:00");
    // A timeline's own count starts at its record start (an imported list's 01:00:00:00), at its 23.976.
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(clip, false);
    // 3600 * 24 is one hour in frames at 24 to the second. Frame 30 adds one second and 6 frames,
    // which gives 01:00:01:06.
    timeline->setRecordStart(long(3600 * 24));
    EXPECT_EQ(MetadataStringBuilder::expandString(QStringLiteral("|timeline timecode|"),
                                                  TIMELINE::frame_t(timeline, 30), clip, 0, 0, 0),
              "01:00:01:06");
    // From here on the two expansions are compared on tokens that they do not treat alike. The
    // empty texts are part of what is checked, so filling one in changes the output of existing
    // patterns.
    EXPECT_EQ(value(clip, "|timeline FPS|"), "23.98");
    EXPECT_EQ(value2(clip, "|timeline FPS|"), "");
    // This expansion takes the frame argument for the timeline frame. The other reads the timeline
    // frame it was given, which is empty here, and so gives 0 despite the 9.
    EXPECT_EQ(value2(clip, "|timeline frame #|", 9), "9");
    EXPECT_EQ(value(clip, "|timeline frame #|", 9), "0");
    EXPECT_EQ(value2(clip, "|sensor olpf interchangeable|"), "No");
    EXPECT_EQ(value(clip, "|sensor olpf interchangeable|"), "");
    EXPECT_FALSE(value(clip, "|B.E.B.|").isEmpty());
    EXPECT_EQ(value2(clip, "|B.E.B.|"), "");
    EXPECT_FALSE(value2(clip, "|color temp|").empty());
}

TEST_F(RawClipTokens, TimeCodesAtTheirFrames)
{
    // One table of expected codes serves both rates. The codes number the frames with 24 to a
    // second and drop none, so 24 and 23.976 frames per second give the same text for the same
    // frame.
    for (std::uint32_t const denominator : {1u, 1001u}) {
        SCOPED_TRACE(denominator);
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.fpsNumerator = denominator == 1 ? 24 : 24000;
        spec.fpsDenominator = denominator;
        auto const clip = open(spec, denominator == 1 ? "T24" : "T23976", 8);
        expectTimeCodesAtTheirFrames(clip);
    }
}

void RawClipTokens::expectTimeCodesAtTheirFrames(boost::shared_ptr<TOVA::K7QClip> const& clip)
{
    // The trim lies inside the 8 frames at both ends, so the clip in and clip out codes cannot be
    // confused with those of the start and the end.
    clip->setIn(2);
    clip->setOut(5);
    struct Case
    {
        char const* pattern;
        unsigned long frame;
        char const* expected;
    };
    // The start, end, in and out codes ignore the frame argument: with frame 6 the start is still
    // 10:00:00:00. Ends are exclusive: out point 5 gives :06, and the end of 8 frames gives :08,
    // one past the last frame, 7.
    Case const cases[] = {
        {"|TOD timecode|", 3, "10:00:00:03"},
        {"|edge timecode|", 3, "01:00:00:03"},
        {"|source clip TOD timecode|", 4, "10:00:00:04"},
        {"|TOD timecode start|", 6, "10:00:00:00"},
        {"|edgecode start|", 6, "01:00:00:00"},
        {"|clip in TOD timecode|", 0, "10:00:00:02"},
        {"|clip in edgecode|", 0, "01:00:00:02"},
        {"|TOD timecode end|", 0, "10:00:00:08"},
        {"|clip out TOD timecode|", 0, "10:00:00:06"},
        {"|clip out edgecode|", 0, "01:00:00:06"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(value2(clip, c.pattern, c.frame), c.expected);
        EXPECT_EQ(value(clip, c.pattern, c.frame).toStdString(), c.expected);
    }
}

TEST_F(RawClipTokens, MatchedBroadcastWave)
{
    using pellix::test::WavFileBuilder;
    QByteArray const samples = WavFileBuilder::samples(48000, 2, 2);
    std::string const withNotes = m_dir.file("take7.wav");
    // The time in the bext chunk is counted in samples since midnight, so 48000 * 3600 is one
    // hour. The iXML note has blanks at both ends and a line break inside, to show that its text
    // is not trimmed.
    WavFileBuilder()
        .fmt(1, 2, 48000, 16)
        .bext("", "2026-12-19", 48000ull * 3600)
        .chunk("iXML", "<BWFXML><SCENE>12A</SCENE><TAKE>7</TAKE><TAPE>T03</TAPE>"
                       "<NOTE> line one\n two </NOTE></BWFXML>")
        .data(samples)
        .write(withNotes);
    std::string const plain = m_dir.file("plain.wav");
    WavFileBuilder().fmt(1, 2, 48000, 16).bext("", "2026-12-18", 0).data(samples).write(plain);

    auto const clip = open(pellix::test::tinySpec(), "M");
    char const* const audioTokens[] = {"|Ext Audio scene|", "|Ext Audio take|", "|Ext Audio tape|",
                                       "|Ext Audio note|", "|matchedAudio|", "|audioSlate|", "|videoSlate|"};
    // Runs before any file is attached: a clip with no matched audio gives empty texts, and only
    // the time code has a form for unknown.
    for (char const* token : audioTokens) {
        EXPECT_EQ(value2(clip, token), "") << token;
        EXPECT_EQ(value(clip, token), "") << token;
    }
    EXPECT_EQ(value2(clip, "|Ext Audio TC|"), "??:??:??");

    // The clip's base audio is changed in place, so later expansions of the same clip see the
    // file. The cast must succeed before the pointer is used, hence the fatal assertion.
    auto const audio = boost::dynamic_pointer_cast<ClipExternalAudio>(clip->getBaseAudio());
    ASSERT_TRUE(audio);
    audio->setExternalAudioFile(QString::fromStdString(withNotes), QStringLiteral("id"), 2400, 0, 0);
    ASSERT_TRUE(audio->audioDataExists());
    struct Case
    {
        char const* pattern;
        char const* expected;
    };
    // The last row shows that the clip's own scene stays empty and is not filled from the audio
    // file's. The path is held as a pointer into withNotes, which must outlive this table.
    Case const matched[] = {
        {"|Ext Audio scene|", "12A"},    {"|Ext Audio take|", "7"}, {"|Ext Audio tape|", "T03"},
        {"|Ext Audio note|", " line one\n two "}, {"|matchedAudio|", withNotes.c_str()},
        {"|audioSlate|", "2400"},        {"|videoSlate|", "0"},
        {"|scene|_|Ext Audio scene|", "_12A"},
    };
    for (Case const& c : matched) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(value2(clip, c.pattern), c.expected);
        EXPECT_EQ(value(clip, c.pattern).toStdString(), c.expected);
    }
    // The slate sits 1.2 frames into a file that starts at one hour.
    EXPECT_EQ(value2(clip, "|Ext Audio TC|", 3), "01:00:00:04");
    EXPECT_EQ(value(clip, "|Ext Audio TC|", 0).toStdString(), "01:00:00:01");

    // A file without an iXML chunk still gives its name, but no iXML texts.
    audio->setExternalAudioFile(QString::fromStdString(plain), QStringLiteral("id"), 0, 0, 0);
    // The second file replaces the first one completely: no scene or note of take7.wav may remain.
    EXPECT_EQ(value2(clip, "|matchedAudio|"), plain);
    EXPECT_EQ(value2(clip, "|Ext Audio scene|"), "");
    EXPECT_EQ(value2(clip, "|Ext Audio note|"), "");

    // An audio clip's own audio: its own file and a zero slate.
    boost::shared_ptr<TOVA::AudioClip> const own(new TOVA::AudioClip(QString::fromStdString(withNotes)));
    EXPECT_EQ(value2(own, "|matchedAudio|"), withNotes);
    EXPECT_EQ(value2(own, "|audioSlate|"), "0");
}

TEST_F(RawClipTokens, SixtyFramesAndUnusualTimestamps)
{
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.fpsNumerator = 60000;
    spec.fpsDenominator = 1001;
    // A time needs six digits. These five cannot be split into hours, minutes and seconds, so the
    // result is the unknown form instead of a guess.
    ASSERT_TRUE(spec.setItem("local_time", "14300"));
    auto const clip = open(spec, "B");
    // 60000 / 1001 is 59.94006, which is 59.9401 in six significant digits and 59.94 in two
    // decimals.
    EXPECT_EQ(value(clip, "|FPS|"), "59.9401");
    EXPECT_EQ(value2(clip, "|FPS nice|"), "59.94");
    EXPECT_EQ(value2(clip, "|timestamp|"), "??:??:??");
}

TEST(MetadataTokenValues, EyeTimeCodesAndUserKeys)
{
    auto const pair = makePair("L001", "R001", 3);
    EXPECT_EQ(value2(pair, "|right TOD timecode|"), value2(pair->getRightClip(), "|TOD timecode|"));
    // Only the left clip gets the scene. The right token must stay empty and must not fall back on
    // the other eye.
    pair->getLeftClip()->getZarnInfo()->setValue("scene", "12A", "string");
    EXPECT_EQ(value2(pair, "|left scene|"), "12A");
    EXPECT_EQ(value2(pair, "|right scene|"), "");
    // For a pair this token names the active clip and not the pair, which has a name of its own.
    EXPECT_EQ(value2(pair, "|source clip name|"), pair->getActiveClip()->name().toStdString());
    auto const still = makeTokenClip("S", 13);
    EXPECT_EQ(value2(still, "|timestamp|"), "??:??:??");
    // The key is stored with underscores, and the token with spaces finds it.
    still->getZarnInfo()->setValue("director_of_photography", "K. M.", "string");
    EXPECT_EQ(value(still, "|director of photography|"), "K. M.");
}

TEST(MetadataTokenValues, CameraSettingsOfABlackClip)
{
    // Nothing is set on this clip, so the table shows what each token gives by default. Modes have
    // a word for not being set, while a missing value is mostly an empty text. The shutter differs
    // between its two tokens: the nice one gives 0 and the plain one nothing.
    boost::shared_ptr<TOVA::Clip> const clip(new TOVA::BlackClip());
    struct Case
    {
        char const* pattern;
        char const* expected;
    };
    Case const cases[] = {
        {"|shutter nice (deg.)|", "0"},
        {"|shutter (deg.)|", ""},
        {"|gen lock setting|", "Not Genlocked"},
        {"|jam sync setting|", "Internal Clock"},
        {"|linked camera setup|", "Not Linked"},
        {"|stereo setup|", "Not Stereo"},
        {"|hdr mode|", "No HDR"},
        {"|hdr stops over|", ""},
        {"|hdr blend mode|", "A Frame"},
        {"|hdr blend bias|", "0.0"},
        {"|scene|", ""},
        {"|audio channels|", "0"},
        {"|horizontal convergence|", ""},
        {"|Ext Audio scene|", ""},
        {"|aspect ratio|", ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(value2(clip, c.pattern), c.expected);
    }
    for (char const* point : {"|black X|", "|toe Y|", "|white Y|"}) {
        bool number = false;
        // The default curve points are not fixed here, only that they read as numbers. This
        // conversion expects a decimal point whatever the locale is, and it fails on an empty
        // text.
        QString::fromStdString(value2(clip, point)).toDouble(&number);
        EXPECT_TRUE(number) << point;
    }
}

TEST(MetadataTokenValues, CameraSettingsAsStored)
{
    // One clip serves the whole table. Rows that use the same key overwrite each other, so a row
    // must be stored and read before the next one.
    auto const clip = makeTokenClip("S");
    struct Case
    {
        ClipMetadata::Key key;
        QVariant stored;
        char const* pattern;
        char const* expected;
    };
    // The nice shutter rounds to the nearest degree: 172.8 gives 173 and 179.4 gives 179. The
    // short ostrel text loses each upper-case "OSTREL " wherever it stands but keeps the
    // lower-case one and the blank at the end. A stereo number with no word of its own, 3, reads
    // as not stereo.
    Case const cases[] = {
        {ClipMetadata::ShutterDegrees, 172.8f, "|shutter nice (deg.)|", "173"},
        {ClipMetadata::ShutterDegrees, 179.4f, "|shutter nice (deg.)|", "179"},
        {ClipMetadata::ShutterDegrees, QString("179.4"), "|shutter (deg.)|", "179.4"},
        {ClipMetadata::Ostrel, QString("OSTREL 422 OSTREL HQ ostrel "), "|ostrel short|", "422 HQ ostrel "},
        {ClipMetadata::HdrStopsOver, 3, "|hdr stops over|", "+3 f-stops"},
        {ClipMetadata::StereoSetup, 1, "|stereo setup|", "Left Eye"},
        {ClipMetadata::StereoSetup, 2, "|stereo setup|", "Right Eye"},
        {ClipMetadata::StereoSetup, 3, "|stereo setup|", "Not Stereo"},
        {ClipMetadata::HdrMode, 2, "|hdr mode|", "Duospan"},
        {ClipMetadata::GenlockSetting, 1, "|gen lock setting|", "Genlocked To External"},
        {ClipMetadata::FrameGuideName, QString("2.39"), "|frame guide name|", "2.39"},
        {ClipMetadata::FramerateDenominator, 1001, "|frame rate denominator|", "1001"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.pattern);
        clip->setItem(c.key, c.stored);
        EXPECT_EQ(value2(clip, c.pattern), c.expected);
        EXPECT_EQ(value(clip, c.pattern).toStdString(), c.expected);
    }
}

TEST(MetadataTokenValues, BlendFramingAndConvergence)
{
    auto const clip = makeTokenClip("H");
    auto const blend = clip->getHdrBlendSettings();
    // A setting outside the known ones gives a question mark and not the name of a neighbour.
    blend->setHdrSetting(HdrBlendSettings::HdrSetting(4));
    EXPECT_EQ(value2(clip, "|hdr blend mode|"), "?");
    blend->setHdrSetting(HdrBlendSettings::XFrame);
    blend->setBias(0.25f);
    // The stored bias of 0.25 is hidden in this mode. Once the setting is Duospan, the same value
    // is shown with three decimals, as 0.250.
    EXPECT_EQ(value2(clip, "|hdr blend bias|"), "0.0");
    blend->setHdrSetting(HdrBlendSettings::Duospan);
    EXPECT_EQ(value2(clip, "|hdr blend mode|"), "Simple Blend");
    {
        // Number texts do not follow the user's locale.
        QLocale const saved;
        // German writes a decimal comma, so 0,250 would show up if either Qt's default locale or
        // the C library's were used. setlocale changes nothing on a system that lacks this locale;
        // the Qt part of the check still counts there.
        QLocale::setDefault(QLocale(QLocale::German));
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        EXPECT_EQ(value2(clip, "|hdr blend bias|"), "0.250");
        // Both locales belong to the whole process and must be put back, or the tests that run
        // later would format their numbers in German.
        std::setlocale(LC_NUMERIC, "C");
        QLocale::setDefault(saved);
    }

    auto const framing = clip->getFramingSettings();
    framing->setCropOriginX(-8);
    framing->setCropOriginY(0);
    framing->setCropWidth(4096);
    framing->setCropHeight(2160);
    // Origin first and size second, with the minus sign kept; an origin of 0 is written out and
    // not left blank.
    EXPECT_EQ(value2(clip, "|framing|"), "O:-8,0 D:4096,2160");

    auto const pair = makePair("L", "R");
    pair->setHorizontalConvergence(-12);
    EXPECT_EQ(value2(pair, "|horizontal convergence|"), "-12");
    // Only the right eye's curve is changed. The left token must still give what the left clip
    // gives by itself, so the two looks stay apart.
    pair->getRightClip()->getLookSettings()->LumaCurve().set(0, 0.25f);
    EXPECT_EQ(value2(pair, "|right black X|"), "0.25");
    EXPECT_EQ(value2(pair, "|left black X|"), value2(pair->getLeftClip(), "|black X|"));
    // 110 - 100 + 1 = 11, and the first frame of the batch is number 1, not 0.
    EXPECT_EQ(value2(clip, "|export batch frame #|", 110, 100), "11");
    EXPECT_EQ(value2(clip, "|export batch frame #|", 100, 100), "1");
}

TEST(MetadataTokenValues, GradingWordsAndCurves)
{
    auto const clip = makeTokenClip("G");
    auto const look = clip->getLookSettings();
    struct Word
    {
        int value;
        char const* detail;
        char const* olpf;
        char const* denoise;
    };
    // One number is tried on three settings. Detail has words for 0 to 2 and reads as High beyond
    // them, even for -1. Compensation has words for 1 to 3 and denoise for 1 to 6; outside these
    // they read as Off. The lower-case "medium" of denoise is the exact text expected.
    Word const words[] = {
        {0, "Low", "Off", "Off"},      {1, "Medium", "Low", "Minimum"}, {2, "High", "Medium", "Milder"},
        {3, "High", "High", "Mild"},   {4, "High", "Off", "medium"},    {5, "High", "Off", "Strong"},
        {6, "High", "Off", "Maximum"}, {7, "High", "Off", "Off"},       {-1, "High", "Off", "Off"}};
    for (Word const& w : words) {
        SCOPED_TRACE(w.value);
        look->Detail().set(ClipLookTypes::DetailType(w.value));
        look->OLPFCompensation().set(ClipLookTypes::OLPFCompensationType(w.value));
        look->Denoise().set(ClipLookTypes::DenoiseType(w.value));
        // A look that keeps a value within range is only asked about the values it holds.
        if (look->Detail().getAsLong() == w.value) {
            EXPECT_EQ(value2(clip, "|detail|"), w.detail);
        }
        if (look->OLPFCompensation().getAsLong() == w.value) {
            EXPECT_EQ(value2(clip, "|olpf compensation|"), w.olpf);
        }
        if (look->Denoise().getAsLong() == w.value) {
            EXPECT_EQ(value2(clip, "|denoise|"), w.denoise);
        }
        // Makes sure that the look really holds denoise values 0 to 6; otherwise the condition
        // above could skip these words and the test would pass without checking them.
        if (w.value >= 0 && w.value <= 6) {
            EXPECT_EQ(look->Denoise().getAsLong(), w.value);
        }
    }

    // Each curve is ten numbers joined by commas, with five decimals and no blanks, so that a
    // reader can split at the commas alone. The names are given exactly as the table spells them.
    for (char const* curve : {"|luma curve|", "|redC crve|", "|green curve|", "|blue curve|"}) {
        QStringList const numbers = QString::fromStdString(value2(clip, curve)).split(',');
        ASSERT_EQ(numbers.size(), 10) << curve;
        for (QString const& n : numbers) {
            // Counts the characters behind the point: "0.25000" has 7, the point is at index 1,
            // and 7 - 1 - 1 = 5.
            EXPECT_EQ(n.size() - n.indexOf('.') - 1, 5) << n.toStdString();
            EXPECT_FALSE(n.contains(' '));
        }
    }
    look->LiftRed().set(1.0f / 3.0f);
    look->LGGainRed().set(1.0f);
    look->OffsetGreen().set(0.125f);
    // Red gets a value different from green's, so a token that read the wrong channel would give
    // 0.5 instead of 0.125.
    look->OffsetRed().set(0.5f);
    EXPECT_EQ(value2(clip, "|lgLift Red|"), "0.333333");
    EXPECT_EQ(value2(clip, "|lgGain Red|"), "1");
    EXPECT_EQ(value(clip, "|cdl offset green|"), "0.125");
    EXPECT_EQ(value2(clip, "|cdl offset green|"), "0.125");
    // These names are in the table but have no value in either expansion, so a pattern may contain
    // them and simply gets nothing in their place.
    for (char const* empty : {"|rating|", "|creative lut enabled|", "|user defined|"}) {
        EXPECT_EQ(value2(clip, empty), "") << empty;
        EXPECT_EQ(value(clip, empty), "") << empty;
    }
}

TEST(MetadataTokenValues, ClipTrimsPairsAndRelease)
{
    auto const clip = makeTokenClip("T");
    // The letter C is fixed text between the reel and the clip number. With nothing stored it
    // stands alone; with A, 001 and 007 the parts join to A001C007.
    EXPECT_EQ(value2(clip, "|labroll|"), "C");
    clip->setItem(ClipMetadata::CameraId, "A");
    clip->setItem(ClipMetadata::ReelId, "001");
    clip->setItem(ClipMetadata::ClipId, "007");
    EXPECT_EQ(value2(clip, "|labroll|"), "A001C007");
    // A clip that is no pair has no offset, which is an empty text, but its count of unshared
    // frames is 0.
    EXPECT_EQ(value2(clip, "|clip3dOffset|"), "");
    EXPECT_EQ(value2(clip, "|clip3dXOR|"), "0");

    auto left = makeTokenClip("L");
    auto right = makeTokenClip("R");
    left->setFrames(100);
    right->setFrames(90);
    boost::shared_ptr<TOVA::Clip3d> const pair(new TOVA::Clip3d(left, right, 0));
    ASSERT_EQ(pair->frame_count(), 90);
    // With no offset the pair is as long as its shorter eye, 90 frames, and the 10 frames that
    // only the left eye has are the second value. An eye token asks the eye's own clip, which is
    // no pair, so it gives 0 and an empty text as above.
    EXPECT_EQ(value2(pair, "|clip3dOffset|"), "0");
    EXPECT_EQ(value2(pair, "|clip3dXOR|"), "10");
    EXPECT_EQ(value2(pair, "|right clip3dXOR|"), "0");
    EXPECT_EQ(value2(pair, "|left clip3dOffset|"), "");
    boost::shared_ptr<TOVA::Clip3d> const shifted(new TOVA::Clip3d(left, right, -7));
    EXPECT_EQ(value2(shifted, "|clip3dOffset|"), "-7");

    clip->setItem(ClipMetadata::GmtTime, "093000");
    EXPECT_EQ(value2(clip, "|GMT time|"), "09:30:00");
    // Seven digits are refused just like too few; the text is not cut to the first six.
    clip->setItem(ClipMetadata::GmtTime, "0930001");
    EXPECT_EQ(value(clip, "|GMT time|"), "??:??:??");
    // The date and, further down, the release year are each known to just one of the two
    // expansions, and not to the same one.
    EXPECT_EQ(value(clip, "|current date|"), QDate::currentDate().toString("yyyyMMdd"));
    EXPECT_EQ(value2(clip, "|current date|"), "");

    clip->getZarnInfo()->setValue("vq_year_of_release", "2026", "string");
    EXPECT_EQ(value2(clip, "|vq release year|"), "2026");
    EXPECT_EQ(value(clip, "|vq release year|"), "");
}

TEST_F(RawClipTokens, FileNameIsTheFullPath)
{
    auto const clip = open(pellix::test::tinySpec(), "F");
    EXPECT_EQ(value2(clip, "|filename|"), clip->path().toStdString());
    EXPECT_EQ(value2(clip, "|formatted reel id (8 char)|").substr(0, 4), "A001");
    EXPECT_EQ(value2(clip, "|matchedAudio|"), "");
    // Without a matched file the slate is empty, unlike that of an audio clip, which gives 0 for
    // its own audio.
    EXPECT_EQ(value2(clip, "|audioSlate|"), "");
    clip->setIn(2);
    clip->setOut(5);
    // The out point is given as it was set, 5. The clip out time codes differ from it in that they
    // show the frame after it.
    EXPECT_EQ(value2(clip, "|clipIn|_|clipOut|_|posterFrame|"),
              "2_5_" + std::to_string(clip->getPosterFrame()));
}

TEST_F(RawClipTokens, EyeTimeCodesFollowTheEyeOffset)
{
    k7q::ClipSpec right = pellix::test::tinySpec();
    // A different camera letter keeps the right clip's name apart from the left one's, so the name
    // check below can tell the eyes apart.
    right.cameraLetter = 'B';
    auto const leftEye = open(pellix::test::tinySpec(), "L");
    auto const rightEye = open(right, "R");
    // A positive offset moves the left eye ahead: pair frame n is left frame n + 2 and right frame
    // n.
    boost::shared_ptr<TOVA::Clip3d> const pair(new TOVA::Clip3d(leftEye, rightEye, 2));
    // Pair frame 1 is left-eye frame 3 and right-eye frame 1.
    EXPECT_EQ(value2(pair, "|left TOD timecode|", 1), "10:00:00:03");
    EXPECT_EQ(value2(pair, "|right TOD timecode|", 1), "10:00:00:01");
    EXPECT_EQ(value(pair, "|left edge timecode|", 1).toStdString(), "01:00:00:03");
    EXPECT_EQ(value2(pair, "|right clip name|"), rightEye->name().toStdString());
    EXPECT_EQ(value2(pair, "|clip3dOffset|"), "2");
}

TEST(MetadataTokenValues, StillSequenceSizeAndPath)
{
    pellix::test::TempDir dir;
    // The number is padded to four digits, so frame 1 becomes shot_0001.tif, the name opened
    // below. The sequence is opened through that first file.
    for (int frame : {1, 2, 3})
        pellix::test::writeStill(
            dir.file(QStringLiteral("shot_%1.tif").arg(frame, 4, 10, QChar('0')).toStdString()), 24, 12,
            frame);
    auto const clip =
        boost::make_shared<TOVA::StillSequenceClip>(QString::fromStdString(dir.file("shot_0001.tif")));
    // The x between the two tokens is plain text of the pattern; the numbers are those the stills
    // were written with.
    EXPECT_EQ(value2(clip, "|image width|x|image height|"), "24x12");
    EXPECT_EQ(value2(clip, "|frame resolution nice|"), "") << "sequences have no named resolution";
    EXPECT_FALSE(value2(clip, "|filename|").empty());
    EXPECT_EQ(value2(clip, "|labroll|"), "C");
}
