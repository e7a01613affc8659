/*
 * Saves rows through Avid::saveAle and Avid::saveAle3D into a temporary folder and reads the
 * resulting text back by line and column. AleClip supplies the metadata, range and length a row is
 * made from, save() calls the writer with one rate for both clip and row, and AleFile finds fields
 * by the fixed line positions of a full heading. Calls on the same path append, so where a test
 * saves a table of cases into one list, the row index is the case index. A clip's out frame
 * belongs to its range, while the End time codes name the frame after it.
 */
#include "export/formats/AleWriter.h"

#include "ExportTestFiles.h"
#include "audio/ClipExternalAudio.h"
#include "audio/WavFileBuilder.h"
#include "clip/ClipMetadataStore.h"
#include "clip/ClipZarnInfo.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/ClipBase.h"
#include "support/TempDir.h"
#include "time/TimeCode.h"

#include <QFile>
#include <QGuiApplication>
#include <QStringList>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <clocale>
#include <thread>

namespace {

using exporttest::readFile;
using exporttest::writeFile;
using pellix::test::TempDir;

// A clip with a range, metadata, user metadata and time codes counted at 24 fps from 01:00:00:00.
class AleClip : public TOVA::ClipBase
{
public:
    // The reel goes into the path and ReelIdFull, while ReelId8Character stays A001C002 for each
    // clip. That difference lets a test see which of the two names a reel-ID format picked.
    AleClip(QString const& reel, long frames)
        : ClipBase(QStringLiteral("/media/%1.K7Q").arg(reel)), m_frames(frames)
    {
        auto& items = getMetadata()->items;
        auto set = [&](ClipMetadata::Key key, QVariant value) {
            items[key] = MetadataStoreItem{QString(), value};
        };
        set(ClipMetadata::CameraId, QStringLiteral("A"));
        set(ClipMetadata::ClipId, QStringLiteral("002"));
        set(ClipMetadata::ReelId, QStringLiteral("001"));
        set(ClipMetadata::Framerate, 24.0f);
        set(ClipMetadata::ImageWidth, 4096);
        set(ClipMetadata::ImageHeight, 2160);
        set(ClipMetadata::LocalDate, QStringLiteral("20261219"));
        set(ClipMetadata::LocalTime, QStringLiteral("101112"));
        set(ClipMetadata::AbsoluteTimecodeStart, QStringLiteral("01:00:00:00"));
        set(ClipMetadata::EdgeTimecodeStart, QStringLiteral("02:00:00:00"));
        set(ClipMetadata::FilePath, path());
        set(ClipMetadata::ReelIdFull, reel);
        set(ClipMetadata::ReelId8Character, QStringLiteral("A001C002"));
        getZarnInfo()->setValue(QStringLiteral("scene"), QStringLiteral("12"), QStringLiteral("string"));
        getZarnInfo()->setValue(QStringLiteral("copyright"), QStringLiteral("Zarn"),
                                QStringLiteral("string"));
    }
    // The rate the clip's metadata names, at which its time codes count.
    void setRate(float fps)
    {
        // Changes only the Framerate item. The start time code texts and getAbsoluteTimeCode()
        // keep their values, so a test that needs another start must replace AbsoluteTimecodeStart
        // itself.
        getMetadata()->items[ClipMetadata::Framerate] = MetadataStoreItem{QString(), fps};
    }
    long frame_count() const override { return m_frames; }
    long getIn() const override { return m_in; }
    long getOut() const override { return m_out; }
    void setInAndOut(long in, long out) override
    {
        m_in = in;
        m_out = out;
    }
    // Counts at 24 whatever setRate() was given, and agrees with the AbsoluteTimecodeStart text
    // set above: 24 * 3600 = 86400 frames are one hour, so frame 0 is 01:00:00:00 and frame 200 is
    // 01:00:08:08.
    bool getAbsoluteTimeCode(TimeCode& code, long frame) const override
    {
        code.setFromFrameNum(24.0f, std::int32_t(24 * 3600 + frame));
        return true;
    }

private:
    long m_frames;
    // Until setInAndOut() is called the range is the single frame 0, whatever the frame count.
    // Tests that look at no time codes leave it so.
    long m_in = 0;
    long m_out = 0;
};

// The lines of the file, and the column names with their values for data row `row`.
struct AleFile
{
    explicit AleFile(QByteArray const& bytes) : lines(QString::fromLatin1(bytes).split('\n')) {}
    QStringList columns() const { return lines.value(8).split('\t'); }
    QStringList row(int index) const { return lines.value(11 + index).split('\t'); }
    // The name must match exactly. An unknown column gives index -1 and so an empty string, which
    // means that an expected empty value doesn't prove the column exists; the tests check the
    // column count for that.
    QString value(int index, QString const& column) const
    {
        return row(index).value(columns().indexOf(column));
    }
    QStringList lines;
};

// Writes the clip's own range with two audio channels and external audio switched on for all mask
// bits. As rate goes to the clip's metadata as well as to the writer, the two can't disagree here;
// tests that need them to differ call saveAle directly.
bool save(QString const& path, boost::shared_ptr<AleClip> const& clip, int reelIdFormat = 0,
          float rate = 24.0f)
{
    boost::shared_ptr<ExportOutputOptions> options(new ExportOutputOptions);
    options->reelIdFormat = reelIdFormat;
    clip->setRate(rate);
    return Avid::saveAle(path, clip, clip->getIn(), clip->getOut(), clip->frame_count(), clip->getMetadata(),
                         options, QString(), 2, true, 0xFFFFFFFFu, rate);
}

// Both calls use the same clip and path and differ only in the reel-ID format: row 0 has format 0,
// the full reel, and row 1 format 1, the 8-character one. The second call must add a row without a
// second heading.
TEST(AleWriter, NewFileGetsTheHeadingAndLaterCallsAppendRows)
{
    TempDir dir;
    QString const path = QString::fromStdString(dir.file("list.ale"));
    boost::shared_ptr<AleClip> const clip(new AleClip(QStringLiteral("A001_C002_1219AB"), 200));
    clip->setInAndOut(0, 199);
    ASSERT_TRUE(save(path, clip, 0, 23.976f));
    ASSERT_TRUE(save(path, clip, 1, 23.976f));
    AleFile const file(readFile(path));
    EXPECT_EQ(file.lines.mid(0, 7),
              (QStringList{"Heading", "FIELD_DELIM\tTABS", "VIDEO_FORMAT\t1080", "FILM_FORMAT\t35mm, 4 perf",
                           "AUDIO_FORMAT\t48khz", "FPS\t23.976", ""}));
    EXPECT_EQ(file.lines.value(7), "Column");
    EXPECT_EQ(file.lines.value(9), "");
    EXPECT_EQ(file.lines.value(10), "Data");
    ASSERT_EQ(file.lines.size(), 14); // two rows and the final line feed
    EXPECT_EQ(file.lines.count("Heading"), 1);
    QStringList const columns = file.columns();
    ASSERT_EQ(columns.size(), 61);
    EXPECT_EQ(columns.first(), "Name");
    EXPECT_EQ(columns.mid(52, 1), QStringList{"Scene"});
    EXPECT_EQ(columns.last(), "Copyright");
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(file.row(row).size(), 61) << row;

    // An untrimmed clip ends one frame after its last frame, by both End and Original_End.
    EXPECT_EQ(file.value(0, "End"), "01:00:08:08");
    // The range 0 to 199 covers 200 frames. A rate of 23.976 is counted in whole seconds of 24
    // frames, and 200 = 8 * 24 + 8, hence 8 seconds and 8 frames after the start.
    EXPECT_EQ(file.value(0, "Original_End"), "01:00:08:08");
    EXPECT_EQ(file.value(0, "Tracks"), "VA1A2");
    EXPECT_EQ(file.value(0, "Auxiliary TC1"), "02:00:00:00");
    // The reel-ID format picks the reel name; Labroll stays.
    for (char const* column : {"Name", "Tape", "Filename", "CamRoll"}) {
        EXPECT_EQ(file.value(0, column), "A001_C002_1219AB") << column;
        EXPECT_EQ(file.value(1, column), "A001C002") << column;
    }
    EXPECT_EQ(file.value(1, "DPX"), "A001C002-000000");
    EXPECT_EQ(file.value(0, "Labroll"), "A001C002");
    EXPECT_EQ(file.value(1, "Labroll"), "A001C002");
    EXPECT_EQ(file.value(0, "FrameWidth"), "4096");
    // Kelvin must hold no decimal point, and Tint has three digits after its point; section('.',
    // 1) is the text behind the first dot.
    EXPECT_EQ(file.value(0, "Kelvin").count('.'), 0);
    EXPECT_EQ(file.value(0, "Tint").section('.', 1).size(), 3);
    EXPECT_EQ(file.value(0, "Scene"), "12");
    EXPECT_EQ(file.value(0, "Copyright"), "Zarn");
    // External audio in use but without a file: 11 empty fields.
    int const first = columns.indexOf("BWF Creation Date");
    for (int i = first; i < first + 11; ++i)
        EXPECT_TRUE(file.row(0).at(i).isEmpty()) << columns.at(i).toStdString();
}

// German writes a decimal comma, so a number formatted through the C library's locale or Qt's
// default one would show up as 23,976 in the FPS line or as a Tint without a dot.
TEST(AleWriter, TrimmedClipTimeCodesUnderAGermanLocale)
{
    // Numbers must not follow the process locale.
    char const* const previous = std::setlocale(LC_ALL, "de_DE.UTF-8");
    // A default-constructed QLocale copies the current default, so it has to be taken before
    // setDefault() replaces it.
    QLocale const qtPrevious;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TempDir dir;
    QString const path = QString::fromStdString(dir.file("trim.ale"));
    boost::shared_ptr<AleClip> const clip(new AleClip(QStringLiteral("R"), 200));
    clip->setInAndOut(10, 99);
    ASSERT_TRUE(save(path, clip, 0, 23.976f));
    QLocale::setDefault(qtPrevious);
    // On success setlocale() returns the name of the locale just set, and null when the system
    // doesn't have it. A null therefore means the C locale was left as it was and needs no reset;
    // the Qt half of the test still applies.
    if (previous)
        std::setlocale(LC_ALL, "C");
    AleFile const file(readFile(path));
    EXPECT_EQ(file.lines.value(5), "FPS\t23.976");
    EXPECT_EQ(file.value(0, "Original_Start"), "01:00:00:00");
    EXPECT_EQ(file.value(0, "Start"), "01:00:00:10");
    EXPECT_EQ(file.value(0, "End"), "01:00:04:04");
    // Original_End is Original_Start plus the length of the trimmed range, not of the whole clip:
    // 99 - 10 + 1 = 90 frames = 3 * 24 + 18. End counts from the clip's first frame instead: frame
    // 100, one past the out point, is 4 * 24 + 4.
    EXPECT_EQ(file.value(0, "Original_End"), "01:00:03:18");
    EXPECT_TRUE(file.value(0, "Tint").contains('.'));
}

TEST(AleWriter, ValuesCannotShiftColumnsAndAreLatin1)
{
    TempDir dir;
    QString const path = QString::fromStdString(dir.file("notes.ale"));
    boost::shared_ptr<AleClip> const clip(new AleClip(QStringLiteral("R"), 20));
    // Tab would open a new field, and the others, U+0085 included, are line breaks to one reader
    // or another. Each one becomes a single space, which keeps the row on one line with 61 fields.
    clip->getZarnInfo()->setValue(QStringLiteral("scene"),
                                  QStringLiteral("a\tb\nc\rd\ve") + QChar(0x85) + QStringLiteral("f"),
                                  QStringLiteral("string"));
    // The first word fits Latin-1, where its ü and ß are the bytes fc and df. The euro sign and
    // the Chinese character have no Latin-1 code, so each is written as a question mark.
    clip->getZarnInfo()->setValue(QStringLiteral("director"), QStringLiteral("Grüße € 東"),
                                  QStringLiteral("string"));
    ASSERT_TRUE(save(path, clip));
    QByteArray const bytes = readFile(path);
    AleFile const file(bytes);
    ASSERT_EQ(file.lines.size(), 13);
    EXPECT_EQ(file.row(0).size(), 61);
    EXPECT_EQ(file.value(0, "Scene"), "a b c d e f");
    // The literal is cut after \xdf because a hex escape takes as many hex digits as follow, and
    // the e of the word would be read as one.
    EXPECT_TRUE(bytes.contains("Gr\xfc\xdf"
                               "e ? ?"))
        << bytes.right(40).toHex().constData();
}

TEST(AleWriter, ExistingFilesAreAppendedOnlyWhenTheyAreAle)
{
    TempDir dir;
    boost::shared_ptr<AleClip> const clip(new AleClip(QStringLiteral("R"), 20));
    struct Case
    {
        char const* name;
        QByteArray before;
        bool written;
        int headings;
    };
    // A file that is empty or blank gets a heading after its old content, one that begins with
    // another word is refused and left untouched, and one that already begins with the ALE word
    // gets no second heading.
    Case const cases[] = {
        {"empty", QByteArray(), true, 1},
        {"only blanks", QByteArray(" \n\t "), true, 1},
        {"another file", QByteArray("Name\tTape\n"), false, 0},
        {"a first word of 300 characters", QByteArray(300, 'H'), false, 0},
        {"an ALE file", QByteArray("Heading\n"), true, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const path = QString::fromStdString(dir.file("existing.ale"));
        ASSERT_TRUE(writeFile(path, c.before));
        EXPECT_EQ(save(path, clip), c.written);
        QByteArray const after = readFile(path);
        EXPECT_TRUE(after.startsWith(c.before));
        // Whole lines are compared, so after the blanks " \n\t " the heading must have started on
        // a line of its own; "\t Heading" would not be counted.
        EXPECT_EQ(QString::fromLatin1(after).split('\n').count("Heading"), c.headings);
        if (!c.written) {
            EXPECT_EQ(after, c.before);
        }
    }
    // The writer doesn't create a missing folder: the call fails and nothing appears at the path.
    EXPECT_FALSE(save(QString::fromStdString(dir.file("no folder/x.ale")), clip));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("no folder/x.ale"))));
}

