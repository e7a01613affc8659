/*
 * Decodes TIFF and DPX stills through GraphicsMagick, with libtiff beside it for cases that
 * library would render wrongly. open checks the path, screens a TIFF's sample format and strip
 * layout, then reads the header or the whole picture into m_image; the dispatch methods copy
 * pixels out and need a full read first. Floating-point TIFFs are reopened by path and their
 * stored samples copied directly. A file refused by these checks leaves a reason and a description
 * in the object. Two free functions turn a DPX rate text into a fraction and fetch a DPX time code
 * word straight from the file.
 */
#include "imaging/cpu/StillImageFile.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>

extern "C" {
#include <magick/api.h>
}

#include <Imath/half.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace ZarnImageProcessing {

namespace {

// Runs the library's set-up once per process, however many objects are made; a second thread
// arriving meanwhile waits until it is done.
void initialiseLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { InitializeMagick(nullptr); });
}

// The prefix makes the library use that coder instead of choosing one itself. Case is ignored, so
// ".TIF" gives "TIFF:"; a null return means the extension is not accepted.
char const* coderFor(std::filesystem::path const& path)
{
    std::string extension = path.extension().string();
    // tolower is undefined for negative values, hence the cast through unsigned char.
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".tif" || extension == ".tiff")
        return "TIFF:";
    if (extension == ".dpx")
        return "DPX:";
    return nullptr;
}

// What libtiff says of one file, kept for the reason; its global handlers (the still library's own) are
// left alone.
int keepTiffMessage(TIFF*, void* data, char const*, char const* format, va_list args)
{
    // Longer messages are cut to 511 characters, and a later message replaces an earlier one.
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    *static_cast<std::string*>(data) = text;
    // A non-zero return tells libtiff that the message is handled, so its global handler is not
    // called.
    return 1;
}

int ignoreTiffWarning(TIFF*, void*, char const*, char const*, va_list)
{
    return 1;
}

// Owns a libtiff handle opened for reading. tiff stays null when the open fails, so callers test
// it before using field.
class TiffFile
{
public:
    explicit TiffFile(std::string const& path)
    {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (!options)
            return;
        // The handle keeps this pointer to message for as long as it is open, so the object must
        // stay where it is.
        TIFFOpenOptionsSetErrorHandlerExtR(options, &keepTiffMessage, &message);
        TIFFOpenOptionsSetWarningHandlerExtR(options, &ignoreTiffWarning, nullptr);
        tiff = TIFFOpenExt(path.c_str(), "r", options);
        TIFFOpenOptionsFree(options);
    }
    ~TiffFile()
    {
        if (tiff)
            TIFFClose(tiff);
    }
    // A copy would close the same handle twice, and its errors would still go to the first
    // object's message.
    TiffFile(TiffFile const&) = delete;
    TiffFile& operator=(TiffFile const&) = delete;

    // T must be the exact type libtiff stores for the tag, as the variadic call cannot check it: a
    // 16-bit tag needs std::uint16_t.
    template <typename T> T field(ttag_t tag) const
    {
        T value{};
        TIFFGetFieldDefaulted(tiff, tag, &value);
        return value;
    }

    TIFF* tiff = nullptr;
    std::string message;
};

// Where a TIFF's header lays out strips (or tiles) its file does not hold: colour planes said to be stored
// apart where the strips hold them together, a strip past the end. Read on, such a frame comes out as
// stripes. Empty when every strip holds bytes within the file.
std::string tiffLayoutFault(TIFF* tiff, std::uint64_t fileSize)
{
    // With planes stored apart the count covers all of them: 1080 rows in one-row strips make 3240
    // strips for three samples.
    bool const tiled = TIFFIsTiled(tiff) != 0;
    char const* const piece = tiled ? "tile" : "strip";
    std::uint32_t const count = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t samples = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    std::string const laid =
        "its header lays out " + std::to_string(count) + " " + piece + "s" +
        (planar == PLANARCONFIG_SEPARATE && samples > 1
             ? " (its " + std::to_string(samples) + " colour planes stored apart)"
             : std::string());
    // Each holds a byte at least: more than the file's bytes cannot be there, and are not walked.
    if (std::uint64_t(count) > fileSize)
        return laid + ", more than its " + std::to_string(fileSize) + " bytes can hold";
    for (std::uint32_t i = 0; i < count; ++i) {
        int error = 0;
        std::uint64_t const bytes = TIFFGetStrileByteCountWithErr(tiff, i, &error);
        // The offset is asked for only when the byte count could be read, so that an earlier error
        // is not overwritten.
        std::uint64_t const offset = error ? 0 : TIFFGetStrileOffsetWithErr(tiff, i, &error);
        if (error || bytes == 0)
            return laid + ", but " + piece + " " + std::to_string(i + 1) + " holds no bytes";
        // Testing the offset first keeps the subtraction from wrapping, and subtracting avoids an
        // overflow in offset + bytes. In a file of 1000 bytes, a strip of 101 bytes at offset 900
        // is refused, as 101 > 100.
        if (offset > fileSize || bytes > fileSize - offset)
            return laid + ", but " + piece + " " + std::to_string(i + 1) + " runs past the end of the file";
    }
    return {};
}

