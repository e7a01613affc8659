/*
 * Exercises the thumbnail cache with real files in a temporary folder: pictures are saved as PNG
 * files that carry the modification times of their sources, and a lookup returns a picture only
 * while those times still match. Saving and loading run as background tasks, and a lookup answers
 * through a slot on a receiver object. The fixture's store and lookup wait for the tasks, so most
 * tests run step by step; the last one queues many at once on purpose. Source files are changed by
 * shifting their times, not by sleeping.
 */
#include "BrowserTestSupport.h"

#include "clip/kinds/LazyClip.h"
#include "ui/browser/model/BrowserThumbnailCache.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <utime.h>

namespace {

// A receiver for the load task's answer.
class Answer : public QObject
{
    Q_OBJECT
public:
    QImage image;
    // Tells an answer with a null image, meaning nothing usable was found, from no answer at all.
    int count = 0;
public slots:
    void take(QImage const& got)
    {
        image = got;
        ++count;
    }
};

QString settings()
{
    return ZarnApplication::appSettingsPath();
}

// Returns void because the ASSERT macros need that; a failed one leaves only this helper.
void writeFile(QString const& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// Moves a file's modification time back so a later touch changes the second.
void age(QString const& path, int seconds)
{
    QFileInfo const info(path);
    utimbuf times;
    // Counts from the file's present time, so calls add up: 10 seconds in SetUp and 20 later put
    // the file 30 seconds back. utime works in whole seconds.
    times.actime = times.modtime = info.lastModified().toSecsSinceEpoch() - seconds;
    ASSERT_EQ(utime(path.toLocal8Bit().constData(), &times), 0);
}

// The PNG's text entries as an independent reader (python's zlib and struct) finds them.
QString pngTexts(QString const& path)
{
    // Walks the chunks after the 8-byte signature. Each step is 12 + size, for the length, kind
    // and checksum fields of 4 bytes each around the body. The entries are sorted, so the order in
    // which the cache writes them does not matter.
    static char const script[] = R"(import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
pos, out = 8, []
while pos < len(data):
    size, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + size]
    if kind == b'tEXt':
        key, value = body.split(b'\0', 1)
        out.append(key.decode() + '=' + value.decode('latin-1'))
    elif kind == b'zTXt':
        key, rest = body.split(b'\0', 1)
        out.append(key.decode() + '=' + zlib.decompress(rest[1:]).decode('latin-1'))
    elif kind == b'iTXt':
        key, rest = body.split(b'\0', 1)
        rest = rest[2:].split(b'\0', 2)[2]
        out.append(key.decode() + '=' + rest.decode())
    pos += 12 + size
print(';'.join(sorted(out)))
)";
    QProcess process;
    process.start("python3", {"-c", script, path});
    EXPECT_TRUE(process.waitForFinished(600000));
    // A file without the PNG signature trips the script's assert and shows up here as a non-zero
    // exit code.
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QImage picture()
{
    // Without an alpha channel and in one flat colour, the picture survives the lossless PNG round
    // trip and can be compared pixel by pixel.
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 200));
    return image;
}

class ThumbnailCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browsertest::app();
        folder = QString::fromStdString(dir.path());
        clip = folder + "/A001_C001_0101AB_001.K7Q";
        // The sidecar's name is the clip's without the last "_001" part, so it is not simply the
        // clip name with another suffix.
        sidecar = folder + "/A001_C001_0101AB.VMK";
        project = folder + "/show.plx";
        writeFile(clip);
        writeFile(project);
        // Ten seconds in the past, so that a file written later in the test gets a different
        // second.
        age(clip, 10);
        age(project, 10);
    }

    // The load task's answer for a clip path.
    QImage lookup(QString const& path, QString const& projectPath)
    {
        Answer answer;
        // SLOT(take(QImage)) finds take(QImage const&), because Qt's normalised signatures drop
        // the const reference.
        cache.getThumbnail(boost::make_shared<TOVA::LazyClip>(path, 0), projectPath, &answer, SLOT(take(QImage)));
        // Both steps are needed before the local receiver goes out of scope: the first lets the
        // task finish, the second delivers an answer still queued for this thread.
        cache.waitForDone();
        QCoreApplication::processEvents();
        EXPECT_EQ(answer.count, 1);
        return answer.image;
    }
    void store(QString const& path, QString const& projectPath, QImage const& image = picture())
    {
        cache.addThumbnail(path, image, projectPath);
        // Without the wait a following lookup could run before the picture is on disk.
        cache.waitForDone();
    }

    pellix::test::TempDir dir;
    QString folder, clip, sidecar, project;
    // Declared last and therefore destroyed first, while the temporary folder still exists.
    BrowserThumbnailCache cache;
};

TEST_F(ThumbnailCache, PathsNestPseudoPathsAndKeepProjectsApart)
{
    // Each "|" becomes a folder level and ".png" is added to the end. The double slash comes from
    // joining the cache folder to a path that starts with one.
    EXPECT_EQ(BrowserThumbnailCache::getThumbnailPath("/v/a.K7Q|still|3", ""),
              settings() + "/Cache/Thumbnail//v/a.K7Q/still/3.png");
    // A colon also becomes a slash, in the clip path and the project path alike, so "C:/v" turns
    // into "C//v".
    EXPECT_EQ(BrowserThumbnailCache::getThumbnailPath("C:/v/a.K7Q", "/p/x:y.plx"),
              settings() + "/Cache/Project//p/x/y.plx/Thumbnail/C//v/a.K7Q.png");
    // Paths from project files may not climb out of the cache folder.
    for (auto const& [path, projectPath] : {std::pair<QString, QString>{"/v/../../../etc/a.K7Q", ""},
                                            {"/v/a.K7Q|..|..|x", ""},
                                            {"/v/a.K7Q", "/p/../../x.plx"},
                                            {"/v/a.K7Q", "/p/x.plx:..:.."}})
        EXPECT_TRUE(BrowserThumbnailCache::getThumbnailPath(path, projectPath).isEmpty())
            << path.toStdString();
    store("/v/..|..|..|escaped.K7Q", "");
    // Taken literally, the path would go from Cache/Thumbnail/v up three levels, through Thumbnail
    // and Cache, and end in the settings folder. The next check covers a climb one level shorter.
    EXPECT_FALSE(QFileInfo::exists(settings() + "/escaped.K7Q.png"));
    EXPECT_FALSE(QFileInfo::exists(settings() + "/Cache/escaped.K7Q.png"));
}