// A row's time codes count frames at its own rate: it goes only under a heading of that rate, into the list
// beside the one asked for that is named after the rate, and holds there what a new list of its rate holds.
TEST(AleWriter, ARowOfAnotherRateGoesIntoAListOfItsOwnRate)
{
    TempDir dir;
    boost::shared_ptr<AleClip> const clip(new AleClip(QStringLiteral("R"), 200));
    clip->setInAndOut(0, 24);
    // Sets the clip's rate together with the row's, like save(), but with external audio off and
    // with the result record passed through. The result pointer may be null when the caller
    // doesn't want to know where the row went.
    auto saveAt = [&](QString const& path, float rate, Avid::AleRowResult* result) {
        boost::shared_ptr<ExportOutputOptions> options(new ExportOutputOptions);
        clip->setRate(rate);
        return Avid::saveAle(path, clip, clip->getIn(), clip->getOut(), clip->frame_count(),
                             clip->getMetadata(), options, QString(), 2, false, 0, rate, result);
    };
    QString const alone = QString::fromStdString(dir.file("alone.ale"));
    ASSERT_TRUE(saveAt(alone, 25.0f, nullptr));
    // This row from a fresh list of 25 is the reference for the rows below. Any difference would
    // mean that the time codes were affected by the 24 frames per second of the list first asked
    // for.
    QStringList const ownRow = AleFile(readFile(alone)).row(0);

    QString const path = QString::fromStdString(dir.file("AvidExport.ale"));
    QString const beside = QString::fromStdString(dir.file("AvidExport_25.000fps.ale"));
    Avid::AleRowResult result;
    ASSERT_TRUE(saveAt(path, 24.0f, &result));
    EXPECT_EQ(result.path, path);
    EXPECT_TRUE(result.otherRate.isEmpty());
    // The first run creates the list beside the one asked for and the second appends to it, so
    // after each run it holds run rows and row run - 1 is the new one.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(saveAt(path, 25.0f, &result));
        EXPECT_EQ(result.path, beside);
        EXPECT_EQ(result.otherRate, QStringLiteral("%1 is a list of 24.000 frames per second, and this row "
                                                   "counts 25.000")
                                        .arg(path));
        AleFile const own(readFile(beside));
        EXPECT_EQ(own.lines.value(5), "FPS\t25.000");
        ASSERT_EQ(own.lines.size(), 11 + run + 1);
        EXPECT_EQ(own.row(run - 1), ownRow);
    }
    AleFile const first(readFile(path));
    EXPECT_EQ(first.lines.value(5), "FPS\t24.000");
    EXPECT_EQ(first.lines.size(), 13);

    // 23.98 is how some write 23.976; a heading without a rate takes any row, as before.
    struct Same
    {
        char const* heading;
        float rate;
    };
    for (Same const& c : {Same{"Heading\nFPS\t23.98\n\nColumn\nName\n\nData\n", 23.976f},
                          Same{"Heading\nFIELD_DELIM\tTABS\n\nColumn\nName\n\nData\n", 30.0f}}) {
        SCOPED_TRACE(c.heading);
        QString const other = QString::fromStdString(dir.file("other.ale"));
        ASSERT_TRUE(writeFile(other, c.heading));
        ASSERT_TRUE(saveAt(other, c.rate, &result));
        EXPECT_EQ(result.path, other);
        // One more line feed than the given heading means exactly one row was added, with no
        // second heading. These hand-made headings are too short for AleFile's fixed line
        // positions, hence the plain count.
        EXPECT_EQ(readFile(other).count('\n'), QByteArray(c.heading).count('\n') + 1);
    }

    // The list of its rate is of yet another rate, or a link: the row goes nowhere, and the result says why.
    QByteArray const thirty("Heading\nFPS\t30.000\n\nColumn\nName\n\nData\n");
    QByteArray const before = readFile(path);
    for (bool link : {false, true}) {
        SCOPED_TRACE(link);
        // The name has to be free in both rounds: the first finds the 25 list from above there,
        // the second the 30 list of the first round, and QFile::link() doesn't replace an existing
        // file.
        QFile::remove(beside);
        QString const elsewhere = QString::fromStdString(dir.file("elsewhere.ale"));
        ASSERT_TRUE(writeFile(link ? elsewhere : beside, thirty));
        if (link) {
            ASSERT_TRUE(QFile::link(elsewhere, beside));
        }
        EXPECT_FALSE(saveAt(path, 25.0f, &result));
        EXPECT_EQ(result.path, beside);
        // Behind the link lies the same 30 list as in the other round, yet the reason given is the
        // link and not the rate, so the link is the refusal that counts.
        EXPECT_EQ(
            result.refusal,
            link ? QStringLiteral("%1 is a link, not this folder's ALE file").arg(beside)
                 : QStringLiteral("%1 is a list of 24.000 frames per second and %2 one of 30.000, and this "
                                  "row counts 25.000")
                       .arg(path, beside));
        EXPECT_EQ(readFile(path), before);
        EXPECT_EQ(readFile(link ? elsewhere : beside), thirty);
    }
}

