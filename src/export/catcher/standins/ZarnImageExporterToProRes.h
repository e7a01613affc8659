#pragma once

#include "export/catcher/standins/PendingExporter.h"

// Writes the frames as a ProRes QuickTime movie.
class ZarnImageExporterToProRes : public PendingExporter
{
public:
    void setExporterData(QString const& data, int codec)
    {
        mExporterData = data;
        mCodec = codec;
    }
    void setAudioChannelMask(unsigned int mask) { mChannelMask = mask; }
    int codec() const { return mCodec; }

private:
    int mCodec = 0;
};
