// Pictures as ffmpeg decodes them, for holding our exports against an outside reader.
#pragma once

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellix::test {

// RGB samples of a picture file's first frame as ffmpeg decodes it (after the filter, when one is given),
// 0..1 from 16 bits; empty, with ffmpeg's words in `error`, when it gives nothing.
std::vector<float> decodeWithFfmpeg(QString const& path, QString const& filter, std::string& error);

struct SampleDifference
{
    double mean = 0, worst = 0;
    bool sameSize = true;
};

// Each frame's digest of the picture files the glob names, as ffmpeg's framemd5 gives them, in the order of
// their names; empty when ffmpeg reads none.
QStringList ffmpegFrameDigests(QString const& glob);

// The mean and largest absolute difference of two sample lists over the length they share.
SampleDifference compareSamples(std::vector<float> const& a, std::vector<float> const& b);

// The assertions stay in the header: this library carries no copy of gtest, the test program's is the one.
inline std::vector<float> ffmpegFrameSamples(QString const& path, QString const& filter = QString())
{
    std::string error;
    std::vector<float> samples = decodeWithFfmpeg(path, filter, error);
    EXPECT_FALSE(samples.empty()) << path.toStdString() << ": " << error;
    return samples;
}

inline SampleDifference sampleDifference(std::vector<float> const& a, std::vector<float> const& b)
{
    SampleDifference const d = compareSamples(a, b);
    EXPECT_TRUE(d.sameSize) << a.size() << " samples against " << b.size();
    return d;
}

} // namespace pellix::test
