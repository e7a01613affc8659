#pragma once
// What the movie and media exporter suites share: a generated raw clip with sound, and ffprobe's report.

#include "WritersTestSupport.h"
#include "clip/kinds/K7QClip.h"
#include "decode/sdk/Sdk.h"
#include "support/K7QFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdlib>

namespace writertest {

// Clip `number` in a folder of its own below `parent`: stereo sound at `sampleRate`, from 01:00:00:00
// (edge code 02:00:00:00). `used` receives the clip's description.
inline boost::shared_ptr<TOVA::K7QClip> generatedSoundClip(std::string const& parent, unsigned number,
                                                           std::uint32_t num, std::uint32_t den, std::uint64_t frames,
                                                           std::uint32_t sampleRate = 48000,
                                                           k7q::ClipSpec* used = nullptr)
{
    char const* sdk = std::getenv("K7QSDKPATH");
    EXPECT_EQ(K7QSDK::InitializeSdk(sdk ? sdk : "", K7QSDK::ApplicationOptions), 0);
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.clip = number;
    spec.fpsNumerator = num;
    spec.fpsDenominator = den;
    spec.audio = true;
    spec.audioTrack.sampleRate = sampleRate;
    double const rounded = std::round(double(num) / den);
    spec.absTimecodeStart = std::int64_t(3600 * rounded);
    spec.edgeTimecodeStart = std::int64_t(7200 * rounded);
    std::string const where = parent + "/clip" + std::to_string(number);
    QDir().mkpath(QString::fromStdString(where));
    auto made =
        boost::make_shared<TOVA::K7QClip>(QString::fromStdString(pellix::test::makeK7QClip(where, spec, frames)));
    EXPECT_TRUE(made->is_loaded());
    if (used)
        *used = spec;
    return made;
}

// ffprobe's streams and format of a file, with any further arguments before the path.
inline QJsonObject probeJson(QString const& path, QStringList const& more = {})
{
    return QJsonDocument::fromJson(runTool("ffprobe", QStringList{"-v", "error"} + more +
                                                          QStringList{"-show_streams", "-show_format", "-of", "json", path}))
        .object();
}

} // namespace writertest
