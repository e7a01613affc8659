#include "imaging/cpu/StillImageFile.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>

extern "C" {
#include <magick/api.h>
}

namespace ZarnImageProcessing {

namespace {

void initialiseLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { InitializeMagick(nullptr); });
}

char const* coderFor(std::filesystem::path const& path)
{
    std::string extension = path.extension().string();
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".tif" || extension == ".tiff")
        return "TIFF:";
    if (extension == ".dpx")
        return "DPX:";
    return nullptr;
}

} // namespace

StillImageFile::StillImageFile() : m_exception(std::make_unique<ExceptionInfo>())
{
    initialiseLibrary();
    GetExceptionInfo(m_exception.get());
}

StillImageFile::~StillImageFile()
{
    if (m_image)
        DestroyImage(m_image);
    DestroyExceptionInfo(m_exception.get());
}

std::string StillImageFile::readName(std::string const& path)
{
    std::filesystem::path const file(path);
    char const* coder = coderFor(file);
    std::error_code error;
    if (!coder || !file.is_absolute() || !std::filesystem::is_regular_file(file, error) || error)
        return {};
    std::string name = coder + path;
    // The library's file name has a fixed capacity: a longer path is refused, not cut.
    if (name.size() >= MaxTextExtent)
        return {};
    return name;
}

void StillImageFile::takeException()
{
    m_reason = m_exception->reason ? m_exception->reason : "";
    m_description = m_exception->description ? m_exception->description : "";
}

bool StillImageFile::read(std::string const& path)
{
    std::string const name = readName(path);
    if (name.empty()) {
        m_reason = "Refused path";
        m_description = "not an absolute regular TIFF or DPX file: " + path;
        return false;
    }
    ImageInfo* info = CloneImageInfo(nullptr);
    if (!info)
        return false;
    std::memcpy(info->filename, name.c_str(), name.size() + 1);
    // A TIFF of associated alpha holds its picture over black: the library would divide it by the alpha,
    // clipping what passes white, where the frame is its colour samples as stored.
    if (name.rfind("TIFF:", 0) == 0 && !AddDefinitions(info, "tiff:alpha=unassociated", m_exception.get())) {
        takeException();
        DestroyImageInfo(info);
        return false;
    }
    m_image = ReadImage(info, m_exception.get());
    DestroyImageInfo(info);
    if (!m_image) {
        takeException();
        return false;
    }
    return true;
}

unsigned long StillImageFile::columns() const
{
    return m_image ? m_image->columns : 0;
}

unsigned long StillImageFile::rows() const
{
    return m_image ? m_image->rows : 0;
}

std::string StillImageFile::attribute(char const* key) const
{
    if (!m_image)
        return {};
    ImageAttribute const* value = GetImageAttribute(m_image, key);
    return value && value->value ? std::string(value->value) : std::string();
}

bool StillImageFile::dispatch(unsigned long width, unsigned long height, char const* map, bool sixteenBit,
                              void* buffer, std::uint64_t bufferSize)
{
    if (!m_image || !buffer || width == 0 || height == 0 || width > m_image->columns ||
        height > m_image->rows) {
        m_reason = "Size mismatch";
        m_description = "the file is smaller than the sequence's frames";
        return false;
    }
    std::uint64_t needed = 0;
    std::uint64_t const sample = sixteenBit ? 2 : 1;
    if (__builtin_mul_overflow(std::uint64_t(width), std::uint64_t(height), &needed) ||
        __builtin_mul_overflow(needed, std::uint64_t(std::strlen(map)) * sample, &needed) ||
        needed > bufferSize) {
        m_reason = "Buffer too small";
        m_description = "the decode buffer does not hold the frame";
        return false;
    }
    if (!DispatchImage(m_image, 0, 0, width, height, map, sixteenBit ? ShortPixel : CharPixel, buffer,
                       m_exception.get())) {
        takeException();
        return false;
    }
    return true;
}

StillSequenceFrameRate dpxFrameRate(std::string const& text)
{
    StillSequenceFrameRate result;
    if (text.empty())
        return result;
    char* end = nullptr;
    float const rate = std::strtof(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(rate) || rate < 1.0f || rate > 1000.0f)
        return result;
    result.rate = rate;
    result.denominator = 1001;
    result.numerator = std::uint64_t(std::llround(double(rate) * 1001.0));
    return result;
}

} // namespace ZarnImageProcessing
