#pragma once
// Frames built by the tests: images of the pixel types the scopes read, filled pixel by pixel, their
// decode marked as ended; and the log lines written meanwhile.
#include "core/Logger.h"
#include "frames/TovaZarnImage.h"
#include "support/CapturingLogSink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <boost/make_shared.hpp>

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace scopestest {

struct Rgb8
{
    unsigned r, g, b;
};

// Writes one pixel of the given type from 8-bit levels, so that the analysis reads back exactly these.
inline void writePixel(ZarnImage::PixelType type, unsigned char* p, Rgb8 c)
{
    switch (type) {
    case ZarnImage::RGB16I: {
        // The low byte carries noise the level must ignore.
        std::uint16_t const s[3] = {std::uint16_t(c.r * 256 + 255), std::uint16_t(c.g * 256 + 17),
                                    std::uint16_t(c.b * 256)};
        std::memcpy(p, s, sizeof s);
        break;
    }
    case ZarnImage::BGRA8:
        p[0] = (unsigned char)c.b, p[1] = (unsigned char)c.g, p[2] = (unsigned char)c.r, p[3] = 0x5A;
        break;
    case ZarnImage::BGR8:
        p[0] = (unsigned char)c.b, p[1] = (unsigned char)c.g, p[2] = (unsigned char)c.r;
        break;
    case ZarnImage::RGB10: {
        // Ten bits per channel, big-endian word; the two low bits of each channel set as noise.
        std::uint32_t const word = ((c.r << 2 | 3u) << 22) | ((c.g << 2 | 3u) << 12) | ((c.b << 2 | 3u) << 2);
        p[0] = (unsigned char)(word >> 24), p[1] = (unsigned char)(word >> 16);
        p[2] = (unsigned char)(word >> 8), p[3] = (unsigned char)word;
        break;
    }
    default:
        std::memset(p, 0xFF, ZarnImage::getBytesPerChannel(type) * ZarnImage::getNumChannels(type));
    }
}

inline std::uint64_t bytesPerPixel(ZarnImage::PixelType type)
{
    return ZarnImage::getBytesPerChannel(type) * ZarnImage::getNumChannels(type);
}

using Fill = std::function<Rgb8(int x, int y)>;

inline boost::shared_ptr<TOVA::TovaZarnImage> makeImage(int width, int height, ZarnImage::PixelType type,
                                                        Fill const& fill)
{
    auto image = boost::make_shared<TOVA::TovaZarnImage>(std::uint64_t(width), std::uint64_t(height), type);
    auto* bytes = reinterpret_cast<unsigned char*>(image->getImageBuffer());
    std::uint64_t const bpp = bytesPerPixel(type);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            writePixel(type, bytes + (std::uint64_t(y) * std::uint64_t(width) + std::uint64_t(x)) * bpp,
                       fill(x, y));
    image->beginAsync();
    image->endAsync(true, QString());
    return image;
}

inline boost::shared_ptr<TOVA::TovaZarnImage> makeFlat(int width, int height, ZarnImage::PixelType type,
                                                       Rgb8 c)
{
    return makeImage(width, height, type, [c](int, int) { return c; });
}

inline bool processUntil(std::function<bool()> const& condition, int milliseconds = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

class CapturedLog
{
public:
    CapturedLog() : lines(new pellix::test::CapturingSink)
    {
        Logger::Instance().setLogLevel(11);
        Logger::Instance().addSink(lines);
    }
    ~CapturedLog() { Logger::Instance().removeAllSinks(); }
    // The level of the first line holding the text, 0 when none does.
    int levelOf(std::string const& text)
    {
        std::lock_guard<std::mutex> lock(lines->mutex);
        for (auto const& line : lines->lines)
            if (line.second.find(text) != std::string::npos)
                return line.first;
        return 0;
    }
    boost::shared_ptr<pellix::test::CapturingSink> lines;
};

} // namespace scopestest
