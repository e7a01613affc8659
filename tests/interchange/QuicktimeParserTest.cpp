// The movie time code reader against movies that ffmpeg writes and the time code ffprobe reads back.
#include "interchange/InterchangeTestSupport.h"
#include "interchange/QuicktimeParser.h"

#include <QProcess>
#include <QStandardPaths>

#include <functional>

namespace {

using pellix::test::FileTree;

QString ffprobeTimecode(QString const& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "stream_tags=timecode", "-of",
                                            "default=nw=1:nk=1", path});
    EXPECT_TRUE(probe.waitForFinished(600000));
    return QString::fromUtf8(probe.readAllStandardOutput()).split('\n').value(0).trimmed();
}

TEST(QuicktimeParserTest, TimecodesMatchFfprobe)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    FileTree tree;
    const struct
    {
        char const* rate;
        char const* timecode;
    } cases[] = {{"24", "01:00:00:00"}, {"25", "10:20:30:12"}, {"30000/1001", "00:59:59:29"}};
    for (auto const& c : cases) {
        const QString path = tree.path(QStringLiteral("tc.mov"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-v", "error", "-y", "-f", "lavfi", "-i", QStringLiteral("testsrc=size=64x48:rate=%1").arg(c.rate),
                      "-frames:v", "3", "-timecode", c.timecode, path});
        ASSERT_TRUE(ffmpeg.waitForFinished(600000));
        ASSERT_EQ(ffmpeg.exitCode(), 0);
        QuicktimeParserModule::QuicktimeParser parser;
        QString error;
        ASSERT_TRUE(parser.loadFile(path, error)) << error.toStdString();
        EXPECT_EQ(parser.getTimecodeString(), ffprobeTimecode(path)) << c.rate;
        EXPECT_EQ(parser.getTimecodeString(), QString::fromLatin1(c.timecode)) << c.rate;
    }
}

QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (24 - 8 * i));
    return b;
}

QByteArray atom(QByteArray const& type, QByteArray const& payload)
{
    return be32(quint32(8 + payload.size())) + type + payload;
}

QByteArray hdlr(QByteArray const& subtype)
{
    return atom("hdlr", QByteArray(4, '\0') + "mhlr" + subtype + "appl" + QByteArray(8, '\0') + "\x04Name");
}

QByteArray tmcdDescription(int fps)
{
    const QByteArray body = "tmcd" + QByteArray(12, '\0') + be32(0) + be32(24000) + be32(1001) + char(fps) +
                            QByteArray(3, '\0');
    return be32(quint32(4 + body.size())) + body;
}

// A movie whose tracks are made by `tracks`, given the offset at which the movie's sample bytes will lie.
QByteArray movie(QByteArray const& sample, std::function<QByteArray(quint32 sampleOffset)> const& tracks)
{
    const QByteArray head = atom("ftyp", "qt  ");
    const QByteArray mdat = atom("mdat", sample);
    const quint32 sampleOffset = quint32(head.size() + 8);
    return head + mdat + atom("moov", tracks(sampleOffset));
}

QByteArray track(QByteArray const& subtype, QByteArray const& descriptions, int count, quint32 chunkOffset)
{
    const QByteArray stsd = atom("stsd", QByteArray(4, '\0') + be32(quint32(count)) + descriptions);
    const QByteArray stco = atom("stco", QByteArray(4, '\0') + be32(1) + be32(chunkOffset));
    return atom("trak", atom("mdia", hdlr(subtype) + atom("minf", atom("stbl", stsd + stco))));
}

struct Parsed
{
    bool loaded = false;
    QString error;
    QString timecode;
    QString tree;
};

Parsed parse(QByteArray const& bytes)
{
    FileTree files;
    QuicktimeParserModule::QuicktimeParser parser;
    Parsed result;
    result.loaded = parser.loadFile(files.write(QStringLiteral("m.mov"), bytes), result.error);
    result.timecode = parser.getTimecodeString();
    result.tree = parser.getDebugTree();
    return result;
}