// A media export of a timeline asks for the row of its first clip at the timeline's rate: the row still
// counts the clip's frames at the clip's own rate, from its own first time code, under a heading of that
// rate.
TEST(AleWriter, ARowCountsAtItsClipsOwnRateWhateverRateItIsAskedFor)
{
    struct Case
    {
        float clipRate;
        float asked;
        char const* fps;
        char const* start;
        char const* end;
        char const* originalEnd;
        // The default serves the cases up to 30 frames per second; the two above it name their own
        // start, written with dots.
        char const* originalStart = "10:00:00:00";
    };
    // From 10:00:00:00 of the clip's count, in 3 and out 26 of 100 frames. Above 30 a second the time codes
    // count frame pairs as the time code shows them: the first of a pair with dots, the second with colons.
    Case const cases[] = {
        {24.0f, 25.0f, "24.000", "10:00:00:03", "10:00:01:03", "10:00:01:00"},
        {23.976f, 25.0f, "23.976", "10:00:00:03", "10:00:01:03", "10:00:01:00"},
        {25.0f, 24.0f, "25.000", "10:00:00:03", "10:00:01:02", "10:00:00:24"},
        {29.97f, 25.0f, "29.970", "10:00:00:03", "10:00:00:27", "10:00:00:24"},
        {50.0f, 25.0f, "50.000", "10:00:00:01", "10:00:00:13", "10.00.00.12", "10.00.00.00"},
        {59.94f, 24.0f, "59.940", "10:00:00:01", "10:00:00:13", "10.00.00.12", "10.00.00.00"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.fps);
        // Each case needs its own folder: in a shared one the list of the first case would send
        // the rows of other rates to lists beside it, and result.path would no longer be the path
        // asked for.
        TempDir dir;
        QString const path = QString::fromStdString(dir.file("AvidExport.ale"));
        boost::shared_ptr<AleClip> const clip(new AleClip(QStringLiteral("R"), 100));
        clip->setInAndOut(3, 26);
        clip->setRate(c.clipRate);
        // Above 30 a second the clip's own text marks the first of a pair with a dot.
        clip->getMetadata()->items[ClipMetadata::AbsoluteTimecodeStart] = MetadataStoreItem{
            QString(), c.clipRate > 30.0f ? QStringLiteral("10:00:00.00") : QStringLiteral("10:00:00:00")};
        Avid::AleRowResult result;
        // Only c.asked carries the timeline's rate; the clip's metadata keeps clipRate. The clip's
        // getAbsoluteTimeCode() still answers from 01:00:00:00 at 24, so the expected 10 o'clock
        // values can come only from the metadata text.
        ASSERT_TRUE(Avid::saveAle(path, clip, clip->getIn(), clip->getOut(), clip->frame_count(),
                                  clip->getMetadata(), boost::make_shared<ExportOutputOptions>(), QString(),
                                  0, false, 0, c.asked, &result));
        EXPECT_EQ(result.path, path);
        AleFile const file(readFile(path));
        EXPECT_EQ(file.lines.value(5), QStringLiteral("FPS\t") + c.fps);
        EXPECT_EQ(file.value(0, "Original_Start"), c.originalStart);
        EXPECT_EQ(file.value(0, "Start"), c.start);
        EXPECT_EQ(file.value(0, "End"), c.end);
        EXPECT_EQ(file.value(0, "Original_End"), c.originalEnd);
    }
}

