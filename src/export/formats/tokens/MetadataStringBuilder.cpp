/*
 * Expands patterns such as "|clip name|_|frame #|" into text for a clip. Names and numbers of
 * tokens come from one table built on first use, and a token's number settles both the value
 * wanted and, for a stereo pair, the eye it is read from. The expand functions loop over the
 * segment functions, which move a shared position along the pattern and append literal text or a
 * token's value. The QString and std::string paths meet in valueOf, which gathers the clip's
 * metadata and settings and lets MetadataTokenValues produce the text.
 */
#include "export/formats/tokens/MetadataStringBuilder.h"

#include "clip/Clip.h"
#include "clip/ClipHooks.h"
#include "clip/ClipMetadataStore.h"
#include "clip/kinds/Clip3d.h"
#include "export/formats/tokens/MetadataTokenSource.h"
#include "frames/FrameRequest.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

QString const MetadataStringBuilder::delimiter = QStringLiteral("|");
// The segment functions also compare with a literal '|', so a different delimiter would have to
// change there too.
std::string const MetadataStringBuilder::delimiter2 = "|";

namespace {

// An entry's position is its token number. Inserting or moving one renumbers the tokens after it,
// shifts the eye tokens derived from them, and puts the numbers in untwinnedBases and
// spelledEyeNames out of step.
constexpr char const* baseNames[MetadataStringBuilder::firstRightToken] = {
    "(none)",
    "clip name",
    "source clip name",
    "reel ID",
    "alt. reel ID",
    "cam reel ID",
    "camera",
    "camera model",
    "camera model id",
    "camera network name",
    "camera pin",
    "camera position",
    "dropped frame count",
    "media serial number",
    "sensor name",
    "sensor id",
    "sensor olpf interchangeable",
    "sensor olpf name",
    "sensor sensitivity id",
    "sensor sensitivity name",
    "clip #",
    "clip uuid",
    "preferred timecode",
    "edge timecode",
    "TOD timecode",
    "source clip preferred timecode",
    "source clip edge timecode",
    "source clip TOD timecode",
    "total frames",
    "TOD timecode start",
    "edgecode start",
    "clip in TOD timecode",
    "clip in edgecode",
    "TOD timecode end",
    "edgecode end",
    "clip out TOD timecode",
    "clip out edgecode",
    "timeline timecode",
    "Ext Audio TC",
    "date",
    "timestamp",
    "frame width",
    "frame height",
    "frame resolution nice",
    "frame resolution",
    "FPS",
    "Record FPS",
    "FPS nice",
    "timeline FPS",
    "timecode preference",
    "color space",
    "gamma space",
    "image color space",
    "image gamma space",
    "B.E.B.",
    "color temp",
    "tint",
    "ISO",
    "Quarn",
    "exposure",
    "saturation",
    "contrast",
    "brightness",
    "red gain",
    "green gain",
    "blue gain",
    "black X",
    "black Y",
    "toe X",
    "toe Y",
    "mid X",
    "mid Y",
    "knee X",
    "knee Y",
    "white X",
    "white Y",
    "shutter (ms)",
    "shutter (1/sec)",
    "shutter (deg.)",
    "shutter nice (deg.)",
    "firmware",
    "camera firmware revision",
    "ostrel",
    "ostrel short",
    "audio channels",
    "frame #",
    "timeline frame #",
    "export batch frame #",
    "export batch frame count",
    "horizontal convergence",
    "vertical convergence",
    "framing",
    "hdr blend mode",
    "hdr blend bias",
    "hdr stops over",
    "notes",
    "owner",
    "project",
    "scene",
    "take",
    "unit",
    "shot",
    "production name",
    "location",
    "director of photography",
    "director",
    "camera operator",
    "circle",
    "copyright",
    "script notes",
    "cam notes",
    "edit notes",
    "post notes",
    "lens",
    "lens mount",
    "lens height",
    "aperture",
    "focal length",
    "focus distance",
    "lens focus distance",
    "lens focus distance near",
    "lens focus distance far",
    "monitor sharpness",
    "filter",
    "Ext Audio scene",
    "Ext Audio take",
    "Ext Audio tape",
    "Ext Audio note",
    "scene description",
    "aspect ratio",
    "aspect ratio numerator",
    "aspect ratio denominator",
    "frame guide enabled",
    "frame guide name",
    "frame guide top left x",
    "frame guide top left y",
    "frame guide width",
    "frame guide height",
    "title guide enabled",
    "title guide top left x",
    "title guide top left y",
    "title guide width",
    "title guide height",
    "action guide enabled",
    "action guide top left x",
    "action guide top left y",
    "action guide width",
    "action guide height",
    "flip horizontal",
    "flip vertical",
    "gen lock setting",
    "jam sync setting",
    "linked camera setup",
    "pixel aspect ratio",
    "stereo setup",
    "hdr mode",
    "file segment count",
    "frame rate numerator",
    "frame rate denominator",
    "GMT date",
    "GMT time",
    "current date",
    "image width",
    "image height",
    "shutter phase offset",
    "shutter (s)",
    "exposure time",
    "white balance kelvin",
    "white balance tint",
    "audio sample rate",
    "audio channel mask",
    "audio sample size",
    "filename",
    "formatted reel id (8 char)",
    "duration",
    "original filename",
    "rating",
    "clipIn",
    "clipOut",
    "posterFrame",
    "matchedAudio",
    "audioSlate",
    "videoSlate",
    "clip3dOffset",
    "clip3dXOR",
    "lookName",
    "hlq",
    "shadow",
    "lgLift Red",
    "lgLift Green",
    "lgLift Blue",
    "lgGamma Red",
    "lgGamma Green",
    "lgGamma Blue",
    "lgGain Red",
    "lgGain Green",
    "lgGain Blue",
    "luma curve",
    "redC crve",
    "green curve",
    "blue curve",
    "detail",
    "olpf compensation",
    "denoise",
    "clip label",
    "labroll",
    "original color version",
    "current color version",
    "exposure adjust",
    "roll off",
    "output tone map",
    "cdl slope red",
    "cdl slope green",
    "cdl slope blue",
    "cdl offset red",
    "cdl offset green",
    "cdl offset blue",
    "cdl power red",
    "cdl power green",
    "cdl power blue",
    "cdl saturation",
    "creative lut",
    "creative lut enabled",
    "flashing pixel adjustment",
    "vq director",
    "vq producers",
    "vq distributor",
    "vq release year",
    "vq genre",
    "vq cast crew",
    "vq synopsis",
    "vq region",
    "vq rating",
    "vq language",
    "cdl filename",
    "cdl enabled",
};

// Base tokens without eye twins; they read the clip handed in whatever it is.
constexpr int untwinnedBases[] = {2, 25, 26, 27, 52, 53, 89, 90};

// Eye names that do not follow "right "/"left " + base name.
struct SpelledEyeName
{
    // The final token number, eye offset included, not the number of the base token.
    int token;
    char const* name;
};
constexpr SpelledEyeName spelledEyeNames[] = {
    {277, "right record FPS"}, {504, "left record FPS"}, {425, "right red curve"}, {652, "left redCurve"},
    {653, "left greenCurve"},  {654, "left blueCurve"},  {431, "right clipLabel"}, {658, "left clipLabel"}};

class TokenTable
{
public:
    TokenTable()
    {
        // First the base tokens, each of which is its own base.
        int next = 0;
        for (; next < MetadataStringBuilder::firstRightToken; ++next) {
            m_names[next] = baseNames[next];
            m_base[next] = next;
        }
        // k counts the twins made so far, not the bases passed, so the eye numbers have no gaps
        // where a base is skipped. "clip name" (1) gets k = 0 and "reel ID" (3) gets k = 1,
        // because 2 has no twin; "Record FPS" (46) gets k = 41, with 2, 25, 26 and 27 left out
        // before it.
        int k = 0;
        for (int base = 1; base < MetadataStringBuilder::firstRightToken; ++base) {
            if (std::find(std::begin(untwinnedBases), std::end(untwinnedBases), base) !=
                std::end(untwinnedBases))
                continue;
            // Right and left twins use the same k, so the two tokens of a base lie equally far
            // into their runs.
            int const right = MetadataStringBuilder::firstRightToken + k;
            int const left = MetadataStringBuilder::firstLeftToken + k;
            m_names[right] = std::string("right ") + baseNames[base];
            m_names[left] = std::string("left ") + baseNames[base];
            // Both eyes lead back to one base, so the code that makes values can work from the
            // base and leave the choice of eye to valueOf.
            m_base[right] = base;
            m_base[left] = base;
            ++k;
        }
        // This has to come after the loop above, which would overwrite these names, and before the
        // loop below, which takes pointers and views of the final strings. The base set for these
        // tokens stays valid, since the name alone changes.
        for (auto const& spelled : spelledEyeNames)
            m_names[spelled.token] = spelled.name;
        m_names[MetadataStringBuilder::userDefinedToken] = "user defined";
        // Being its own base keeps this token apart from the clip tokens; valueOf gives no text
        // for it.
        m_base[MetadataStringBuilder::userDefinedToken] = MetadataStringBuilder::userDefinedToken;
        for (int i = 0; i < MetadataStringBuilder::tokenCount; ++i) {
            // The pointer leads into the string held in m_names, so a name must not change once
            // this loop has run.
            m_pointers[i] = m_names[i].c_str();
            m_numbers.emplace(m_names[i], i); // keeps the first entry of a name
        }
    }