TEST(QuicktimeParserTest, TimecodeTracksInBuiltMovies)
{
    // 86400 frames at 24 and 90000 at 25 are one hour; a rate of 0 counts as 24.
    const struct
    {
        int fps;
        quint32 frame;
        char const* timecode;
    } cases[] = {{24, 86400, "01:00:00:00"}, {25, 90000, "01:00:00:00"}, {0, 86400, "01:00:00:00"}};
    for (auto const& c : cases) {
        const Parsed p = parse(movie(be32(c.frame), [&](quint32 at) {
            return track("vide", QByteArray(), 0, at) + track("tmcd", tmcdDescription(c.fps), 1, at);
        }));
        ASSERT_TRUE(p.loaded) << p.error.toStdString();
        EXPECT_EQ(p.timecode, QString::fromLatin1(c.timecode)) << c.fps;
    }

    // Only the second description is a time code one; a second time code track is not looked at.
    const QByteArray other = be32(12) + QByteArray("avc1") + QByteArray(4, '\0');
    const Parsed second = parse(movie(be32(48) + be32(96), [&](quint32 at) {
        return track("tmcd", other + tmcdDescription(24), 2, at) + track("tmcd", tmcdDescription(24), 1, at + 4);
    }));
    EXPECT_EQ(second.timecode, QStringLiteral("00:00:02:00"));

    // An entry count far beyond the atom reads only what the atom holds.
    const Parsed counted = parse(movie(be32(24), [&](quint32 at) {
        return track("tmcd", tmcdDescription(24), 1000000, at);
    }));
    EXPECT_TRUE(counted.loaded);
    EXPECT_EQ(counted.timecode, QStringLiteral("00:00:01:00"));
}

TEST(QuicktimeParserTest, AtomLayouts)
{
    // The debug tree: one child, indented by two blanks.
    const Parsed tree = parse(atom("moov", atom("trak", QByteArray())));
    EXPECT_EQ(tree.tree, QStringLiteral("moov (16 bytes) - 1 child\n  trak (8 bytes) - 0 children\n"));

    // After a udta its sibling is looked for four bytes further on.
    const Parsed udta = parse(atom("moov", atom("udta", QByteArray()) + be32(0) + atom("free", "x")));
    EXPECT_EQ(udta.tree, QStringLiteral("moov (29 bytes) - 2 children\n  udta (8 bytes) - 0 children\n"
                                        "  free (9 bytes)\n"));

    // A size of 0 runs to the end of the file and ends the top level.
    const Parsed open = parse(be32(0) + QByteArray("mdat") + "rest of the file");
    EXPECT_EQ(open.tree, QStringLiteral("mdat (0 bytes)\n"));

    // A 64-bit size: a container's children start 16 bytes in.
    const QByteArray child = atom("free", "ab");
    const QByteArray wide = be32(1) + QByteArray("moov") + be32(0) + be32(quint32(16 + child.size())) + child;
    const Parsed extended = parse(wide);
    ASSERT_TRUE(extended.loaded) << extended.error.toStdString();
    EXPECT_EQ(extended.tree, QStringLiteral("moov (26 bytes) - 1 child\n  free (10 bytes)\n"));

    // Containers nested past the cap are refused rather than recursed into.
    QByteArray deep;
    for (int i = 0; i < 200; ++i)
        deep = atom("trak", deep);
    const Parsed nested = parse(deep);
    EXPECT_FALSE(nested.loaded);
    EXPECT_EQ(nested.error, QStringLiteral("Atoms nest deeper than 64 levels"));

    // A short handler atom reads no name from beyond its end.
    const Parsed shortHdlr = parse(atom("moov", atom("trak", atom("mdia", atom("hdlr", QByteArray(4, '\0') + "mhlr")))));
    EXPECT_TRUE(shortHdlr.loaded);
    EXPECT_TRUE(shortHdlr.tree.contains(QStringLiteral("hdlr (16 bytes) [mhlr/ - ]")));
}

TEST(QuicktimeParserTest, BrokenStructures)
{
    FileTree tree;
    const struct
    {
        QByteArray bytes;
        bool loads;
        QString error;
    } cases[] = {
        {QByteArray(), true, QString()},
        {QByteArray("\0\0\0", 3), false, QStringLiteral("Couldn't read atom length")},
        {QByteArray("hello world, a text"), false, QStringLiteral("Atom has invalid size: 1751477356")},
        {QByteArray("\0\0\0\4free", 8), false, QStringLiteral("Atom has invalid size: 4")},
        {QByteArray("\0\0\0\1free\0\0\0\0\0\0\0\0", 16), false, QStringLiteral("Atom has invalid size: 0")},
    };
    for (auto const& c : cases) {
        QuicktimeParserModule::QuicktimeParser parser;
        QString error;
        EXPECT_EQ(parser.loadFile(tree.write(QStringLiteral("m.mov"), c.bytes), error), c.loads);
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(parser.getTimecodeString().isEmpty());
    }
}

} // namespace
