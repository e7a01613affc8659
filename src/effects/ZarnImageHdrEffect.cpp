/*
 * Blends a second frame into the decoded image in place, with weights taken from one bias value,
 * and stores that choice as XML. The settings object drives everything: the blend type decides
 * whether the effect is enabled, whether it counts for the key and whether apply() does any work.
 * apply() first rules out what it cannot blend, then checks both buffers against the frame size,
 * and only then writes pixels. Most refusals return ApplyDone with the image unchanged; a wrong
 * number of sources and an unsupported pixel type have their own results.
 */
#include "effects/ZarnImageHdrEffect.h"

#include "core/Logger.h"
#include "decode/ZarnImage.h"
#include "effects/ZarnXML.h"
#include "imaging/core/EffectContext.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

char const* const BlendType = "blend_type";
char const* const BlendBias = "blend_bias";
char const* const BlendEnabled = "blend_enabled";

void appendValueElement(ZarnXML::Document& document, char const* name, QString const& value)
{
    ZarnXML::TiXmlElement* element = document.NewElement(name);
    ZarnXML::setAttribute(element, QStringLiteral("value"), value);
    document.InsertEndChild(element);
}

// out = (a / M × wA + x / M × wX) × M, limited to 0 … M and truncated toward zero. Both blended pixel
// types hold exactly three samples per pixel with rows packed, so a frame is one run of samples; selects in
// place of branches let the loop vectorise with the formula's own operations.
template <typename T>
void blendSimple(T* image, T const* second, std::uint64_t count, float m, float weightImage,
                 float weightSecond)
{
    for (std::uint64_t i = 0; i < count; ++i) {
        // With M = 255, samples 201 and 100 and weights 0.75 and 0.25, this gives 150.75 + 25 =
        // 175.75, which is stored as 175.
        float v = (float(image[i]) / m * weightImage + float(second[i]) / m * weightSecond) * m;
        // Weights outside 0 to 1 can push the result out of range, and converting such a float to
        // the sample type would be undefined. A NaN fails the comparison and becomes 0.
        v = v > 0.0f ? v : 0.0f;
        v = v < m ? v : m;
        image[i] = static_cast<T>(v);
    }
}

} // namespace

ZarnImageHdrEffect::ZarnImageHdrEffect()
    : m_classId(QString::fromLatin1(ClassId)),
      m_settings(boost::make_shared<HdrBlendSettings>()), m_frameNumberTracks{1}
{
}

boost::shared_ptr<ZarnImageEffect> ZarnImageHdrEffect::copy() const
{
    auto effect = boost::make_shared<ZarnImageHdrEffect>();
    // The constructor has already made default settings; they are replaced here, or the copy would
    // lose the blend type and bias.
    effect->m_settings = m_settings->copy();
    return effect;
}

bool ZarnImageHdrEffect::isEnabled() const
{
    // The switch alone is not enough: with another blend type the effect reports itself as off.
    return m_settings->isEnabled() && m_settings->getHdrSetting() == HdrBlendSettings::Duospan;
}

bool ZarnImageHdrEffect::isKeyEnabled() const
{
    // The on/off switch is left out on purpose of the key test: a Duospan blend that is switched
    // off still counts, and the stack marks it with 'e'. Other types than these two add nothing to
    // the stack's key.
    HdrBlendSettings::HdrSetting const setting = m_settings->getHdrSetting();
    return setting == HdrBlendSettings::Duospan || setting == HdrBlendSettings::Sennavel;
}

QByteArray ZarnImageHdrEffect::getSessionData() const
{
    ZarnXML::Document document;
    // The elements stand side by side at the top of the document, without a common root. The
    // on/off switch is not part of this data.
    appendValueElement(document, BlendType,
                       HdrBlendSettings::GetHdrSettingString(m_settings->getHdrSetting()));
    appendValueElement(document, BlendBias, QString::number(double(m_settings->getBias()), 'g', 6));
    return ZarnXML::TiXmlPrinter::print(document);
}

void ZarnImageHdrEffect::setSessionData(QByteArray const& data)
{
    Logger& logger = Logger::Instance();
    ZarnXML::Document document;
    if (!document.parse(data)) {
        logger.log(Logger::LevelWarning, "Unable to parse HDR XML");
        return;
    }
    // The newer element wins: blend_enabled is read only when blend_type is absent. If neither is
    // there, the blend type stays as it was.
    if (ZarnXML::TiXmlElement const* type = document.FirstChildElement(BlendType)) {
        char const* value = type->Attribute("value");
        if (!value) {
            logger.log(Logger::LevelWarning, "Unable to find %s attribute of %s element in XML.", "value",
                       BlendType);
            m_settings->setHdrSetting(HdrBlendSettings::AFrame);
        } else {
            m_settings->setHdrSetting(HdrBlendSettings::GetHdrSettingFromString(QString::fromUtf8(value)));
        }
    } else if (ZarnXML::TiXmlElement const* enabled = document.FirstChildElement(BlendEnabled)) {
        // The older form: only a switch for the simple blend.
        char const* value = enabled->Attribute("value");
        // Only the exact text "true" selects the blend; other text leaves the current type in
        // place.
        if (value && std::strcmp(value, "true") == 0)
            m_settings->setHdrSetting(HdrBlendSettings::Duospan);
    }
    if (ZarnXML::TiXmlElement const* bias = document.FirstChildElement(BlendBias)) {
        char const* value = bias->Attribute("value");
        if (!value) {
            float const current = m_settings->getBias();
            logger.log(Logger::LevelWarning,
                       "Unable to find %s attribute of %s element in XML, using default value of %f", "value",
                       BlendBias, double(current));
            m_settings->setBias(current);
        } else {
            // toFloat() gives 0 for text it cannot read, so a bad value cannot be told from a real
            // 0 afterwards. unreadableValue() therefore examines the text itself.
            m_settings->setBias(QString::fromUtf8(value).toFloat());
        }
    }
}