    // Owns the text that m_pointers and m_numbers refer to. A copied table would still point into
    // the strings of the first one, which is why table() hands out a reference.
    std::array<std::string, MetadataStringBuilder::tokenCount> m_names;
    std::array<char const*, MetadataStringBuilder::tokenCount> m_pointers{};
    std::array<int, MetadataStringBuilder::tokenCount> m_base{};
    // The keys are views of m_names and hold no text of their own.
    std::unordered_map<std::string_view, int> m_numbers;
};

TokenTable const& table()
{
    // A local static is built at the first call, by one thread while others wait, so the table is
    // also ready for callers that run during the start-up of statics.
    static TokenTable const instance;
    return instance;
}

bool inTable(int token)
{
    return token >= 0 && token < MetadataStringBuilder::tokenCount;
}

QString valueOf(TIMELINE::frame_t const* timelineFrame, boost::shared_ptr<TOVA::Clip> const& clip,
                unsigned long frameNumber, unsigned long batchStartFrame, unsigned long batchFrameCount,
                int token)
{
    // No clip, "(none)", the user defined token and numbers outside the table give empty text. The
    // -1 of an unknown name ends here too, so a misspelt token simply vanishes from the result.
    if (!clip || !inTable(token) || token == 0 || token == MetadataStringBuilder::userDefinedToken)
        return {};
    MetadataTokenSource source;
    // Null when the call comes from the std::string functions, which have no timeline frame to
    // offer.
    source.timelineFrame = timelineFrame;
    source.clip = clip;
    // Null for a clip that is not a Clip3d; an eye token then reads the clip itself, so "left reel
    // ID" on such a clip has the same source as "reel ID".
    source.pair = boost::dynamic_pointer_cast<TOVA::Clip3d>(clip);
    // The starting choice, which base tokens keep: on a pair they read the pair, not one of its
    // eyes.
    source.source = clip;
    if (source.pair) {
        // The higher range is tested first, because left tokens also pass the test for right ones.
        if (token >= MetadataStringBuilder::firstLeftToken)
            source.source = source.pair->getLeftClip();
        else if (token >= MetadataStringBuilder::firstRightToken)
            source.source = source.pair->getRightClip();
    }
    // Reached with null when the pair has no clip for the wanted eye; the settings below are read
    // through this pointer.
    if (!source.source)
        return {};
    // Metadata and settings come from the chosen eye, while source.clip and source.pair still
    // refer to what the caller passed.
    source.metadata = source.source->getMetadata();
    source.look = source.source->getLookSettings();
    source.hdrBlend = source.source->getHdrBlendSettings();
    source.framing = source.source->getFramingSettings();
    // The cast makes the call on a const Clip.
    source.zarnInfo = static_cast<TOVA::Clip const&>(*source.source).getZarnInfo();
    source.frameNumber = frameNumber;
    source.batchStartFrame = batchStartFrame;
    source.batchFrameCount = batchFrameCount;
    source.token = token;
    // The token as asked for and its base both travel along: "right reel ID" carries the base of
    // "reel ID", with the eye already settled in source.source.
    source.base = MetadataStringBuilder::baseToken(token);
    return MetadataTokenValues::value(source);
}

template <typename Text> Text wrapped(Text const& name, Text const& bar)
{
    return bar + name + bar;
}

} // namespace

