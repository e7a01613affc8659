#pragma once

#include "decode/ImageRequest.h"
#include "decode/sdk/k7qsdk_abi.h"
#include "imaging/core/AsyncOperation.h"
#include "imaging/core/ImageProcessingComponent.h"
#include "imaging/cpu/HostFrameCacheAccess.h"

#include <boost/signals2/connection.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <memory>
#include <string>

namespace K7Q {
class Context;
}

namespace ZarnImageProcessing {

// The head of a raw clip's decode graph: submits one frame's decode request when the graph runs, waits
// for it, and hands on "K7Q Image" and "K7Q Metadata". With caching on, frames are kept in and served from
// the host frame cache under the request's key.
class ImageSource_Software_K7Q_Component : public ImageProcessingComponent
{
public:
    ImageSource_Software_K7Q_Component(Context* context, K7Q::Context* decodingContext);
    ~ImageSource_Software_K7Q_Component() override;

    std::string classId() override { return "com.zarn.ImageSource_Software_K7Q_Component"; }
    std::string friendlyName() override { return "Software K7Q ImageSource"; }
    std::string details() override;
    void abort() override;
    bool beginAsyncTasks() override { return true; }
    bool process() override;
    bool wasAborted() override;

    // The synchronous request is used with HDR settings, a non-raw pixel type or forceSynchronous; the
    // asynchronous one otherwise. userData and callback go to the synchronous request only.
    bool setup(K7QSDK::VideoDecodeMode mode, K7QSDK::VideoPixelType pixelType, K7QSDK::Clip* clip,
               unsigned long frame, unsigned long track, K7QSDK::ImageProcessingSettings* imageSettings,
               K7QSDK::HdrProcessingSettings* hdrSettings, K7QSDK::Metadata* metadata, bool cacheFrames,
               bool forceSynchronous, bool gpuDecode, const std::string& clipKey, void* userData,
               K7Q::ImageRequest::Callback callback);

    // A BGR8 decode whose frame goes on untouched to 8-bit BGRA is written as BGRA by the library itself:
    // the same bytes with the alpha opaque, without a whole-frame conversion after it. False when the
    // request is no BGR8 decode.
    bool developAsBgra();

    void decodeComplete(boost::shared_ptr<K7Q::ImageRequest> request, AsyncOperation::State state);

    virtual boost::shared_ptr<Parameter> createResultImage();
    virtual boost::shared_ptr<Parameter> createResultMetadata();
    virtual boost::shared_ptr<void> _allocateBuffer(K7Q::Context* context, unsigned long size,
                                                    unsigned long alignment);

    HostFrameCacheAccess::Allocator allocator;
    // What keeps setup's clip alive: its request holds it, and the request may wait in a decoder's queue,
    // or be decoded, after the graph let go of it and its clip.
    std::shared_ptr<void> clipKeeper;
    boost::shared_ptr<K7Q::ImageRequest> request;
    boost::mutex mutex;
    boost::signals2::connection completion;
    AsyncOperation::State decodeState = AsyncOperation::NotStarted;
    boost::condition_variable decodeDone;
    K7Q::Context* decodeContext = nullptr;
    bool useCache = false;
    boost::shared_ptr<HostBufferCacheItem> cacheItem;

private:
    // Set by abort(); a later submission does not clear it.
    bool abortRequested = false;
};

} // namespace ZarnImageProcessing
