// Pictures as ffmpeg decodes them, for holding our exports against an outside reader.
#pragma once

#include <QString>

#include <vector>

namespace pellix::test {

// RGB samples of a picture file's first frame as ffmpeg decodes it (after the filter, when one is given),
// 0..1 from 16 bits; empty (and a failure noted) when ffmpeg gives nothing.
std::vector<float> ffmpegFrameSamples(QString const& path, QString const& filter = QString());

struct SampleDifference
{
    double mean = 0, worst = 0;
};

// The mean and largest absolute difference of two sample lists of one size (a failure is noted otherwise).
SampleDifference sampleDifference(std::vector<float> const& a, std::vector<float> const& b);

} // namespace pellix::test