namespace {

// The clips stand below the token engine and expand their patterns through this hook, set while statics
// start up. Every program that links the model pulls this file in by `pellixMetadataExpander`.
[[maybe_unused]] bool const metadataExpanderSet = [] {
    // The bool serves to have this initializer run; the expander itself touches the table on its
    // first token lookup.
    ClipHooks::setMetadataExpander(&MetadataStringBuilder::expandString2);
    return true;
}();

} // namespace

// The link-time anchor of this file (see the model library's link options).
extern "C" int const pellixMetadataExpander = 1;

char const* const* MetadataStringBuilder::getMetadataTokens()
{
    // The array is indexed by token number and has tokenCount entries with no null at the end. The
    // table owns it, so callers must not free it.
    return table().m_pointers.data();
}

void MetadataStringBuilder::getAllTokenStrings(QStringList* list, bool wrap)
{
    // A null list is ignored. Names are appended in token order after whatever the list already
    // holds.
    if (!list)
        return;
    for (auto const& name : table().m_names) {
        QString const text = QString::fromLatin1(name.c_str());
        list->append(wrap ? wrapped(text, delimiter) : text);
    }
}

void MetadataStringBuilder::getAllTokenStrings2(std::vector<std::string>* list, bool wrap)
{
    if (!list)
        return;
    for (auto const& name : table().m_names)
        list->push_back(wrap ? wrapped(name, delimiter2) : name);
}

