/*
 * Produces one decoded frame and its metadata by handing a request to the decoding context and
 * sleeping until the request's state signal reports an end. setup() has to succeed before
 * process(), since it builds the request and connects that signal to decodeComplete(). process()
 * looks in the host frame cache first if caching is on, and otherwise submits the request and
 * waits on decodeDone. The waiting thread, the completing decoder and abort() share decodeState
 * and abortRequested, and change them under the mutex.
 */
#include "imaging/cpu/ImageSource_Software_K7Q_Component.h"

#include "decode/Context.h"
#include "decode/sdk/Clip.h"
#include "decode/sdk/Metadata.h"
#include "imaging/core/ImageProcCS.h"
#include "imaging/cpu/HostMetadataParameter.h"

#include <boost/make_shared.hpp>
#include <sstream>

namespace ZarnImageProcessing {

namespace {

// A deleter that does nothing: it lets the caller's metadata object travel in a shared_ptr without
// being freed, so the caller must keep it alive for as long as the request may use it.
struct KeepCallerMetadata
{
    void operator()(K7QSDK::Metadata*) const {}
};

// A key the frame does not carry leaves its field at the value the parameter was constructed with.
void readMetadata(const K7QSDK::Metadata& m, HostMetadataParameter& p)
{
    auto integer = [&](const char* key, std::uint32_t& field) {
        if (m.MetadataExists(key))
            field = m.MetadataItemAsInt(key);
    };
    auto real = [&](const char* key, float& field) {
        if (m.MetadataExists(key))
            field = m.MetadataItemAsFloat(key);
    };
    // Flags are stored as integers: 1 gives true, a present key with another value gives false.
    auto flag = [&](const char* key, bool& field) {
        if (m.MetadataExists(key))
            field = m.MetadataItemAsInt(key) == 1;
    };
    integer("lens_aperture", p.lensAperture);
    integer("lens_focal_length", p.focalLength);
    integer("lens_focus_distance", p.focusDistance);
    integer("lens_focus_distance_near", p.focusDistanceNear);
    integer("lens_focus_distance_far", p.focusDistanceFar);
    flag("lens_distance_units", p.distanceInImperial);
    flag("lens_aperture_units", p.apertureInTStops);
    real("camera_acceleration_x", p.accelerationX);
    real("camera_acceleration_y", p.accelerationY);
    real("camera_acceleration_z", p.accelerationZ);
    real("camera_rotation_x", p.rotationX);
    real("camera_rotation_y", p.rotationY);
    real("camera_rotation_z", p.rotationZ);
    real("exposure_time", p.exposureTime);
    real("hdr_stops_over", p.hdrStopsOver);
    real("vantrel_nd_stops", p.ndStops);
    integer("vantrel_shutter_type", p.shutterType);
    real("record_framerate", p.recordFramerate);
    integer("shutter_degrees", p.shutterDegrees);
    integer("shutter_fractions", p.shutterFractions);
    real("shutter_phase_offset", p.shutterPhaseOffset);
}

// The two states that end the wait in process().
bool finalState(AsyncOperation::State state)
{
    return state == AsyncOperation::Finished || state == AsyncOperation::Aborted;
}

} // namespace

ImageSource_Software_K7Q_Component::ImageSource_Software_K7Q_Component(Context* context,
                                                                       K7Q::Context* decodingContext)
    : ImageProcessingComponent(context), decodeContext(decodingContext)
{
}

ImageSource_Software_K7Q_Component::~ImageSource_Software_K7Q_Component()
{
    // The slot holds a bare `this`, so it must not stay connected to a request that lives longer
    // than the component.
    completion.disconnect();
}

bool ImageSource_Software_K7Q_Component::setup(K7QSDK::VideoDecodeMode mode, K7QSDK::VideoPixelType pixelType,
                                               K7QSDK::Clip* clip, unsigned long frame, unsigned long track,
                                               K7QSDK::ImageProcessingSettings* imageSettings,
                                               K7QSDK::HdrProcessingSettings* hdrSettings,
                                               K7QSDK::Metadata* metadata, bool cacheFrames,
                                               bool forceSynchronous, bool gpuDecode,
                                               const std::string& clipKey, void* userData,
                                               K7Q::ImageRequest::Callback callback)
{
    // Cut the old request off first, so that its late completion cannot change decodeState. If
    // this set-up then fails, the connection stays down and process() refuses to run.
    completion.disconnect();
    // Frames decoded on the GPU are neither looked up in the host cache nor put there.
    useCache = cacheFrames && !gpuDecode;
    if (hdrSettings || pixelType != K7QSDK::PixelRW6P || forceSynchronous)
        request.reset(new K7Q::ImageRequest_Software(decodeContext, mode, pixelType, clip, frame, track,
                                                     forceSynchronous, clipKey, userData, callback));
    else
        request.reset(new K7Q::ImageRequest_AsyncSoftware(decodeContext, mode, K7QSDK::PixelRW6P, clip, frame,
                                                          track, clipKey));
    // clipKeeper is handed over here, so it has to be assigned before setup() is called.
    request->keepClip(clipKeeper);
    request->setUseGpuDecoder(gpuDecode);
    if (!request->imageProcessingSettings(imageSettings) || !request->hdrProcessingSettings(hdrSettings))
        return false;
    // Without a metadata object from the caller the request gets one of its own, shared with it.
    boost::shared_ptr<K7QSDK::Metadata> frameMetadata =
        metadata ? boost::shared_ptr<K7QSDK::Metadata>(metadata, KeepCallerMetadata())
                 : boost::make_shared<K7QSDK::Metadata>();
    if (!request->metadata(frameMetadata))
        return false;

    // The request may outlive the component in a decoder's queue: it reaches the component only while the
    // component is alive.
    boost::weak_ptr<SubTaskJob> self = weak_from_this();
    // Holding only a weak pointer avoids a cycle, as the component owns the request and the
    // request owns this function. `alive` then keeps the component in existence during the
    // allocation. Once the component is gone, or if no shared_ptr ever owned it, the buffer comes
    // from the decoding context.
    request->setBufferAllocator([this, self](K7Q::Context* ctx, unsigned long size, unsigned long alignment) {
        if (auto alive = self.lock())
            return _allocateBuffer(ctx, size, alignment);
        return ctx ? ctx->allocHostBuffer(size, alignment) : boost::shared_ptr<void>();
    });
    K7Q::ImageRequest::StateSignal::slot_type slot(
        [this](boost::shared_ptr<K7Q::ImageRequest> r, AsyncOperation::State s) { decodeComplete(r, s); });
    // Tracking makes signals2 hold the component during each call and drop the slot after its
    // death. An expired pointer would count the slot as dead from the start, so a component
    // without a shared_ptr owner is connected untracked.
    if (!self.expired())
        slot.track(self);
    completion = request->stateChanged.connect(slot);
    return true;
}

// Call it between setup() and process(). The result image reads its format from the request, so
// nothing else needs changing.
bool ImageSource_Software_K7Q_Component::developAsBgra()
{
    if (!request || request->pixelType() != K7QSDK::PixelBGR8)
        return false;
    request->setPixelType(K7QSDK::PixelBRA8);
    return true;
}

void ImageSource_Software_K7Q_Component::decodeComplete(boost::shared_ptr<K7Q::ImageRequest>,
                                                        AsyncOperation::State state)
{
    boost::unique_lock<boost::mutex> lock(mutex);
    // A decode that ends after abort() does not undo the abort.
    if (!abortRequested)
        decodeState = state;
    // Wakes the waiter on every state change, even an ignored one; the waiter tests decodeState
    // again itself.
    decodeDone.notify_all();
}

boost::shared_ptr<void> ImageSource_Software_K7Q_Component::_allocateBuffer(K7Q::Context* ctx,
                                                                            unsigned long size,
                                                                            unsigned long alignment)
{
    // The graph's own allocator wins over the decoding context; with neither, the result is an
    // empty pointer.
    if (allocator)
        return allocator(size, alignment);
    return ctx ? ctx->allocHostBuffer(size, alignment) : boost::shared_ptr<void>();
}

bool ImageSource_Software_K7Q_Component::process()
{
    if (!isReady())
        return false;
    // A request whose set-up failed has no completion connection: nothing would ever wake the wait.
    if (!request || !completion.connected())
        return false;
    if (useCache) {
        // The member keeps hold of the cached entry after process() returns.
        cacheItem = HostFrameCacheAccess::find(*this, request->key());
        if (cacheItem && cacheItem->image) {
            // Image first, metadata second, the same order as after a real decode below.
            results.push_back(cacheItem->image);
            results.push_back(cacheItem->metadata);
            ImageProcessingComponent::process();
            return true;
        }
    }

    bool submitted = false;
    {
        // The lock is held from the reset of decodeState until the wait releases it, so a
        // completion from another thread cannot slip in between and be lost.
        boost::unique_lock<boost::mutex> lock(mutex);
        if (!abortRequested) {
            // Each run waits for its own decode, not for the end of an earlier one.
            decodeState = AsyncOperation::NotStarted;
            submitted = decodeContext && decodeContext->getImage(request);
            // The loop is needed because decodeComplete() stores intermediate states too, and a
            // condition variable may wake without cause. A refused submission skips the wait, as
            // no completion would follow.
            while (submitted && !finalState(decodeState))
                decodeDone.wait(lock);
        }
    }
    if (!submitted || decodeState == AsyncOperation::Aborted)
        return false;

    // The create functions are virtual and return the base type, so an override may yield
    // something else; the cast then gives null.
    auto image = boost::dynamic_pointer_cast<HostImageParameter>(createResultImage());
    auto metadata = boost::dynamic_pointer_cast<HostMetadataParameter>(createResultMetadata());
    if (!image || !image->buffer) {
        setStatusMajor(ImageProcCS_OutOfMemory);
        return false;
    }
    // Only a finished decode with a buffer gets here, so aborted or failed frames never enter the
    // cache.
    if (useCache)
        HostFrameCacheAccess::insert(*this, request->key(), image, metadata, image->bufferSize);
    results.push_back(image);
    results.push_back(metadata);
    ImageProcessingComponent::process();
    return true;
}

void ImageSource_Software_K7Q_Component::abort()
{
    if (!request)
        return;
    // Called before the mutex is taken: should it signal a state change on this thread,
    // decodeComplete() would lock the same non-recursive mutex and hang.
    request->decodeAborted(request);
    boost::unique_lock<boost::mutex> lock(mutex);
    abortRequested = true;
    decodeState = AsyncOperation::Aborted;
    // Releases a process() that is still waiting, without needing the decoder to report back.
    decodeDone.notify_all();
}

bool ImageSource_Software_K7Q_Component::wasAborted()
{
    boost::unique_lock<boost::mutex> lock(mutex);
    return aborted || decodeState == AsyncOperation::Aborted;
}

// Describes the decoded buffer from the request alone, so it is meaningful only after the decode
// has ended.
boost::shared_ptr<Parameter> ImageSource_Software_K7Q_Component::createResultImage()
{
    auto image = boost::make_shared<HostImageParameter>("K7Q Image");
    unsigned long size = 0, width = 0, height = 0;
    image->buffer = request->getImageBuffer(size);
    image->bufferSize = size;
    request->getSize(width, height);
    image->width = width;
    image->height = height;
    image->numChannels = request->numChannels();
    image->bitDepth = request->bitsPerChannel();
    // A plain cast: the SDK's and this library's pixel type enums must keep equal values for the
    // formats used here.
    image->pixelType = static_cast<PixelType>(request->pixelType());
    image->pixelSize = request->bytesPerPixel();
    // Rows are taken as tightly packed: 1920 pixels of 3 bytes give a stride of 5760.
    image->stride = image->pixelSize * image->width;
    return image;
}

boost::shared_ptr<Parameter> ImageSource_Software_K7Q_Component::createResultMetadata()
{
    auto parameter = boost::make_shared<HostMetadataParameter>();
    // With no metadata from the request, the parameter is still returned, with its initial values.
    if (auto metadata = request->getMetadata())
        readMetadata(*metadata, *parameter);
    return parameter;
}

std::string ImageSource_Software_K7Q_Component::details()
{
    std::ostringstream text;
    // Works before setup() as well: each part falls back to a placeholder, 0 or empty text when
    // there is no request.
    K7QSDK::Clip* clip = request ? request->clip() : nullptr;
    text << " Clip: "
         << (clip && clip->MetadataExists("reel_id_full") ? clip->MetadataItemAsString("reel_id_full")
                                                          : std::string("ReelId MetaData Not Present"))
         << " Frame: " << (request ? request->frame() : 0)
         << " Decode Status: " << (request ? request->getDecodeStatusString() : std::string());
    return text.str();
}

} // namespace ZarnImageProcessing
