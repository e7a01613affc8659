// The movie time code reader against movies that ffmpeg writes and the time code ffprobe reads back.
#include "interchange/InterchangeTestSupport.h"
#include "interchange/QuicktimeParser.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

using pellix::test::FileTree;

QString ffprobeTimecode(QString const& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "stream_tags=timecode", "-of",
                                            "default=nw=1:nk=1", path});
    EXPECT_TRUE(probe.waitForFinished(60000));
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
        ASSERT_TRUE(ffmpeg.waitForFinished(60000));
        ASSERT_EQ(ffmpeg.exitCode(), 0);
        QuicktimeParserModule::QuicktimeParser parser;
        QString error;
        ASSERT_TRUE(parser.loadFile(path, error)) << error.toStdString();
        EXPECT_EQ(parser.getTimecodeString(), ffprobeTimecode(path)) << c.rate;
        EXPECT_EQ(parser.getTimecodeString(), QString::fromLatin1(c.timecode)) << c.rate;
    }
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