QString MetadataStringBuilder::getTokenString(int token, bool wrap)
{
    return QString::fromStdString(getTokenString2(token, wrap));
}

std::string MetadataStringBuilder::getTokenString2(int token, bool wrap)
{
    // A number outside the table gives an empty text even with `wrap`, not a pair of bars.
    if (!inTable(token))
        return {};
    std::string const& name = table().m_names[token];
    return wrap ? wrapped(name, delimiter2) : name;
}

int MetadataStringBuilder::getTokenNumber(QString const& name)
{
    // Table names are ASCII: a name with any other character matches none.
    for (QChar const c : name)
        if (c.unicode() > 0x7f)
            return -1;
    // The loop let nothing but ASCII through, so the Latin-1 conversion loses nothing.
    return getTokenNumber2(name.toLatin1().toStdString());
}

int MetadataStringBuilder::getTokenNumber2(std::string const& name)
{
    auto const& numbers = table().m_numbers;
    // The match is exact, case and spaces included: "Clip Name" is not found though "clip name"
    // is. The view borrows `name` just for the lookup.
    auto const found = numbers.find(std::string_view(name));
    return found == numbers.end() ? -1 : found->second;
}

int MetadataStringBuilder::baseToken(int token)
{
    return inTable(token) ? table().m_base[token] : token;
}

QString MetadataStringBuilder::expandString(QString const& pattern, TIMELINE::frame_t const& timelineFrame,
                                            boost::shared_ptr<TOVA::Clip> clip, unsigned long frameNumber,
                                            unsigned long batchStartFrame, unsigned long batchFrameCount)
{
    QString out;
    // Without a clip the literal parts of the pattern are dropped as well, and the result is
    // empty.
    if (!clip)
        return out;
    unsigned long position = 0;
    // The body is empty because each call appends to `out` and moves `position` itself.
    while (getNextSegment(timelineFrame, clip, frameNumber, batchStartFrame, batchFrameCount, pattern,
                          &position, out)) {
    }
    return out;
}

