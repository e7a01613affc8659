#pragma once

#include <QString>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>

// A clip's framing: crop setting and rectangle in source pixels, fit type, aspect lock, flips, rotation and
// a preset name. Every setter announces itself through framingChanged, also when the value did not change.
// The image fit reads it; a fit that has to correct the user's crop writes the corrections into a copy,
// never into the clip's own settings.
class ClipFramingSettings
{
public:
    enum CropSetting : std::int32_t
    {
        NoCrop = 0,
        LeftCrop = 1,
        CenterCrop = 2,
        RightCrop = 3,
        CustomCrop = 4,
        UserTitle = 5,
        UserAction = 6,
        FrameGuide = 7,
        // The image testing panel's region of interest.
        TestingCropOff = 8,
        TestingCropOn = 9
    };

    enum FramingAspect : std::int32_t
    {
        AspectFourToThree = 0,
        AspectThreeToTwo = 1,
        AspectTwoToOne = 2,
        AspectSixteenByNine = 3,
        AspectOnePointEightFiveToOne = 4,
        AspectOnePointNineToOne = 5,
        AspectTwoPointThreeNineToOne = 6
    };

    boost::signals2::signal<void()> framingChanged;

    ClipFramingSettings() = default;
    // Copies every value; the signal starts without connections.
    ClipFramingSettings(ClipFramingSettings const& other);
    ClipFramingSettings& operator=(ClipFramingSettings const&) = delete;

    bool isCropEnabled() const { return m_cropEnabled; }
    CropSetting getCropSetting() const { return m_cropSetting; }
    int getCropOriginX() const { return m_cropOriginX; }
    int getCropOriginY() const { return m_cropOriginY; }
    int getCropWidth() const { return m_cropWidth; }
    int getCropHeight() const { return m_cropHeight; }
    int getCropSourceWidth() const { return m_cropSourceWidth; }
    int getCropSourceHeight() const { return m_cropSourceHeight; }
    bool getUseClipSourceSize() const { return m_useClipSourceSize; }
    // A ZarnImage::FitType (0 to 15).
    std::int32_t getFitType() const { return m_fitType; }
    bool getAspectLocked() const { return m_aspectLocked; }
    FramingAspect getAspectRatio() const { return m_aspectRatio; }
    bool getFlipVertically() const { return m_flipVertically; }
    bool getFlipHorizontally() const { return m_flipHorizontally; }
    float getRotation() const { return m_rotation; }
    QString getName() const { return m_name; }

    void setCropEnabled(bool value) { assign(m_cropEnabled, value); }
    void setCropSetting(CropSetting value) { assign(m_cropSetting, value); }
    void setCropOriginX(int value) { assign(m_cropOriginX, value); }
    void setCropOriginY(int value) { assign(m_cropOriginY, value); }
    void setCropWidth(int value) { assign(m_cropWidth, value); }
    void setCropHeight(int value) { assign(m_cropHeight, value); }
    void setCropSourceWidth(int value) { assign(m_cropSourceWidth, value); }
    void setCropSourceHeight(int value) { assign(m_cropSourceHeight, value); }
    void setUseClipSourceSize(bool value) { assign(m_useClipSourceSize, value); }
    void setFitType(std::int32_t value) { assign(m_fitType, value); }
    void setAspectLocked(bool value) { assign(m_aspectLocked, value); }
    void setAspectRatio(FramingAspect value) { assign(m_aspectRatio, value); }
    void setFlipVertically(bool value) { assign(m_flipVertically, value); }
    void setFlipHorizontally(bool value) { assign(m_flipHorizontally, value); }
    void setRotation(float value) { assign(m_rotation, value); }
    void setName(QString const& value) { assign(m_name, value); }

    boost::shared_ptr<ClipFramingSettings> copy() const;
    // Compares everything but the aspect lock, the aspect ratio and the name.
    bool equal(boost::shared_ptr<ClipFramingSettings> const& other) const;
    // Takes the other's framing (not its name), placing the origin by its crop setting.
    void setFrom(boost::shared_ptr<ClipFramingSettings> const& other);
    // Re-centres a centre crop.
    void recalculate();
    float getAspectRatioF() const { return toAspectRatio(m_aspectRatio); }
    std::string getKey() const;

    static float toAspectRatio(FramingAspect aspect);
    static QString toString(CropSetting setting);
    static CropSetting toCropSetting(QString const& text);
    static QString toString(FramingAspect aspect);
    static FramingAspect toAspectSetting(QString const& text);

private:
    template <typename T, typename V> void assign(T& member, V const& value)
    {
        member = value;
        framingChanged();
    }

    CropSetting m_cropSetting = NoCrop;
    int m_cropOriginX = 0;
    int m_cropOriginY = 0;
    int m_cropWidth = 0;
    int m_cropHeight = 0;
    int m_cropSourceWidth = 0;
    int m_cropSourceHeight = 0;
    bool m_useClipSourceSize = false;
    bool m_cropEnabled = false;
    bool m_aspectLocked = false;
    FramingAspect m_aspectRatio = AspectFourToThree;
    std::int32_t m_fitType = 0;
    QString m_name;
    bool m_flipHorizontally = false;
    bool m_flipVertically = false;
    float m_rotation = 0.0f;
};