TEST(AleWriter, ConcurrentCallsAppendWholeRowsUnderOneHeading)
{
    TempDir dir;
    QString const path = QString::fromStdString(dir.file("shared.ale"));
    int const threads = 8;
    int const rows = 25;
    std::vector<std::thread> pool;
    // Sized before the first thread starts, so that each thread adds to its own element and no
    // lock is needed. The main thread reads the counts after the joins.
    std::vector<int> failures(threads, 0);
    for (int t = 0; t < threads; ++t) {
        // The index t is captured by value because the loop changes it while the threads run. Each
        // thread builds a clip of its own, so the file is the only thing they write in common.
        pool.emplace_back([&, t] {
            boost::shared_ptr<AleClip> const clip(new AleClip(QStringLiteral("REEL%1").arg(t), 20));
            for (int i = 0; i < rows; ++i)
                failures[std::size_t(t)] += save(path, clip) ? 0 : 1;
        });
    }
    for (std::thread& thread : pool)
        thread.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
    AleFile const file(readFile(path));
    EXPECT_EQ(file.lines.count("Heading"), 1);
    ASSERT_EQ(file.lines.size(), 11 + threads * rows + 1);
    for (int row = 0; row < threads * rows; ++row) {
        QStringList const fields = file.row(row);
        ASSERT_EQ(fields.size(), 61) << row;
        // In a whole row the first two fields are the same name. A row pieced together from two
        // threads could keep its 61 fields and still differ here.
        EXPECT_EQ(fields.at(0), fields.at(1)) << row;
    }
}