std::string MetadataStringBuilder::expandString2(std::string const& pattern,
                                                 boost::shared_ptr<TOVA::Clip> clip,
                                                 unsigned long frameNumber, unsigned long batchStartFrame,
                                                 unsigned long batchFrameCount)
{
    std::string out;
    if (!clip)
        return out;
    unsigned long position = 0;
    while (getNextSegment2(clip, frameNumber, batchStartFrame, batchFrameCount, pattern, &position, out)) {
    }
    return out;
}

bool MetadataStringBuilder::getNextSegment(TIMELINE::frame_t const& timelineFrame,
                                           boost::shared_ptr<TOVA::Clip> clip, unsigned long frameNumber,
                                           unsigned long batchStartFrame, unsigned long batchFrameCount,
                                           QString const& pattern, unsigned long* position, QString& out)
{
    qsizetype const size = pattern.size();
    qsizetype const at = qsizetype(*position);
    // The position can be one past the size after a token without a closing bar, so this tests for
    // at least the size, not for equality.
    if (at >= size)
        return false;
    // Literal text is copied up to the next bar and the position is left on that bar, so the next
    // call takes the token branch. For "A_|clip name|" the first call appends "A_" and stops at 2,
    // the second expands the name and moves to 13, and the third finds the end.
    if (pattern.at(at) != QLatin1Char('|')) {
        qsizetype const bar = pattern.indexOf(delimiter, at);
        out += pattern.mid(at, bar < 0 ? -1 : bar - at);
        *position = bar < 0 ? (unsigned long)size : (unsigned long)bar;
        // With no further bar the rest of the pattern has been copied, so the loop can end here.
        return bar >= 0;
    }
    qsizetype close = pattern.indexOf(delimiter, at + 1);
    // A missing closing bar is tolerated: in "x|reel ID" the rest of the pattern is the token
    // name.
    if (close < 0)
        close = size;
    // The text between the bars is used as it stands, without trimming. Bars of the pattern do not
    // reach the output, so doubling one does not write a literal bar.
    int const token = getTokenNumber(pattern.mid(at + 1, close - at - 1));
    out += getMetadataString(timelineFrame, clip, frameNumber, batchStartFrame, batchFrameCount, token);
    *position = (unsigned long)(close + 1);
    // True even when the pattern is used up; the size test at the top then ends the loop on the
    // next call.
    return true;
}

bool MetadataStringBuilder::getNextSegment2(boost::shared_ptr<TOVA::Clip> clip, unsigned long frameNumber,
                                            unsigned long batchStartFrame, unsigned long batchFrameCount,
                                            std::string const& pattern, unsigned long* position,
                                            std::string& out)
{
    // Same steps as getNextSegment, on bytes. Searching for '|' works in UTF-8 as well, since the
    // bytes of a multibyte character are all above 0x7F, and literal text passes through
    // unchanged.
    std::size_t const at = *position;
    if (at >= pattern.size())
        return false;
    if (pattern[at] != '|') {
        std::size_t const bar = pattern.find('|', at);
        out.append(pattern, at, bar == std::string::npos ? std::string::npos : bar - at);
        *position = bar == std::string::npos ? pattern.size() : bar;
        return bar != std::string::npos;
    }
    std::size_t close = pattern.find('|', at + 1);
    if (close == std::string::npos)
        close = pattern.size();
    // For a bar that is the last character, substr starts exactly at the size, which is allowed
    // and gives an empty name.
    int const token = getTokenNumber2(pattern.substr(at + 1, close - at - 1));
    out += getMetadataString2(clip, frameNumber, batchStartFrame, batchFrameCount, token);
    *position = close + 1;
    return true;
}

