/*
 * Supplies the parts an exporter test is built from and the means to check its output. A test
 * derives from WritersTest, takes a folder from it, makes settings with groupFor, wraps images
 * with frameOf, and reads the results back with filesIn, readAll or runTool. Pixels come from a
 * formula of x, y and channel, and bigEndianSamples applies the same formula to produce the
 * expected bytes. RecordingJob and the fixture's log sink gather what happens during the run.
 */
#pragma once
// What the exporter suites share: a job that records the frames reported to it, images filled by a
// formula, the run's settings group, the log lines, and running an outside tool.

#include "clip/ClipMetadataStore.h"
#include "core/Logger.h"
#include "core/ScopedLoggerState.h"
#include "export/formats/ExportOutputOptions.h"
#include "export/jobs/ExportJob.h"
#include "export/jobs/MediaFrame.h"
#include "frames/TovaZarnImage.h"
#include "support/CapturingLogSink.h"
#include "support/TempDir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

// Stands in the global namespace beside QString, where GoogleTest's lookup finds it, so failures
// show readable text.
inline void PrintTo(QString const& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace writertest {

// Records the completions the exporters send, from any thread.
class RecordingJob : public ExportJob
{
public:
    void processingComplete(int frame, bool ok) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        processed.emplace_back(frame, ok);
    }
    void bufferComplete(int frame, bool ok) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        buffers.emplace_back(frame, ok);
    }
    // Frame -> result, in frame order.
    std::map<int, bool> results()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A map built from a range keeps the first entry for a key: after (3, true) and (3, false)
        // frame 3 reads true. A frame reported twice therefore shows up in processedCount, not
        // here.
        return {processed.begin(), processed.end()};
    }
    std::size_t processedCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return processed.size();
    }

    // The lists are public, so code that reads them directly must hold this lock while exporters
    // may still report.
    std::mutex mutex;
    std::vector<std::pair<int, bool>> processed;
    std::vector<std::pair<int, bool>> buffers;
};

// A 16-bit interleaved RGB image whose sample (x, y, c) is sample(x, y, c).
inline boost::shared_ptr<TOVA::TovaZarnImage>
rgb16Image(int width, int height, std::function<std::uint16_t(int, int, int)> const& sample)
{
    auto image = boost::make_shared<TOVA::TovaZarnImage>(std::uint64_t(width), std::uint64_t(height),
                                                         ZarnImage::RGB16I);
    // Rows are packed without padding. In an image 4 wide, sample (1, 2, 1) is at (2 * 4 + 1) * 3
    // + 1 = 28.
    std::uint16_t* p = image->getImageBuffer();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                p[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3 + std::size_t(c)] =
                    sample(x, y, c);
    return image;
}

// The three factors differ, so swapped axes or channels change the values. The mask wraps large
// sums: x = 70 gives 68390, which becomes 2854.
inline std::uint16_t ramp(int x, int y, int c)
{
    return std::uint16_t((x * 977 + y * 131 + c * 20011) & 0xFFFF);
}

// The samples as big-endian 16-bit values: three planes (rows top first or bottom first) or interleaved.
inline QByteArray bigEndianSamples(int width, int height,
                                   std::function<std::uint16_t(int, int, int)> const& sample, bool planar,
                                   bool bottomUp)
{
    QByteArray bytes;
    // Shifting puts the high byte first on any machine: 0x1234 becomes 12 34.
    auto put = [&](std::uint16_t v) {
        bytes.append(char(v >> 8));
        bytes.append(char(v & 0xFF));
    };
    if (planar) {
        // The channel is the outermost loop, so one plane is finished before the next begins. With
        // bottomUp, r = 0 reads row height - 1.
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < height; ++r)
                for (int x = 0; x < width; ++x)
                    put(sample(x, bottomUp ? height - 1 - r : r, c));
    } else {
        // Interleaved rows go top first, whatever bottomUp says.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    put(sample(x, y, c));
    }
    return bytes;
}

inline SettingsGroup groupFor(QString const& folder, QString const& name, int fileCreationMode = 0)
{
    SettingsGroup group;
    group.outputOptions = boost::make_shared<ExportOutputOptions>();
    // Adds the closing slash when it is missing, so a path from WritersTest::folder can be passed
    // as it is.
    group.outputOptions->folder = folder.endsWith('/') ? folder : folder + '/';
    group.outputOptions->name = name;
    group.outputOptions->frameNumberWidth = 4;
    group.outputOptions->fileCreationMode = fileCreationMode;
    group.clipMetadata = boost::make_shared<ClipMetadataStore>();
    return group;
}

inline MediaFrame frameOf(SettingsGroup const& group, boost::shared_ptr<TOVA::TovaZarnImage> image,
                          std::int64_t index, boost::shared_ptr<TOVA::Clip> clip = {})
{
    // The index is passed twice, so the two numbers a frame takes are equal in these tests. The
    // clip may be left empty.
    return make_mediaframe(std::move(clip), group, std::move(image), index, index,
                           OutputTransformSettings::OutputTransformSettings_t());
}

inline QByteArray readAll(QString const& path)
{
    QFile file(path);
    // A missing file and an empty one give the same answer; where that matters, test for existence
    // as well.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The tool's standard output (and error, merged), or empty when it could not run.
inline QByteArray runTool(QString const& program, QStringList const& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Waits up to ten minutes. On a timeout or a failed start exitCode is not written, so the
    // caller must give it a starting value.
    if (!process.waitForFinished(600000))
        return {};
    if (exitCode)
        *exitCode = process.exitCode();
    return process.readAll();
}

// The files directly in a folder, hidden ones too, sorted.
inline QStringList filesIn(QString const& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class WritersTest : public ::testing::Test
{
protected:
    WritersTest() : lines(boost::make_shared<pellix::test::CapturingSink>())
    {
        // The settings changed here are global to the process, so tests that use this fixture
        // cannot share a process in parallel threads.
        Logger::Instance().setLogLevel(11);
        Logger::Instance().addSink(lines);
    }
    // Takes off every sink, including one a test added itself.
    ~WritersTest() override { Logger::Instance().removeAllSinks(); }

    QString folder(QString const& name = QStringLiteral("out")) const
    {
        QString const path = QString::fromStdString(temp.path()) + '/' + name;
        // An existing folder is fine, so asking twice for the same name gives the same path.
        QDir().mkpath(path);
        return path;
    }
    bool logged(std::string const& text) { return lines->contains(text); }

    // Declared first, so it is built before the constructor body touches the logger and destroyed
    // after the sinks are removed. Keep it ahead of the other members.
    ScopedLoggerState loggerState;
    pellix::test::TempDir temp;
    boost::shared_ptr<pellix::test::CapturingSink> lines;
};

} // namespace writertest