QString ZarnImageHdrEffect::unreadableValue(QByteArray const& data) const
{
    ZarnXML::Document document;
    ZarnXML::TiXmlElement const* bias =
        document.parse(data) ? document.FirstChildElement(BlendBias) : nullptr;
    char const* value = bias ? bias->Attribute("value") : nullptr;
    bool ok = false;
    float const number = value ? QString::fromUtf8(value).toFloat(&ok) : 0.0f;
    // Unparsable data, a missing element and a missing attribute all leave the value null and are
    // not reported. The finite test is needed because Qt reads "inf" and "nan" as valid numbers.
    if (!value || (ok && std::isfinite(number)))
        return {};
    return QStringLiteral("the value \"%1\" of %2 is not a number")
        .arg(QString::fromUtf8(value), QLatin1String(BlendBias));
}

int ZarnImageHdrEffect::apply(ZarnImage& image, Effect::Context& context)
{
    Logger& logger = Logger::Instance();
    // A context without threads gets a throttle first and is asked again below; if it still has
    // none, nothing is blended.
    if (context.noOfThreads() == 0)
        context.setThreadThrottle(0.9f);
    bool wanted = m_settings->isEnabled() && context.noOfThreads() != 0;
    if (m_settings->getHdrSetting() != HdrBlendSettings::Duospan) {
        logger.log(Logger::LevelSevere, "WARNING: Duospan effect only applies to simple blend.");
        wanted = false;
    }
    ZarnImage::PixelType const type = image.getPixelType();
    if (type == ZarnImage::RGBHalf) {
        logger.log(Logger::LevelSevere, "WARNING: Duospan does not support float pixel types yet.");
        wanted = false;
    }
    // This test returns at once, while the earlier ones only clear the flag, so one call can log
    // several reasons.
    if (!ZarnImage::isInterleaved(type)) {
        logger.log(Logger::LevelSevere, "WARNING: Duospan only works for interleaved pixel types.");
        return ApplyDone;
    }
    if (!wanted)
        return ApplyDone;

    unsigned long decodeBytes = 0;
    void* pixels = image.getDecodeBuffer(decodeBytes);
    if (!pixels)
        return ApplyDone;
    // A fit size above 0 takes precedence over the image size. A negative image size becomes 0,
    // which would otherwise turn into a huge unsigned number.
    std::uint64_t const width =
        image.getFitWidth() > 0 ? image.getFitWidth() : std::max(image.getImageWidth(), 0);
    std::uint64_t const height =
        image.getFitHeight() > 0 ? image.getFitHeight() : std::max(image.getImageHeight(), 0);
    std::uint64_t const samples = ZarnImage::getNumChannels(type);
    int const depth = ZarnImage::getPixelDepth(type);
    // The largest sample value: a depth of 8 gives 255 and a depth of 16 gives 65535.
    float const m = float((std::uint64_t(1) << depth) - 1);

    std::vector<void*> const& sources = context.bufferSettings.srcBuffers;
    if (sources.size() != 1)
        return ApplyBadSourceCount;
    if (!sources.front())
        return ApplyDone;
    if (type != ZarnImage::RGB16I && type != ZarnImage::BGR8) {
        logger.log(Logger::LevelSevere, "WARNING: Duospan simple blend unknown pixel type.");
        return ApplyUnsupportedPixelType;
    }
    if (width == 0 || height == 0)
        return ApplyDone;

    // Both buffers must hold the whole frame; a short one is left alone rather than read past its end.
    std::uint64_t const frameSamples = width * height * samples;
    // The decode buffer is measured in bytes but the second one in samples. A 1920 by 1080 frame
    // with three channels has 6220800 samples, so at two bytes each the decode buffer must hold
    // 12441600 bytes.
    std::uint64_t const bytesPerSample = depth > 8 ? 2 : 1;
    Effect::ImageBufferSettings const& source = context.bufferSettings;
    std::uint64_t const secondSamples = std::uint64_t(std::max(source.srcWidth, 0)) *
                                        std::uint64_t(std::max(source.srcHeight, 0)) *
                                        std::uint64_t(std::max(source.srcChannels, 0));
    if (std::uint64_t(decodeBytes) < frameSamples * bytesPerSample || secondSamples < frameSamples) {
        logger.log(Logger::LevelSevere, "WARNING: Duospan buffers are smaller than the %llux%llu frame.",
                   static_cast<unsigned long long>(width), static_cast<unsigned long long>(height));
        return ApplyDone;
    }

    // The weights add up to 1, so equal frames keep their brightness. A bias of 0 gives 0.5 and
    // 0.5, a bias of 0.5 gives 0.75 and 0.25, and a bias of 1 leaves only the image itself.
    float const half = 0.5f * m_settings->getBias();
    float const weightImage = 0.5f + half;
    float const weightSecond = 0.5f - half;
    // Only two pixel types get this far, so the other branch is RGB16I with its 16-bit samples.
    // Channel order does not matter to the blend, but both buffers must use the same one.
    if (type == ZarnImage::BGR8) {
        blendSimple(static_cast<std::uint8_t*>(pixels), static_cast<std::uint8_t const*>(sources.front()),
                    frameSamples, m, weightImage, weightSecond);
    } else {
        blendSimple(static_cast<std::uint16_t*>(pixels), static_cast<std::uint16_t const*>(sources.front()),
                    frameSamples, m, weightImage, weightSecond);
    }
    return ApplyDone;
}