TEST(AleWriter, ExternalAudioBlock)
{
    TempDir dir;
    using pellix::test::WavFileBuilder;
    QByteArray const samples = WavFileBuilder::samples(4800, 2, 2);
    std::string const withNotes = dir.file("take7.wav");
    // The two files differ in the iXML chunk and the date. The note carries a line feed, a run of
    // spaces and a trailing space on purpose, to show how the Sound Note column tidies them.
    WavFileBuilder()
        .fmt(1, 2, 48000, 16)
        .bext("", "2026-12-19", 48000ull * 3600)
        .chunk("iXML",
               "<BWFXML><SCENE>12A</SCENE><TAKE>7</TAKE><NOTE>line one\n  line   two </NOTE></BWFXML>")
        .data(samples)
        .write(withNotes);
    std::string const plain = dir.file("plain.wav");
    WavFileBuilder().fmt(1, 2, 48000, 16).bext("", "2026-12-18", 0).data(samples).write(plain);

    struct Case
    {
        char const* name;
        std::string file;
        bool use;
        unsigned mask;
        int filled;
    };
    // The iXML record accounts for three of the eleven fields (scene, take and note), hence 11 and
    // 8. Mask 3 has the two lowest bits set, one for each channel of the file. A mask of 0 empties
    // the block just as switching the audio off does.
    Case const cases[] = {{"with an iXML record", withNotes, true, 3, 11},
                          {"without an iXML record", plain, true, 3, 8},
                          {"switched off", withNotes, false, 3, 0},
                          {"no channels", withNotes, true, 0, 0}};
    QString const path = QString::fromStdString(dir.file("audio.ale"));
    for (Case const& c : cases) {
        boost::shared_ptr<AleClip> const clip(new AleClip(QStringLiteral("R"), 20));
        auto const audio = boost::dynamic_pointer_cast<ClipExternalAudio>(clip->getBaseAudio());
        ASSERT_TRUE(audio);
        audio->setExternalAudioFile(QString::fromStdString(c.file), QStringLiteral("id"), 0, 0, 0);
        // Makes sure the file was really taken up. Otherwise the rows expected to be empty would
        // pass for the wrong reason.
        ASSERT_TRUE(audio->getAudioClip()) << c.name;
        ASSERT_TRUE(Avid::saveAle(path, clip, 0, 19, 20, clip->getMetadata(),
                                  boost::shared_ptr<ExportOutputOptions>(new ExportOutputOptions), QString(),
                                  2, c.use, c.mask, 24.0f));
    }
    AleFile const file(readFile(path));
    int const first = file.columns().indexOf("BWF Creation Date");
    for (int row = 0; row < int(std::size(cases)); ++row) {
        SCOPED_TRACE(cases[row].name);
        QStringList const block = file.row(row).mid(first, 11);
        EXPECT_EQ(file.row(row).size(), 61);
        // Counts the filled fields by subtracting the empty ones; a null QString compares equal to
        // an empty one.
        EXPECT_EQ(block.size() - block.count(QString()), cases[row].filled) << block.join('|').toStdString();
    }
    EXPECT_EQ(file.value(0, "SoundRoll"), "take7.wav");
    EXPECT_EQ(file.value(0, "Sound Filename"), QString::fromStdString(withNotes));
    EXPECT_EQ(file.value(0, "BWF Creation Date"), "2026-12-19");
    EXPECT_EQ(file.value(0, "Sound Scene"), "12A");
    EXPECT_EQ(file.value(0, "Sound Note"), "\"line one line two\"");
    EXPECT_EQ(file.value(0, "Sound"), file.value(0, "Sound TC"));
    EXPECT_FALSE(file.value(0, "Sound").isEmpty());
}