TEST_F(ThumbnailCache, AStoredPictureIsReusedUntilItsSourcesChange)
{
    EXPECT_TRUE(lookup(clip, "").isNull()) << "nothing stored yet";
    store(clip, "");
    QImage const found = lookup(clip, "");
    ASSERT_FALSE(found.isNull());
    // The loaded image may come back in another pixel format, so it is converted before comparing.
    EXPECT_EQ(found.convertToFormat(QImage::Format_RGB32), picture());

    // The file browser's and the project's entries are separate files.
    EXPECT_TRUE(lookup(clip, project).isNull());
    store(clip, project);
    EXPECT_FALSE(lookup(clip, project).isNull());

    QString const file = BrowserThumbnailCache::getThumbnailPath(clip, project);
    // No sidecar exists yet, but its entry is still written with an empty value. That is what lets
    // a sidecar made later count as a change.
    EXPECT_EQ(pngTexts(file), "clip_time=" + BrowserThumbnailCache::getClipModifiedTime(clip) +
                                  ";project_time=" + BrowserThumbnailCache::getProjectModifiedTime(project) +
                                  ";vmk_time=");
    EXPECT_FALSE(pngTexts(BrowserThumbnailCache::getThumbnailPath(clip, "")).contains("project_time"));

    // A sidecar made later, a touched project and a touched clip each invalidate.
    writeFile(sidecar);
    EXPECT_TRUE(lookup(clip, project).isNull());
    EXPECT_TRUE(lookup(clip, "").isNull());
    // Both entries are saved again to record the sidecar's time, so that the next miss can only
    // come from the project.
    store(clip, project);
    store(clip, "");
    EXPECT_FALSE(lookup(clip, project).isNull());
    // This makes the project older than the recorded time, and the entry is still refused: any
    // difference counts, not just a newer file.
    age(project, 20);
    EXPECT_TRUE(lookup(clip, project).isNull());
    EXPECT_FALSE(lookup(clip, "").isNull()) << "without a project its time is not compared";
    age(clip, 20);
    EXPECT_TRUE(lookup(clip, "").isNull());
}

TEST_F(ThumbnailCache, ErrorPicturesAreRefusedAndOtherKindsStoreAnEmptySidecarTime)
{
    QImage bad = picture();
    // The text under the "error" key is what marks the picture; its pixels are the same as those
    // of a good one.
    bad.setText("error", "bad_clip");
    store(clip, "", bad);
    EXPECT_FALSE(QFileInfo::exists(BrowserThumbnailCache::getThumbnailPath(clip, "")));

    QString const audio = folder + "/tone.wav";
    writeFile(audio);
    // A matching sidecar is put beside the audio file to show that it is ignored for this kind:
    // its time stays empty and the stored picture is still found.
    writeFile(folder + "/tone.VMK");
    EXPECT_TRUE(BrowserThumbnailCache::getVmkModifiedTime(audio).isEmpty());
    store(audio, "");
    EXPECT_TRUE(pngTexts(BrowserThumbnailCache::getThumbnailPath(audio, "")).endsWith(";vmk_time="));
    EXPECT_FALSE(lookup(audio, "").isNull());
}

TEST_F(ThumbnailCache, ConcurrentSavesLeaveOneWholePicture)
{
    // Many saves of one entry racing with lookups: every answer is a whole picture or none.
    QImage other = picture();
    other.fill(Qt::red);
    // Sized once up front, because the tasks keep pointers to the elements and the vector must not
    // move them.
    std::vector<Answer> answers(20);
    for (int i = 0; i < 20; ++i) {
        // Even rounds save the red picture and odd rounds the blue one, so a file mixed from two
        // saves would equal neither.
        cache.addThumbnail(clip, i % 2 ? picture() : other, "");
        cache.getThumbnail(boost::make_shared<TOVA::LazyClip>(clip, 0), "", &answers[i], SLOT(take(QImage)));
    }
    cache.waitForDone();
    QCoreApplication::processEvents();
    for (Answer const& answer : answers) {
        ASSERT_EQ(answer.count, 1);
        // A lookup that runs before the first save has finished may rightly find nothing.
        if (!answer.image.isNull()) {
            QImage const seen = answer.image.convertToFormat(QImage::Format_RGB32);
            EXPECT_TRUE(seen == picture() || seen == other.convertToFormat(QImage::Format_RGB32));
        }
    }
    QDir const cacheFolder = QFileInfo(BrowserThumbnailCache::getThumbnailPath(clip, "")).absoluteDir();
    // All twenty saves share one path, so exactly one file may remain.
    EXPECT_EQ(cacheFolder.entryList(QDir::Files).size(), 1) << "no temporary file left behind";
}

} // namespace

#include "BrowserThumbnailCacheTest.moc"
