// Sound and list jobs whose thread finds no memory: the job ends with that reason and leaves no file, the
// program goes on, and the same job asked again writes whole.
#include "export/jobs/ExportJobALE.h"
#include "export/jobs/ExportJobBWF.h"

#include "JobsTestSupport.h"
#include "audio/ClipExternalAudio.h"
#include "audio/WavFileBuilder.h"
#include "clip/kinds/K7QClip.h"
#include "export/formats/ExportPreset.h"
#include "export/jobs/ZarnImageProcessor.h"
#include "support/ThreadAllocations.h"

#include <QDirIterator>
#include <QFileInfo>

#include <functional>
#include <memory>

namespace {

// Given to the job as its object name and to the allocation failure as its target. The two must be
// the same, or the failure would strike no thread of the job.
constexpr char JobThread[] = "NoMemoryJob";

class ExportJobNoMemoryTest : public JobsTest
{
protected:
    // A clip with a matched two-channel WAV.
    boost::shared_ptr<TOVA::K7QClip> clip()
    {
        // 24 frames are one second: 24 × 2000 + 4800 = 52800 samples, enough to be written as a
        // whole file in the second run.
        JobsClipOptions options;
        options.frames = 24;
        options.audio = true;
        auto made = generatedClip(options);
        std::string const wav = home.file("take" + std::to_string(clipNumber) + ".wav");
        pellix::test::WavFileBuilder()
            .fmt(1, 2, 48000, 24)
            .bext("", "2026-12-19", 0)
            .data(pellix::test::WavFileBuilder::samples(24 * 2000 + 4800, 2, 3))
            .write(wav);
        auto const audio = boost::dynamic_pointer_cast<ClipExternalAudio>(made->getBaseAudio());
        EXPECT_TRUE(audio);
        if (audio)
            audio->setExternalAudioFile(QString::fromStdString(wav), QStringLiteral("id"), 0, 0, 0);
        return made;
    }

    // One helper for both kinds: AVID with the list alone, or BWF with 32 track bits set, since an
    // empty mask would be refused before anything is written.
    static ExportPresetPtr preset(bool ale)
    {
        auto p = boost::make_shared<ExportPreset>();
        auto format = boost::make_shared<ExportFormat>();
        if (ale) {
            format->formatType = ExportFormat::AVID;
            format->avidAleOnly = true;
        } else {
            format->formatType = ExportFormat::BWF;
            format->trackAudioMask = 0xFFFFFFFFu;
        }
        p->formats.append(format);
        return p;
    }

    // Looks into sub-folders because the BWF job puts its file in a folder of its own. Hidden
    // files count as remains; empty folders do not.
    static QStringList filesUnder(QString const& folder)
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }
};

TEST_F(ExportJobNoMemoryTest, AJobWhoseThreadFindsNoMemoryEndsSayingSoLeavesNoFileAndRunsWholeAgain)
{
    struct Case
    {
        char const* name;
        bool ale;
        // Returns the base type, so one body can name, run and judge both kinds of job.
        std::function<std::unique_ptr<BatchJob>(boost::shared_ptr<TOVA::Clip>)> make;
    } const cases[] = {
        {"an ALE list", true,
         [](boost::shared_ptr<TOVA::Clip> c) { return std::make_unique<ExportJobALE>(c, preset(true)); }},
        {"a clip's sound as BWF", false,
         [](boost::shared_ptr<TOVA::Clip> c) { return std::make_unique<ExportJobBWF>(c, preset(false)); }},
    };
    QString const noMemory = ZarnImageProcessor::getErrorString(ZarnImageProcessor::OutOfMemory);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The same clip serves both runs, which also shows that the failed one did not spoil it.
        auto const shot = clip();
        QString const out = folder(QString::fromLatin1(c.ale ? "ale" : "bwf"));
        auto const run = [&](bool failing) {
            auto job = c.make(shot);
            // Set before the job runs, so that its thread can be told apart from the test's own.
            job->setObjectName(QString::fromLatin1(JobThread));
            job->setName(QStringLiteral("A001"));
            job->setFolder(out + QLatin1Char('/'));
            if (failing) {
                // The next allocation on the job's thread finds no memory; what the failure frees lets the
                // rest of the thread go on, as it does when the memory runs out.
                pellix::test::NoMemoryOnThread noMemory(JobThread, pellix::test::NoMemoryOnThread::Once);
                runJob(*job);
                // Proves that the failure did strike; otherwise the job would have ended for some
                // other reason. The failure is in force only within this block.
                EXPECT_EQ(noMemory.failures(), 1) << "the job's thread allocated nothing";
            } else {
                runJob(*job);
            }
            return job;
        };
        auto const failed = run(true);
        EXPECT_EQ(failed->getStatus(), BatchJob::FinishedWithError);
        EXPECT_EQ(failed->getDescription(), noMemory);
        // Checked before the second run, which writes into the same folder.
        EXPECT_EQ(filesUnder(out), QStringList()) << "a file is left as if written";

        auto const again = run(false);
        EXPECT_EQ(again->getStatus(), BatchJob::Finished) << again->getDescription().toStdString();
        // Files are counted rather than named, because a folder left by the failed run may give
        // the second BWF export a numbered one. Exactly one also means that nothing of the first
        // run turned up late.
        EXPECT_EQ(filesUnder(out).size(), 1) << filesUnder(out).join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