// A stereo pair of two clips, the right eye 2 frames later.
boost::shared_ptr<TOVA::Clip3d> stereoPair()
{
    // Qt keeps references to argc and argv for as long as the application object lives, so both
    // must outlast this call. The object is made only when there is none, as Qt allows one per
    // process, and then stays for the later tests.
    static int argc = 1;
    static char name[] = "test_export_formats";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QGuiApplication(argc, argv);
    boost::shared_ptr<AleClip> const left(new AleClip(QStringLiteral("LEFT"), 100));
    boost::shared_ptr<AleClip> const right(new AleClip(QStringLiteral("RIGHT"), 100));
    left->getZarnInfo()->setValue(QStringLiteral("notes"), QStringLiteral("two  spaces"),
                                  QStringLiteral("string"));
    return boost::shared_ptr<TOVA::Clip3d>(new TOVA::Clip3d(left, right, 2));
}

TEST(AleWriter, StereoPairRow)
{
    TempDir dir;
    boost::shared_ptr<TOVA::Clip3d> const pair = stereoPair();
    struct Case
    {
        int mode;
        char const* channel;
    };
    // Some modes share a label, and mode 10 follows the eye that is active in the pair, so its
    // expected text is asked from the pair, which must exist before this table.
    Case const cases[] = {
        {0, "MONOSCOPIC"},           {2, "BINOCULAR_SIDE_BY_SIDE"},
        {3, "BINOCULAR_OVER_UNDER"}, {4, "BINOCULAR_OVER_UNDER"},
        {7, "MONOSCOPIC"},           {10, pair->isLeftActive() ? "MONOCULAR_LEFT" : "MONOCULAR_RIGHT"},
        {11, "MONOCULAR_LEFT"},      {12, "MONOCULAR_RIGHT"}};
    QString const path = QString::fromStdString(dir.file("stereo.ale"));
    for (Case const& c : cases) {
        boost::shared_ptr<ExportOutputOptions> options(new ExportOutputOptions);
        options->export3dMode = c.mode;
        options->width = 3840;
        options->height = 1080;
        ASSERT_TRUE(Avid::saveAle3D(path, pair, options, 0, false, 0, 24.0f));
    }
    AleFile const file(readFile(path));
    QStringList const columns = file.columns();
    ASSERT_EQ(columns.size(), 136);
    EXPECT_EQ(columns.mid(16, 4), (QStringList{"Start_R", "Auxiliary TC1", "OriginalStart_R", "End_R"}));
    EXPECT_EQ(columns.last(), "Copyright_R");
    for (int row = 0; row < int(std::size(cases)); ++row) {
        ASSERT_EQ(file.row(row).size(), 136) << row;
        EXPECT_EQ(file.value(row, "S3D Channel"), cases[row].channel) << cases[row].mode;
    }
    // In a stereo row this column repeats the right eye's start; in the row of a single clip it
    // holds the edge time code.
    EXPECT_EQ(file.value(0, "Auxiliary TC1"), file.value(0, "Start_R"));
    // FrameWidth is the output width from the options, 3840, while the _L and _R source columns
    // keep the size of the eye's own clip, 4096.
    EXPECT_EQ(file.value(0, "FrameWidth"), "3840");
    EXPECT_EQ(file.value(0, "Source Width_L"), "4096");
    EXPECT_EQ(file.value(0, "S3D Group Name"), pair->base_name());
    // The text is quoted with its double space kept, unlike the sound note, whose runs of spaces
    // shrink to one.
    EXPECT_EQ(file.value(0, "Comments_L"), "\"two  spaces\"");
    // The left clip has 100 frames, and 100 = 4 * 24 + 4.
    EXPECT_EQ(file.value(0, "Original_End_L"), "01:00:04:04");
    EXPECT_EQ(file.value(0, "Tracks"), "V");
    EXPECT_EQ(file.value(0, "Filename_R"), "RIGHT");
    EXPECT_EQ(file.value(0, "Copyright_R"), "Zarn");
}