// One sample of a floating-point TIFF of the bits given.
float floatSample(unsigned char const* at, int bits)
{
    // Bits other than 16 are read as a 32-bit float, so the caller must admit just those two
    // sizes. memcpy is used because the sample may lie at an unaligned address.
    if (bits == 16) {
        std::uint16_t raw = 0;
        std::memcpy(&raw, at, 2);
        Imath::half h;
        h.setBits(raw);
        return float(h);
    }
    float value = 0;
    std::memcpy(&value, at, 4);
    return value;
}

} // namespace

StillImageFile::StillImageFile() : m_exception(std::make_unique<ExceptionInfo>())
{
    // The library is set up before its first other call.
    initialiseLibrary();
    GetExceptionInfo(m_exception.get());
}

StillImageFile::~StillImageFile()
{
    if (m_image)
        DestroyImage(m_image);
    DestroyExceptionInfo(m_exception.get());
}

// Gives the library's name for an acceptable file, such as "TIFF:/a/b.tif" for "/a/b.tif", and an
// empty string for a relative path, another extension or something that is not a regular file. The
// prefix also tells the other methods which format they have.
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

// Copies the texts, as the originals belong to the exception; a null one becomes an empty string.
void StillImageFile::takeException()
{
    m_reason = m_exception->reason ? m_exception->reason : "";
    m_description = m_exception->description ? m_exception->description : "";
}

bool StillImageFile::read(std::string const& path)
{
    return open(path, false);
}

bool StillImageFile::readHeader(std::string const& path)
{
    return open(path, true);
}

bool StillImageFile::open(std::string const& path, bool headerOnly)
{
    // The previous picture goes first, so after a failed open there is no image and columns and
    // rows give 0.
    if (m_image) {
        DestroyImage(m_image);
        m_image = nullptr;
    }
    m_headerOnly = headerOnly;
    std::string const name = readName(path);
    if (name.empty()) {
        m_reason = "Refused path";
        m_description = "not an absolute regular TIFF or DPX file: " + path;
        return false;
    }
    ImageInfo* info = CloneImageInfo(nullptr);
    if (!info)
        return false;
    // Kept because dispatchFloat opens the file a second time.
    m_path = path;
    // The copy includes the terminating zero; readName has refused names that would not fit.
    std::memcpy(info->filename, name.c_str(), name.size() + 1);
    // A TIFF of associated alpha holds its picture over black: the library would divide it by the alpha,
    // clipping what passes white, where the frame is its colour samples as stored.
    if (name.rfind("TIFF:", 0) == 0 && !AddDefinitions(info, "tiff:alpha=unassociated", m_exception.get())) {
        takeException();
        DestroyImageInfo(info);
        return false;
    }
    // The library reads signed samples as unsigned ones: every frame would come out at half its brightness.
    if (name.rfind("TIFF:", 0) == 0) {
        TiffFile file(path);
        // Applies to header reads as well. A file libtiff cannot open passes this test and is left
        // to the library's own read to judge.
        if (file.tiff && file.field<std::uint16_t>(TIFFTAG_SAMPLEFORMAT) == SAMPLEFORMAT_INT) {
            m_reason = "Unsupported TIFF";
            m_description = "its samples are signed integers, which are not read";
            DestroyImageInfo(info);
            return false;
        }
    }
    // The library reads on over a layout its header gets wrong: such a frame is damaged, named.
    if (!headerOnly && name.rfind("TIFF:", 0) == 0) {
        TiffFile file(path);
        std::error_code error;
        // If the size cannot be had, the layout test is skipped.
        std::uint64_t const size = std::filesystem::file_size(path, error);
        if (std::string const fault = file.tiff && !error ? tiffLayoutFault(file.tiff, size) : std::string();
            !fault.empty()) {
            m_reason = "Damaged TIFF";
            m_description = fault;
            DestroyImageInfo(info);
            return false;
        }
    }
    // A ping reads the picture's description without its pixels, which is why dispatch refuses
    // such an image.
    m_image = headerOnly ? PingImage(info, m_exception.get()) : ReadImage(info, m_exception.get());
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
    // An absent attribute and an empty one look the same to the caller.
    return value && value->value ? std::string(value->value) : std::string();
}

