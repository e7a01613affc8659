#pragma once

#include <boost/shared_ptr.hpp>

#include <cstdint>

// A clip's framing: crop, fit type, flips and rotation. The image fit reads it; a fit that has to correct
// the user's crop writes the corrections into a copy, never into the clip's own settings.
class ClipFramingSettings
{
public:
    enum CropSetting : int
    {
        NoCrop = 0,
        ExplicitCrop = 1,
        CentredCrop = 2
    };

    int getCropSetting() const { return m_cropSetting; }
    int getCropWidth() const { return m_cropWidth; }
    int getCropHeight() const { return m_cropHeight; }
    int getCropOriginX() const { return m_cropOriginX; }
    int getCropOriginY() const { return m_cropOriginY; }
    int getCropSourceWidth() const { return m_cropSourceWidth; }
    int getCropSourceHeight() const { return m_cropSourceHeight; }
    // A ZarnImage::FitType (0 to 15).
    std::int32_t getFitType() const { return m_fitType; }
    bool getFlipHorizontally() const { return m_flipHorizontally; }
    bool getFlipVertically() const { return m_flipVertically; }
    float getRotation() const { return m_rotation; }
    bool getCropEnabled() const { return m_cropEnabled; }
    bool getUseClipSource() const { return m_useClipSource; }
    bool getAspectLock() const { return m_aspectLock; }
    // A framing aspect ratio: 0 4:3, 1 3:2, 2 2:1, 3 16:9, 4 1.85, 5 1.9, 6 2.39.
    int getAspectType() const { return m_aspectType; }

    void setCropSetting(int value) { m_cropSetting = value; }
    void setCropWidth(int value) { m_cropWidth = value; }
    void setCropHeight(int value) { m_cropHeight = value; }
    void setCropOriginX(int value) { m_cropOriginX = value; }
    void setCropOriginY(int value) { m_cropOriginY = value; }
    void setCropSourceWidth(int value) { m_cropSourceWidth = value; }
    void setCropSourceHeight(int value) { m_cropSourceHeight = value; }
    void setFitType(std::int32_t value) { m_fitType = value; }
    void setFlipHorizontally(bool value) { m_flipHorizontally = value; }
    void setFlipVertically(bool value) { m_flipVertically = value; }
    void setRotation(float value) { m_rotation = value; }
    void setCropEnabled(bool value) { m_cropEnabled = value; }
    void setUseClipSource(bool value) { m_useClipSource = value; }
    void setAspectLock(bool value) { m_aspectLock = value; }
    void setAspectType(int value) { m_aspectType = value; }

    // A centred crop takes its origin from the source and crop sizes.
    void recalculate()
    {
        if (m_cropSetting != CentredCrop)
            return;
        m_cropOriginX = (m_cropSourceWidth - m_cropWidth) / 2;
        m_cropOriginY = (m_cropSourceHeight - m_cropHeight) / 2;
    }

    boost::shared_ptr<ClipFramingSettings> copy() const
    {
        return boost::shared_ptr<ClipFramingSettings>(new ClipFramingSettings(*this));
    }

private:
    int m_cropSetting = NoCrop;
    int m_cropWidth = 0;
    int m_cropHeight = 0;
    int m_cropOriginX = 0;
    int m_cropOriginY = 0;
    int m_cropSourceWidth = 0;
    int m_cropSourceHeight = 0;
    std::int32_t m_fitType = 2; // "Stretch W/H"
    bool m_flipHorizontally = false;
    bool m_flipVertically = false;
    float m_rotation = 0.0f;
    bool m_cropEnabled = false;
    bool m_useClipSource = false;
    bool m_aspectLock = false;
    int m_aspectType = 0;
};
