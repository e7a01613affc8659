/*
 * Exercises the jobs that write a clip segment, using real files in a temporary folder. The
 * Segment fixture holds what its jobs share: the folders, the file handle and the statuses
 * reported back. Jobs go through writeK7QDataToFile on the test's own thread in the order header,
 * image, close, because the header job opens the file and the close job closes it and moves the
 * folder. The tests then compare the reported statuses with what is on disk.
 */
#include "camera/stream/K7QFileWriteJob.h"

#include "camera/stream/StreamRecorder.h"
#include "imaging/core/CpuMemoryPool.h"
#include "support/TempDir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using K7QStreamServer::K7QFileWriteJob;
using K7QStreamServer::K7QSink;
using K7QStreamServer::ZarnFileInfo;

// Jobs made here keep pointers to pool and info->file, and their callback captures this, so they
// must not run after the Segment is gone.
struct Segment
{
    pellix::test::TempDir temp;
    K7QStreamServer::UuidGenerator uuids;
    ZarnImageProcessing::CpuMemoryPool pool{16 << 20};
    boost::shared_ptr<ZarnFileInfo> info{new ZarnFileInfo(uuids)};
    std::vector<K7QSink::Status> reported;

    // Creates the temp folder but not clipFolder, so a move finds its target name free unless a
    // test takes it first.
    Segment()
    {
        info->tempFolder = temp.path() + "/.A001_C001_0101AB";
        info->clipFolder = temp.path() + "/A001_C001_0101AB.VDF";
        info->fileName = "A001_C001_0101AB_001.K7Q";
        fs::create_directories(info->tempFolder);
    }
    // Closes a file that no close job has closed. This relies on the handle being null after a
    // close, since a second fclose on it would be undefined. The body runs before temp is
    // destroyed, so the file is closed by then.
    ~Segment()
    {
        if (info->file)
            std::fclose(info->file);
    }
    // The buffer is exactly as large as the data, so the job comes back full. A different fill
    // byte per job lets a test tell from the file which job wrote where.
    boost::shared_ptr<K7QFileWriteJob> job(int kind, size_t bytes, uint8_t fill)
    {
        boost::shared_ptr<K7QFileWriteJob> j(new K7QFileWriteJob(
            &pool, bytes, &info->file, info,
            [this](boost::shared_ptr<K7QFileWriteJob>, K7QSink::Status s) { reported.push_back(s); }));
        j->kind = kind;
        std::vector<char> data(bytes, char(fill));
        EXPECT_TRUE(j->addData(data.data(), bytes));
        return j;
    }
    std::string path() const { return info->tempFolder + "/" + info->fileName; }
};

TEST(K7QFileWriteJob, TakesOnlyChunksThatFitWhole)
{
    Segment s;
    // The empty callback is enough because this job is filled but never written.
    boost::shared_ptr<K7QFileWriteJob> j(new K7QFileWriteJob(&s.pool, 4096, &s.info->file, s.info, {}));
    std::vector<char> chunk(1024, 'x');
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(j->addData(chunk.data(), chunk.size()));
    // Four chunks of 1024 bytes reach the capacity of 4096, so even one more byte is refused and
    // the length stays as it was.
    EXPECT_TRUE(j->full());
    EXPECT_FALSE(j->addData(chunk.data(), 1));
    EXPECT_EQ(j->length, 4096u);
}

TEST(K7QFileWriteJob, WritesASegmentAndMovesTheClipAtTheEnd)
{
    Segment s;
    auto header = s.job(K7QFileWriteJob::FileHeaderJob, 4096, 1);
    header->openFile = true;
    auto image = s.job(K7QFileWriteJob::ImageJob, 8192, 2);
    auto close = s.job(K7QFileWriteJob::CloseJob, 4096, 3);
    close->closeFile = true;
    close->moveToFinal = true;
    for (const auto& j : {header, image, close})
        K7QStreamServer::writeK7QDataToFile(j, 0);
    EXPECT_EQ(s.reported, std::vector<K7QSink::Status>(3, K7QSink::Ok));
    // The count follows image jobs, not bytes or jobs: three jobs ran and one was an image.
    EXPECT_EQ(s.info->framesWritten, 1u);
    EXPECT_FALSE(fs::exists(s.info->tempFolder));
    const std::vector<uint8_t> bytes = pellix::test::fileBytes(s.info->clipFolder + "/" + s.info->fileName);
    ASSERT_EQ(bytes.size(), 16384u);
    // The jobs land back to back: header at 0, image at 4096, close at 4096 + 8192 = 12288, which
    // ends the file at 16384.
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[4096], 2);
    EXPECT_EQ(bytes[12288], 3);
}

