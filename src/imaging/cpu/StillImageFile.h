#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct _Image;
struct _ExceptionInfo;
struct tiff;

namespace ZarnImageProcessing {

// One still file opened with GraphicsMagick, the one way still files reach the library. Paths may come
// from sidecars, so only an absolute regular file with a still extension is read, and always through the
// coder its extension names ("TIFF:", "DPX:"): no "|command", delegate or coder guessed from the contents.
class StillImageFile
{
public:
    StillImageFile();
    ~StillImageFile();
    StillImageFile(StillImageFile const&) = delete;
    StillImageFile& operator=(StillImageFile const&) = delete;

    // The name handed to the library, or empty when the path is refused.
    static std::string readName(std::string const& path);

    // False when the path is refused or the library gives no image; reason() and description() then tell why.
    bool read(std::string const& path);
    // As read, but only the header: the size and attributes are there, no pixels.
    bool readHeader(std::string const& path);
    unsigned long columns() const;
    unsigned long rows() const;
    // A header attribute ("DPX:mp.frame.rate", "DPX:tv.time.code"); empty when absent.
    std::string attribute(char const* key) const;
    // Copies the region at 0,0 of width by height into the buffer, channels by map ("RGB", "BGRA", "BGR"),
    // as 8 or 16-bit samples. Refused when the region lies outside the image or the buffer is too small.
    bool dispatch(unsigned long width, unsigned long height, char const* map, bool sixteenBit, void* buffer,
                  std::uint64_t bufferSize);
    // The same region as floating-point RGB, three samples a pixel: a TIFF of floating-point samples as it
    // holds them, values above 1 and below 0 kept (the library's own reading stops them at 0 and 1); any
    // other still by its samples over 0 to 1.
    bool dispatchFloat(unsigned long width, unsigned long height, float* buffer, std::uint64_t count);

    std::string const& reason() const { return m_reason; }
    std::string const& description() const { return m_description; }

private:
    bool open(std::string const& path, bool headerOnly);
    void takeException();
    bool dispatchFloatTiff(::tiff* file, std::string const& message, unsigned long width,
                           unsigned long height, float* buffer);

    _Image* m_image = nullptr;
    // A header read holds no pixels to hand out.
    bool m_headerOnly = false;
    std::string m_path;
    std::unique_ptr<_ExceptionInfo> m_exception;
    std::string m_reason;
    std::string m_description;
};

// The frame rate of a DPX sequence from its header text: a finite rate from 1 to 1000, over 1001; any
// other text gives 24000/1001.
struct StillSequenceFrameRate
{
    std::uint64_t numerator = 24000;
    std::uint64_t denominator = 1001;
    double rate = 24000.0 / 1001.0;
};
StillSequenceFrameRate dpxFrameRate(std::string const& text);

// The time code of a DPX file's television header as stored: eight BCD digits, hour tens highest, with the
// flag bits they carry (the still library's text of it drops or misreads them). None when the header does
// not read or holds no time code (all ones).
std::optional<std::uint32_t> dpxTimeCodeWord(std::string const& path);

} // namespace ZarnImageProcessing