// Copies the top left width × height pixels in the channel order of map, so a larger picture is
// cropped. bufferSize counts bytes.
bool StillImageFile::dispatch(unsigned long width, unsigned long height, char const* map, bool sixteenBit,
                              void* buffer, std::uint64_t bufferSize)
{
    if (m_headerOnly) {
        m_reason = "No pixels";
        m_description = "only the file's header was read";
        return false;
    }
    if (!m_image || !buffer || width == 0 || height == 0 || width > m_image->columns ||
        height > m_image->rows) {
        m_reason = "Size mismatch";
        m_description = "the file is smaller than the sequence's frames";
        return false;
    }
    std::uint64_t needed = 0;
    std::uint64_t const sample = sixteenBit ? 2 : 1;
    // Overflow is tested at both products, so a huge size cannot wrap to a small one and pass. A
    // 1920 × 1080 frame of "RGB" at sixteen bits needs 12441600 bytes.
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

// Writes three floats per pixel; count is in floats, not bytes, so 1920 × 1080 needs 6220800.
bool StillImageFile::dispatchFloat(unsigned long width, unsigned long height, float* buffer,
                                   std::uint64_t count)
{
    if (m_headerOnly) {
        m_reason = "No pixels";
        m_description = "only the file's header was read";
        return false;
    }
    std::uint64_t needed = 0;
    if (!m_image || !buffer || width == 0 || height == 0 || width > m_image->columns ||
        height > m_image->rows ||
        __builtin_mul_overflow(std::uint64_t(width), std::uint64_t(height), &needed) ||
        __builtin_mul_overflow(needed, std::uint64_t(3), &needed) || needed > count) {
        m_reason = "Size mismatch";
        m_description = "the file is smaller than the sequence's frames";
        return false;
    }
    // readName looks at the file again: if it has gone since the read, the name is empty and the
    // pixels come from the image already decoded.
    if (readName(m_path).rfind("TIFF:", 0) == 0) {
        TiffFile file(m_path);
        if (file.tiff && file.field<std::uint16_t>(TIFFTAG_SAMPLEFORMAT) == SAMPLEFORMAT_IEEEFP)
            return dispatchFloatTiff(file.tiff, file.message, width, height, buffer);
    }
    if (!DispatchImage(m_image, 0, 0, width, height, "RGB", FloatPixel, buffer, m_exception.get())) {
        takeException();
        return false;
    }
    return true;
}

// Copies stored samples without scaling or clipping. When a read fails midway, the buffer already
// holds part of the frame.
bool StillImageFile::dispatchFloatTiff(TIFF* tiff, std::string const& message, unsigned long width,
                                       unsigned long height, float* buffer)
{
    // Prefers libtiff's own words. message is held by reference, so an error raised by a later
    // read is seen here.
    auto const refuse = [this, &message](char const* why) {
        m_reason = "Unreadable floating-point TIFF";
        m_description = message.empty() ? std::string(why) : message;
        return false;
    };
    std::uint32_t columns = 0, rows = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &columns);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &rows);
    std::uint16_t bits = 0, samples = 0, planar = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    // Sizes start at 0, so a missing dimension tag is refused here as well.
    if ((bits != 16 && bits != 32) || samples == 0 || columns < width || rows < height)
        return refuse("its samples are not 16 or 32-bit floats of the picture's size");
    bool const separate = planar == PLANARCONFIG_SEPARATE;
    int const bytes = bits / 8;
    // A grey file (with or without its alpha) gives every channel its one grey sample.
    auto const channelOf = [samples](int c) { return samples >= 3 ? c : 0; };
    // Planes stored apart are read one after another: three for colour, one for grey. Interleaved
    // samples need a single pass, and a fourth plane is not read.
    int const planes = separate ? channelOf(2) + 1 : 1;
    // Places n decoded pixels at column x0 of row y, dropping those beyond the frame's width. For
    // separate planes it fills the channels that plane feeds, so a grey plane fills all three.
    auto const put = [&](unsigned char const* from, std::uint32_t x0, std::uint32_t y, std::uint32_t n,
                         int plane) {
        for (std::uint32_t i = 0; i < n && x0 + i < width; ++i) {
            float* to = buffer + (std::uint64_t(y) * width + x0 + i) * 3;
            for (int c = 0; c < 3; ++c) {
                if (separate && channelOf(c) != plane)
                    continue;
                // With four interleaved 16-bit samples, green of pixel 2 is sample 2 × 4 + 1 = 9,
                // at byte 18.
                std::uint64_t const at =
                    separate ? i : std::uint64_t(i) * samples + std::uint64_t(channelOf(c));
                to[c] = floatSample(from + at * std::uint64_t(bytes), bits);
            }
        }
    };
    // Samples per pixel in a decoded row, used to find the rows inside a tile.
    std::uint64_t const stride = separate ? 1 : samples;
    if (TIFFIsTiled(tiff)) {
        std::uint32_t tileWidth = 0, tileHeight = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
        tmsize_t const size = TIFFTileSize(tiff);
        if (tileWidth == 0 || tileHeight == 0 || size <= 0)
            return refuse("its tiles have no size");
        std::vector<unsigned char> tile(static_cast<std::size_t>(size));
        for (int plane = 0; plane < planes; ++plane)
            for (std::uint32_t y = 0; y < height; y += tileHeight)
                for (std::uint32_t x = 0; x < width; x += tileWidth) {
                    if (TIFFReadTile(tiff, tile.data(), x, y, 0, std::uint16_t(plane)) < 0)
                        return refuse("a tile does not read");
                    // Tiles at the edges are decoded at full size, so rows are always tileWidth
                    // apart and the excess is clipped. In a frame 1000 wide with tiles of 256, the
                    // last starts at 768 and gives 232 columns.
                    for (std::uint32_t row = 0; row < tileHeight && y + row < height; ++row)
                        put(tile.data() + std::uint64_t(row) * tileWidth * stride * std::uint64_t(bytes), x,
                            y + row, tileWidth, plane);
                }
        return true;
    }
    tmsize_t const size = TIFFScanlineSize(tiff);
    if (size <= 0)
        return refuse("its lines have no size");
    std::vector<unsigned char> line(static_cast<std::size_t>(size));
    // Rows must ascend within a plane, since libtiff reads compressed lines in sequence; hence the
    // planes form the outer loop.
    for (int plane = 0; plane < planes; ++plane)
        for (std::uint32_t y = 0; y < height; ++y) {
            if (TIFFReadScanline(tiff, line.data(), y, std::uint16_t(plane)) < 0)
                return refuse("a line does not read");
            put(line.data(), 0, y, width, plane);
        }
    return true;
}