TEST(K7QFileWriteJob, RemovesASegmentWithoutImages)
{
    struct Case
    {
        const char* name;
        bool otherSegment;
        bool folderLeft;
        bool moved;
    } const cases[] = {
        {"the clip's only file goes with its folder", false, false, false},
        {"an earlier segment keeps the clip, which is moved", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Segment s;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a job touches the folder.
        if (c.otherSegment)
            std::ofstream(s.info->tempFolder + "/A001_C001_0101AB_001.K7Q") << "frames";
        // Renamed before the header job runs, so that the segment under test is _002 and does not
        // overwrite the earlier _001.
        s.info->fileName = "A001_C001_0101AB_002.K7Q";
        auto header = s.job(K7QFileWriteJob::FileHeaderJob, 4096, 1);
        header->openFile = true;
        auto close = s.job(K7QFileWriteJob::CloseJob, 4096, 3);
        close->closeFile = true;
        close->moveToFinal = true;
        // No image job runs between these two, which is what makes the close job discard the
        // segment.
        K7QStreamServer::writeK7QDataToFile(header, 0);
        K7QStreamServer::writeK7QDataToFile(close, 0);
        // The temp folder vanishes in both cases, once by deletion and once by the move;
        // clipFolder tells the two apart.
        EXPECT_EQ(fs::exists(s.info->tempFolder), c.folderLeft);
        EXPECT_EQ(fs::exists(s.info->clipFolder), c.moved);
        if (c.moved) {
            EXPECT_TRUE(fs::exists(s.info->clipFolder + "/A001_C001_0101AB_001.K7Q"));
            EXPECT_FALSE(fs::exists(s.info->clipFolder + "/A001_C001_0101AB_002.K7Q"));
        }
    }
}

TEST(K7QFileWriteJob, MovesBesideATakenNameOrReportsTheFailure)
{
    pellix::test::CapturedStreamLog log;
    pellix::test::TempDir temp;
    const std::string from = temp.path() + "/.A001_C001_0315X7";
    const std::string to = temp.path() + "/A001_C001_0315X7.VDF";
    const std::string second = temp.path() + "/A001_C001_0315X7_2.VDF";
    fs::create_directories(from);
    // An empty folder is enough to make the name count as taken.
    fs::create_directories(to);
    EXPECT_TRUE(K7QFileWriteJob::MoveFileToFinalLocation(from, to));
    EXPECT_TRUE(fs::is_directory(second));
    EXPECT_FALSE(fs::exists(from));
    EXPECT_TRUE(log->has(8, "already exists.  Changed name to " + second));
    // Moved already by an earlier job: nothing to do.
    EXPECT_TRUE(K7QFileWriteJob::MoveFileToFinalLocation(from, to));
    // Both names taken: refused, nothing replaced.
    fs::create_directories(from);
    std::ofstream(from + "/clip.K7Q") << "x";
    // This time both the wanted name and its _2 variant exist, the latter from the first move.
    EXPECT_FALSE(K7QFileWriteJob::MoveFileToFinalLocation(from, to));
    EXPECT_TRUE(fs::exists(from + "/clip.K7Q"));

    // A failed move reaches the clip writer as status 7, and the thread goes on.
    Segment s;
    fs::create_directories(s.info->clipFolder);
    // Cutting the four characters of ".VDF" gives A001_C001_0101AB_2.VDF, the fallback name, so
    // the close job has nowhere to move to.
    fs::create_directories(s.info->clipFolder.substr(0, s.info->clipFolder.size() - 4) + "_2.VDF");
    auto header = s.job(K7QFileWriteJob::FileHeaderJob, 4096, 1);
    header->openFile = true;
    auto image = s.job(K7QFileWriteJob::ImageJob, 4096, 2);
    auto close = s.job(K7QFileWriteJob::CloseJob, 4096, 3);
    close->closeFile = true;
    close->moveToFinal = true;
    for (const auto& j : {header, image, close})
        K7QStreamServer::writeK7QDataToFile(j, 0);
    // The close job ran last, so its status is at the back. The segment must still be in the temp
    // folder, so a failed move loses no footage.
    EXPECT_EQ(s.reported.back(), K7QSink::OutputDirectoryNotVisible);
    EXPECT_TRUE(fs::exists(s.path()));
}

TEST(K7QFileWriteJob, ReportsASegmentThatCannotOpen)
{
    Segment s;
    // Without its folder the file cannot be created, and the header job is expected to report that
    // rather than make the folder again.
    fs::remove_all(s.info->tempFolder);
    auto header = s.job(K7QFileWriteJob::FileHeaderJob, 4096, 1);
    header->openFile = true;
    K7QStreamServer::writeK7QDataToFile(header, 0);
    ASSERT_EQ(s.reported.size(), 1u);
    EXPECT_EQ(s.reported[0], K7QSink::CreateFileError);
    // Later jobs of the segment write nothing.
    auto image = s.job(K7QFileWriteJob::ImageJob, 4096, 2);
    K7QStreamServer::writeK7QDataToFile(image, 0);
    // The open failure is reported once, by the header job; a later job that skips its write still
    // answers Ok.
    EXPECT_EQ(s.reported.back(), K7QSink::Ok);
    EXPECT_FALSE(fs::exists(s.info->clipFolder));
}

} // namespace
