// The program's listener on the media library: each report becomes a line on the wide standard output.
#pragma once

#include "platform/avid/MediaProcessor.h"

namespace MediaProcessor {

class AvidEventNotifier : public IEventNotifier
{
public:
    void onProgress(IProgress const& progress, std::int64_t reserved) override;
    void onWarning(IWarning const& warning) override;
    void onStateUpdate(ProcessingState const& state) override;
    void onMediaAssetLocationChanged(FileBasedAsset const& asset) override;
};

} // namespace MediaProcessor