// Media that took a name of their own (the unique suffix) are named by their row: Name and Filename
// carry the suffix after the reel, the Tape stays the camera's reel; a stereo pair's Name likewise.
TEST(AleWriter, AMediaSuffixNamesTheRowsMedia)
{
    TempDir dir;
    QString const path = QString::fromStdString(dir.file("suffix.ale"));
    boost::shared_ptr<AleClip> const clip(new AleClip(QStringLiteral("A001_C002_1219AB"), 20));
    boost::shared_ptr<ExportOutputOptions> options(new ExportOutputOptions);
    // Row 0 is saved without a suffix and row 1 with one, which is what the loop below relies on.
    for (char const* suffix : {"", "_S000"})
        ASSERT_TRUE(Avid::saveAle(path, clip, 0, 19, 20, clip->getMetadata(), options,
                                  QString::fromLatin1(suffix), 0, false, 0, 24.0f));
    AleFile const file(readFile(path));
    for (int row : {0, 1}) {
        QString const suffix = row ? QStringLiteral("_S000") : QString();
        EXPECT_EQ(file.value(row, "Name"), "A001_C002_1219AB" + suffix);
        EXPECT_EQ(file.value(row, "Filename"), "A001_C002_1219AB" + suffix);
        EXPECT_EQ(file.value(row, "Tape"), "A001_C002_1219AB");
        // The DPX column keeps the bare reel in both rows, like the Tape.
        EXPECT_EQ(file.value(row, "DPX"), "A001_C002_1219AB-000000");
    }

    QString const stereoPath = QString::fromStdString(dir.file("suffix3d.ale"));
    boost::shared_ptr<TOVA::Clip3d> const pair = stereoPair();
    ASSERT_TRUE(Avid::saveAle3D(stereoPath, pair, options, 0, false, 0, 24.0f));
    ASSERT_TRUE(Avid::saveAle3D(stereoPath, pair, options, 0, false, 0, 24.0f, QStringLiteral("_S001")));
    AleFile const stereo(readFile(stereoPath));
    // The stereo Name comes from the pair, so row 1 is compared with row 0, saved without a
    // suffix, rather than with a fixed text.
    EXPECT_EQ(stereo.value(1, "Name"), stereo.value(0, "Name") + "_S001");
    EXPECT_EQ(stereo.value(1, "Tape"), stereo.value(0, "Tape"));
}

} // namespace