QString MetadataStringBuilder::getMetadataString(TIMELINE::frame_t const& timelineFrame,
                                                 boost::shared_ptr<TOVA::Clip> clip,
                                                 unsigned long frameNumber, unsigned long batchStartFrame,
                                                 unsigned long batchFrameCount, int token)
{
    return valueOf(&timelineFrame, clip, frameNumber, batchStartFrame, batchFrameCount, token);
}

std::string MetadataStringBuilder::getMetadataString2(boost::shared_ptr<TOVA::Clip> clip,
                                                      unsigned long frameNumber,
                                                      unsigned long batchStartFrame,
                                                      unsigned long batchFrameCount, int token)
{
    // Kept in a variable so that the buffer behind constData() lives until the copy below is made.
    QByteArray const bytes =
        valueOf(nullptr, clip, frameNumber, batchStartFrame, batchFrameCount, token).toUtf8();
    return std::string(bytes.constData()); // ends before the first NUL
}

namespace {

// A frame size that has a name of its own; width and height must both match exactly.
struct NamedSize
{
    int width;
    int height;
    char const* name;
};

constexpr NamedSize namedSizes[] = {
    {3296, 2700, "5K ANA"},    {3240, 2700, "5K ANA"},    {2768, 2304, "4K ANA"},
    {1280, 720, "1K HD"},      {1920, 1080, "2K HD"},     {2880, 1620, "3K HD"},
    {3840, 2160, "4K HD"},     {4800, 2700, "5K HD"},     {1280, 480, "1K WS"},
    {2048, 854, "2K WS"},      {5120, 2160, "5K WS"},     {3072, 1536, "3K 2:1"},
    {3072, 1296, "3K 2.37:1"}, {3072, 1620, "3K 1.89:1"}, {4096, 1728, "4K 2.37:1"},
    {6144, 2592, "6K 2.37:1"}, {6144, 3072, "6K 2:1"},    {5664, 3186, "6K 16:9"},
    {4096, 2160, "4K 1.9:1"},  {2048, 1080, "2K 1.9:1"},  {2816, 2304, "4K ANA"},
    {2112, 1728, "3K ANA"},    {1408, 1152, "2K ANA"},    {4352, 2176, "4K OS"},
    {3840, 1664, "4K 40"},     {4096, 1888, "4K HS"}};

} // namespace

QString MetadataStringBuilder::resolutionNice(boost::shared_ptr<TOVA::Clip> clip,
                                              boost::shared_ptr<ClipMetadataStore> store)
{
    if (!clip)
        return {};
    int const type = clip->getClipType();
    // Clips of other types get no name, so the token text is empty for them.
    if (type != 2 && type != 3 && type != 13)
        return {};
    QSize const size = clip->source_size();
    QString name;
    for (auto const& named : namedSizes) {
        if (named.width == size.width() && named.height == size.height()) {
            name = QString::fromLatin1(named.name);
            break;
        }
    }
    if (name.isEmpty()) {
        // Sizes not listed are named by width alone: 4096 x 2304 becomes "4K", and with aspect
        // items 16 and 9 it reads "4K 16:9". Listed names skip this block and so get no aspect
        // added.
        int const width = size.width();
        name = QString::fromLatin1(width >= 4800   ? "5K"
                                   : width >= 3800 ? "4K"
                                   : width >= 2800 ? "3K"
                                   : width >= 1800 ? "2K"
                                                   : "1K");
        // Only an aspect both of whose items hold text: an empty one would leave " :" in burn-ins and names.
        if (store) {
            QString const numerator = store->getItem(ClipMetadata::ClipAspectRatioNumerator).value.toString();
            QString const denominator = store->getItem(ClipMetadata::ClipAspectRatioDenominator).value.toString();
            if (!numerator.isEmpty() && !denominator.isEmpty())
                name += QStringLiteral(" %1:%2").arg(numerator, denominator);
        }
    }
    // Added to listed and width-based names alike, after the aspect: "4K HD HDR" or "4K 16:9 HDR".
    if (clip->getHdrMode() != 0)
        name += QStringLiteral(" HDR");
    return name;
}
