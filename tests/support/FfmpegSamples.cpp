/*
 * Runs the ffmpeg program as a child process and turns what it prints into values a test can
 * compare. Decoding and digests each wait up to ten minutes and then parse standard output; an
 * empty result stands for failure. compareSamples works on two such sample lists and starts no
 * process.
 */
#include "support/FfmpegSamples.h"

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace pellix::test {

std::vector<float> decodeWithFfmpeg(QString const& path, QString const& filter, std::string& error)
{
    QStringList args{"-v", "error", "-i", path};
    if (!filter.isEmpty())
        args << "-vf" << filter;
    args += QStringList{"-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb48le", "-"};
    QProcess decode;
    decode.start(QStringLiteral("ffmpeg"), args);
    bool const finished = decode.waitForFinished(600000);
    QByteArray const bytes = decode.readAllStandardOutput();
    if (!finished || bytes.isEmpty()) {
        error = finished ? decode.readAllStandardError().toStdString() : std::string("ffmpeg did not finish");
        return {};
    }
    // Two little-endian bytes make a sample, copied straight into a native integer, so the host
    // must be little-endian too: FF FF gives 65535 and 1.0, 00 80 gives 32768 and about 0.5.
    std::vector<float> samples(std::size_t(bytes.size()) / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::uint16_t v;
        std::memcpy(&v, bytes.constData() + 2 * i, 2);
        samples[i] = float(v) / 65535.0f;
    }
    return samples;
}

QStringList ffmpegFrameDigests(QString const& glob)
{
    QProcess digest;
    digest.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-pattern_type", "glob", "-i", glob, "-f", "framemd5", "-"});
    if (!digest.waitForFinished(600000))
        return {};
    QStringList digests;
    // framemd5 marks its header lines with '#' and puts the hash in the last comma-separated
    // field.
    for (QByteArray const& line : digest.readAllStandardOutput().split('\n'))
        if (!line.isEmpty() && !line.startsWith('#'))
            digests << QString::fromLatin1(line.split(',').last().trimmed());
    return digests;
}

SampleDifference compareSamples(std::vector<float> const& a, std::vector<float> const& b)
{
    SampleDifference d;
    d.sameSize = a.size() == b.size();
    std::size_t const n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        double const e = std::fabs(double(a[i]) - double(b[i]));
        d.mean += e;
        d.worst = std::max(d.worst, e);
    }
    // With no shared samples both figures stay 0 and nothing is divided by zero.
    if (n)
        d.mean /= double(n);
    return d;
}

} // namespace pellix::test