// Gives the rate over 1001, which makes the broadcast rates exact: "23.976" gives 23999.98,
// rounded to 24000, and "24" gives 24024 / 1001. Text that is empty, not a number or outside 1 to
// 1000 returns the default result; characters after the number are ignored.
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

// Returns the word as a number in the machine's order, or nothing if the file is not a DPX, is too
// short or has the field unset.
std::optional<std::uint32_t> dpxTimeCodeWord(std::string const& path)
{
    std::string const name = StillImageFile::readName(path);
    if (name.rfind("DPX:", 0) != 0)
        return std::nullopt;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    // The magic number (its byte order tells the file's) and the television header's time code.
    constexpr long timeCodeAt = 1920;
    unsigned char magic[4] = {};
    unsigned char word[4] = {};
    bool const read = std::fread(magic, 1, 4, file) == 4 && std::fseek(file, timeCodeAt, SEEK_SET) == 0 &&
                      std::fread(word, 1, 4, file) == 4;
    // Closed before the result is looked at, so a short file does not leak the handle.
    std::fclose(file);
    if (!read)
        return std::nullopt;
    bool const big = std::memcmp(magic, "SDPX", 4) == 0;
    if (!big && std::memcmp(magic, "XPDS", 4) != 0)
        return std::nullopt;
    std::uint32_t value = 0;
    // Builds the value from its most significant byte down. In a little-endian file the bytes 04
    // 03 02 01 are taken from the end and give 0x01020304.
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(word[big ? i : 3 - i]) << (8 * (3 - i));
    // DPX marks an undefined field by setting all its bits.
    if (value == 0xFFFFFFFFu)
        return std::nullopt;
    return value;
}

} // namespace ZarnImageProcessing
