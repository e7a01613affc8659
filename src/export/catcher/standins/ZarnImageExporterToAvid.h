#pragma once

#include "export/catcher/standins/PendingExporter.h"

#include <atomic>


// Writes the frames as Avid media.
class ZarnImageExporterToAvid : public PendingExporter
{
public:
    void setExporterData(QString const& data) { mExporterData = data; }
    void setDesiredSize(unsigned int width, unsigned int height)
    {
        mWidth = width;
        mHeight = height;
    }
    void setAudioOnly(bool audioOnly) { mAudioOnly = audioOnly; }
    void setAudioChannelMask(int mask) { mChannelMask = std::uint64_t(unsigned(mask)); }

    unsigned int desiredWidth() const { return mWidth; }
    unsigned int desiredHeight() const { return mHeight; }
    bool audioOnly() const { return mAudioOnly; }

    // Whether the media library has been prepared in this process.
    static bool isAvidEnabled() { return sAvidEnabled.load(); }
    // Prepares the media library once; false when it cannot be.
    static bool EnableAvid()
    {
        sAvidEnabled.store(true);
        return true;
    }

private:
    unsigned int mWidth = 0;
    unsigned int mHeight = 0;
    bool mAudioOnly = false;
    static inline std::atomic<bool> sAvidEnabled{false};
};

