/*
 * Drives the simulated DeckLink API through its COM-style interfaces and compares the results with
 * what the simulated card recorded. Tests that need a card call sditest::configure first, then
 * walk from the iterator to a device and query its output or configuration interface. The fixture
 * goes one step further and enables the output, so its tests can create frames, show them and read
 * the records through the SimCard. Interface pointers carry references that somebody must release,
 * which Held does for most of them, while HdrFrame counts its own.
 */
#include "SdiTestSupport.h"

#include "platform/sdi/decklink/DeckLinkAPI.h"

#include <atomic>
#include <cstring>

namespace {

// Takes the interfaces a test needs and releases them at the end.
template <typename T> struct Held
{
    // Filling this in, by brace initialisation or through out(), takes over a reference the caller
    // already has. Nothing is added here, so the same pointer must not also be released by hand.
    T* object = nullptr;
    ~Held()
    {
        if (object) {
            object->Release();
        }
    }
    T* operator->() const { return object; }
    // QueryInterface wants a void**, so this exposes the address of the pointer itself. It should
    // be empty at that moment, because an old pointer would be overwritten without being released.
    void** out() { return reinterpret_cast<void**>(&object); }
};

// Returns the device at a zero-based position with one reference for the caller to release, or
// null if there are fewer devices. Index 1 calls Next twice and gives back the first device on the
// way.
IDeckLink* deckLinkAt(int index)
{
    IDeckLinkIterator* iterator = CreateDeckLinkIteratorInstance();
    if (!iterator) {
        return nullptr;
    }
    IDeckLink* deckLink = nullptr;
    for (int i = 0; i <= index; ++i) {
        if (deckLink) {
            deckLink->Release();
        }
        if (iterator->Next(&deckLink) != S_OK) {
            // The previous device was already released above, so the pointer is cleared to keep it
            // from being returned.
            deckLink = nullptr;
            break;
        }
    }
    // The device has its own reference and stays usable once the iterator is gone.
    iterator->Release();
    return deckLink;
}

std::string nameOf(IDeckLink* deckLink)
{
    char const* name = nullptr;
    EXPECT_EQ(deckLink->GetDisplayName(&name), S_OK);
    // The name is copied before DeckLinkReleaseString gives the API's string back. A null name
    // becomes an empty string.
    std::string text = name ? name : "";
    DeckLinkReleaseString(name);
    return text;
}

// A frame wrapper that adds HDR metadata, as the output device's own wrapper does: everything but the
// flags goes to the wrapped frame.
class HdrFrame final : public IDeckLinkMutableVideoFrame, public IDeckLinkVideoFrameMetadataExtensions
{
public:
    // Takes a reference of its own, so the creator may release the wrapped frame straight after
    // construction.
    explicit HdrFrame(IDeckLinkMutableVideoFrame* frame) : mFrame(frame) { mFrame->AddRef(); }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        // Each branch needs its cast because the two base classes sit at different addresses
        // within the object. IUnknown is answered through the video frame base, so it gives the
        // same pointer each time, as COM identity requires. Success adds a reference for the
        // caller.
        if (iid == IID_IUnknown || iid == IID_IDeckLinkVideoFrame || iid == IID_IDeckLinkMutableVideoFrame) {
            *object = static_cast<IDeckLinkMutableVideoFrame*>(this);
        } else if (iid == IID_IDeckLinkVideoFrameMetadataExtensions) {
            *object = static_cast<IDeckLinkVideoFrameMetadataExtensions*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++mReferences; }
    ULONG Release() override
    {
        // The new count is kept in a local because the member no longer exists after delete this.
        ULONG const left = --mReferences;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    long GetWidth() override { return mFrame->GetWidth(); }
    long GetHeight() override { return mFrame->GetHeight(); }
    long GetRowBytes() override { return mFrame->GetRowBytes(); }
    DeckLinkPixelFormat GetPixelFormat() override { return mFrame->GetPixelFormat(); }
    // Looks at hdr alone, at the moment of the call. SetFlags below goes to the wrapped frame and
    // so does not change what is returned here.
    DeckLinkFrameFlags GetFlags() override { return hdr ? DeckLinkFrameContainsHDRMetadata : 0; }
    HRESULT GetBytes(void** buffer) override { return mFrame->GetBytes(buffer); }
    HRESULT GetTimecode(DeckLinkTimecodeFormat format, IDeckLinkTimecode** timecode) override
    {
        return mFrame->GetTimecode(format, timecode);
    }
    HRESULT GetAncillaryData(IDeckLinkVideoFrameAncillary** ancillary) override
    {
        return mFrame->GetAncillaryData(ancillary);
    }
    HRESULT SetFlags(DeckLinkFrameFlags flags) override { return mFrame->SetFlags(flags); }
    HRESULT SetTimecode(DeckLinkTimecodeFormat format, IDeckLinkTimecode* timecode) override
    {
        return mFrame->SetTimecode(format, timecode);
    }
    HRESULT SetTimecodeFromComponents(DeckLinkTimecodeFormat format, uint8_t h, uint8_t m, uint8_t s,
                                      uint8_t f, DeckLinkTimecodeFlags flags) override
    {
        return mFrame->SetTimecodeFromComponents(format, h, m, s, f, flags);
    }
    HRESULT SetAncillaryData(IDeckLinkVideoFrameAncillary* ancillary) override
    {
        return mFrame->SetAncillaryData(ancillary);
    }
    HRESULT SetTimecodeUserBits(DeckLinkTimecodeFormat format, DeckLinkTimecodeUserBits bits) override
    {
        return mFrame->SetTimecodeUserBits(format, bits);
    }
    // These two integers and the numbers in GetFloat are what the display test expects to find in
    // the recorded HDR data.
    HRESULT GetInt(DeckLinkFrameMetadataId id, int64_t* value) override
    {
        if (id == DeckLinkFrameMetadataHDREotf) {
            *value = 2;
        } else if (id == DeckLinkFrameMetadataColorspace) {
            *value = DeckLinkColorspaceRec2020;
        } else {
            return E_INVALIDARG;
        }
        return S_OK;
    }
    HRESULT GetFloat(DeckLinkFrameMetadataId id, double* value) override
    {
        // No two entries share a value, so a reader that swapped two ids, such as red X and red Y,
        // would show up as a wrong number.
        std::pair<DeckLinkFrameMetadataId, double> const values[] = {
            {DeckLinkFrameMetadataHDRRedX, 0.708},
            {DeckLinkFrameMetadataHDRRedY, 0.292},
            {DeckLinkFrameMetadataHDRGreenX, 0.17},
            {DeckLinkFrameMetadataHDRGreenY, 0.797},
            {DeckLinkFrameMetadataHDRBlueX, 0.131},
            {DeckLinkFrameMetadataHDRBlueY, 0.046},
            {DeckLinkFrameMetadataHDRWhiteX, 0.3127},
            {DeckLinkFrameMetadataHDRWhiteY, 0.329},
            {DeckLinkFrameMetadataHDRMaxMasteringLuminance, 4000},
            {DeckLinkFrameMetadataHDRMinMasteringLuminance, 0.005},
            {DeckLinkFrameMetadataHDRMaxCLL, 10000},
            {DeckLinkFrameMetadataHDRMaxFALL, 400},
        };
        for (auto const& [known, number] : values) {
            if (known == id) {
                *value = number;
            }
        }
        return S_OK;
    }
    HRESULT GetFlag(DeckLinkFrameMetadataId, bool*) override { return E_INVALIDARG; }
    HRESULT GetString(DeckLinkFrameMetadataId, char const**) override { return E_INVALIDARG; }
    // This overload belongs to the metadata interface. It differs from the picture's GetBytes
    // above only by its parameters, so both must be overridden.
    HRESULT GetBytes(DeckLinkFrameMetadataId, void*, uint32_t*) override { return E_INVALIDARG; }

    // May be changed between two displays of the same frame, which then differ only in their HDR
    // data.
    bool hdr = false;

private:
    // Private, so the object can only live on the heap and end through Release. It gives back the
    // reference taken in the constructor.
    ~HdrFrame() override { mFrame->Release(); }

    IDeckLinkMutableVideoFrame* const mFrame;
    // Starts at one, the reference held by whoever wrote new.
    std::atomic<ULONG> mReferences{1};
};

// One DeckLink card with its output enabled in 1080p25.
class DeckLinkOutputTest : public ::testing::Test
{
protected:
    // The order matters: the card must be configured before it can be looked up or iterated, and
    // the output must be enabled before a frame can be shown. A failed ASSERT here makes
    // GoogleTest skip the test body.
    void SetUp() override
    {
        sditest::configure(
            R"({"cards": [{"family": "decklink", "name": "Monitor", "serial": "D1", "hdr": true}],
                               "interrupt": "wait"})");
        sim = sditest::card("D1");
        deckLink.object = deckLinkAt(0);
        ASSERT_TRUE(deckLink.object);
        ASSERT_EQ(deckLink->QueryInterface(IID_IDeckLinkOutput, output.out()), S_OK);
        ASSERT_EQ(output->EnableVideoOutput(DeckLinkMode1080p25,
                                            DeckLinkVideoOutputVITC | DeckLinkVideoOutputRP188),
                  S_OK);
    }

    // Returns a frame with one reference for the caller, or null after a recorded failure. The row
    // length follows from format and width, so callers cannot pass a mismatch: 1280 pixels of BGRA
    // give 5120 bytes.
    IDeckLinkMutableVideoFrame* createFrame(DeckLinkPixelFormat format, int32_t width = 1920,
                                            int32_t height = 1080)
    {
        IDeckLinkMutableVideoFrame* frame = nullptr;
        EXPECT_EQ(output->CreateVideoFrame(width, height,
                                           int32_t(SdiSim::deckLinkRowBytes(format, uint32_t(width))), format,
                                           DeckLinkFrameFlagDefault, &frame),
                  S_OK);
        return frame;
    }

    // Members are destroyed in reverse order, so the output is released first, then the device,
    // and the simulated card goes last. Frames held by a test body are released before all of
    // them.
    std::shared_ptr<SdiSim::SimCard> sim;
    Held<IDeckLink> deckLink;
    Held<IDeckLinkOutput> output;
};

} // namespace

TEST(DeckLinkAPI, IteratesTheCardsAndTheirInterfaces)
{
    // The AJA card stands between the two DeckLink cards to show that iteration passes over it.
    // The second DeckLink card has its output, configuration and attributes turned off, for the
    // refused queries further down.
    sditest::configure(R"({"cards": [
        {"family": "decklink", "name": "First", "serial": "D1", "hdr": true},
        {"family": "aja", "serial": "A1"},
        {"family": "decklink", "name": "Second", "serial": "D2", "outputs": 0, "configuration": false,
         "attributes": false}], "deckLinkApiVersion": "12.4.1"})");
    Held<IDeckLinkIterator> iterator{CreateDeckLinkIteratorInstance()};
    ASSERT_TRUE(iterator.object);
    Held<IDeckLinkAPIInformation> information;
    ASSERT_EQ(iterator->QueryInterface(IID_IDeckLinkAPIInformation, information.out()), S_OK);
    int64_t version = 0;
    ASSERT_EQ(information->GetInt(DeckLinkAPIVersion, &version), S_OK);
    // The version is packed with one byte for each part from the top down, so 12.4.1 begins with
    // the bytes 0x0C, 0x04 and 0x01. Shifts bind tighter than &, so no brackets are needed.
    EXPECT_EQ(version >> 24 & 0xFF, 12);
    EXPECT_EQ(version >> 16 & 0xFF, 4);
    EXPECT_EQ(version >> 8 & 0xFF, 1);
    EXPECT_EQ(information->GetInt(fourCC("what"), &version), E_INVALIDARG);

    Held<IDeckLink> first;
    Held<IDeckLink> second;
    ASSERT_EQ(iterator->Next(&first.object), S_OK);
    ASSERT_EQ(iterator->Next(&second.object), S_OK);
    // Starts as a non-null dummy that is never dereferenced, so finding null afterwards proves
    // that Next cleared it at the end of the list.
    IDeckLink* none = reinterpret_cast<IDeckLink*>(&version);
    EXPECT_EQ(iterator->Next(&none), S_FALSE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(nameOf(first.object), "First");
    EXPECT_EQ(nameOf(second.object), "Second");

    Held<IDeckLinkOutput> output;
    Held<IDeckLinkConfiguration> configuration;
    EXPECT_EQ(first->QueryInterface(IID_IDeckLinkOutput, output.out()), S_OK);
    EXPECT_EQ(first->QueryInterface(IID_IDeckLinkConfiguration, configuration.out()), S_OK);
    Held<IDeckLinkProfileAttributes> attributes;
    // Attributes are asked for through the output here and not through the device, so the
    // interfaces must be reachable from one another.
    ASSERT_EQ(output->QueryInterface(IID_IDeckLinkProfileAttributes, attributes.out()), S_OK);
    bool hdr = false;
    EXPECT_EQ(attributes->GetFlag(DeckLinkAttributeSupportsHDRMetadata, &hdr), S_OK);
    EXPECT_TRUE(hdr);
    EXPECT_EQ(attributes->GetFlag(fourCC("what"), &hdr), E_INVALIDARG);

    // The same trick as with none above: a refused query has to overwrite the pointer with null.
    void* object = &version;
    EXPECT_EQ(second->QueryInterface(IID_IDeckLinkOutput, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(second->QueryInterface(IID_IDeckLinkConfiguration, &object), E_NOINTERFACE);
    EXPECT_EQ(second->QueryInterface(IID_IDeckLinkProfileAttributes, &object), E_NOINTERFACE);
    EXPECT_EQ(first->QueryInterface(IID_IDeckLinkTimecode, &object), E_NOINTERFACE);

    // Refused queries are recorded too, in call order and per card. The timecode query went to the
    // first card, so D2 has just its own three.
    auto const queries = sditest::card("D2")->callsNamed("IDeckLink::QueryInterface");
    ASSERT_EQ(queries.size(), 3u);
    EXPECT_EQ(queries[0].arguments, "IDeckLinkOutput");
    EXPECT_EQ(queries[0].result, E_NOINTERFACE);
}

TEST(DeckLinkAPI, ReferenceCountsKeepObjectsAliveUntilTheLastRelease)
{
    sditest::configure(R"({"cards": [{"family": "decklink", "serial": "D1"}]})");
    IDeckLink* deckLink = deckLinkAt(0);
    ASSERT_TRUE(deckLink);
    // The count goes from 1 to 2 here, to 3 with the query below, then back to 2 and 1 with the
    // two releases.
    EXPECT_EQ(deckLink->AddRef(), 2u);
    IDeckLink* same = nullptr;
    ASSERT_EQ(deckLink->QueryInterface(IID_IDeckLink, reinterpret_cast<void**>(&same)), S_OK);
    EXPECT_EQ(same, deckLink);
    EXPECT_EQ(same->Release(), 2u);
    EXPECT_EQ(deckLink->Release(), 1u);
    // The output keeps the card alive after the device object is gone.
    IDeckLinkOutput* output = nullptr;
    ASSERT_EQ(deckLink->QueryInterface(IID_IDeckLinkOutput, reinterpret_cast<void**>(&output)), S_OK);
    // Reaches zero although the output is still held, so device and output count their references
    // separately.
    EXPECT_EQ(deckLink->Release(), 0u);
    bool supported = false;
    EXPECT_EQ(output->DoesSupportVideoMode(0, DeckLinkMode1080p25, DeckLinkPixelFormat10BitYUV,
                                           DeckLinkNoVideoConversion, 0, nullptr, &supported),
              S_OK);
    EXPECT_TRUE(supported);
    EXPECT_EQ(output->Release(), 0u);
}

TEST(DeckLinkAPI, EveryDisplayModeMeasuresItsPicture)
{
    struct Case
    {
        // Four-character codes separated by one space. Case matters: hp50 is 1280 by 720, while
        // Hp50 is 1920 by 1080.
        char const* codes;
        uint32_t width;
        uint32_t height;
    };
    Case const cases[] = {
        {"hp50 hp59 hp60", 1280, 720},
        {"23ps 24ps Hp25 Hp29 Hp30 Hp50 Hp59 Hp60 Hi50 Hi59 Hi60", 1920, 1080},
        {"2d23 2d24 2d25", 2048, 1080},
        {"2k23 2k24 2k25", 2048, 1556},
        {"4k23 4k24 4k25 4k50 4k59 4k60", 3840, 2160},
        {"4d23 4d24 4d25", 4096, 2160},
        {"8k23 8k24 8k25 8k50 8k59 8k60", 7680, 4320},
        {"8d23 8d24 8d25 8d30 8d50 8d60", 8192, 4320},
    };
    for (auto const& c : cases) {
        std::string const codes = c.codes;
        // Four characters and a space make a step of five. With three codes the text has 14
        // characters, so the loop visits 0, 5 and 10 and the last code ends exactly at the end of
        // the string. A double space would shift every later code.
        for (size_t at = 0; at < codes.size(); at += 5) {
            // The closing zero makes five characters, the same shape as a literal such as "what".
            uint32_t const code = fourCC({codes[at], codes[at + 1], codes[at + 2], codes[at + 3], '\0'});
            auto const info = SdiSim::deckLinkDisplayModeInfo(code);
            ASSERT_TRUE(info) << codes.substr(at, 4);
            EXPECT_EQ(info->width, c.width) << codes.substr(at, 4);
            EXPECT_EQ(info->height, c.height) << codes.substr(at, 4);
        }
    }
    EXPECT_FALSE(SdiSim::deckLinkDisplayModeInfo(DeckLinkModeUnknown));
}

TEST(DeckLinkAPI, RowBytesOfEachPixelFormat)
{
    // This format packs 48 pixels into 128 bytes, so 1920 pixels are 40 groups, or 5120 bytes.
    EXPECT_EQ(SdiSim::deckLinkRowBytes(DeckLinkPixelFormat10BitYUV, 1920), 5120u);
    EXPECT_EQ(SdiSim::deckLinkRowBytes(DeckLinkPixelFormat10BitRGB, 1920), 7680u);
    EXPECT_EQ(SdiSim::deckLinkRowBytes(DeckLinkPixelFormat10BitRGB, 1280), 5120u);
    // At four bytes a pixel, 2000 pixels need 8000 bytes, which round up to 32 times 256. The
    // widths 1920 and 1280 already land on a multiple.
    EXPECT_EQ(SdiSim::deckLinkRowBytes(DeckLinkPixelFormat10BitRGB, 2000), 8192u); // up to 256
    EXPECT_EQ(SdiSim::deckLinkRowBytes(DeckLinkPixelFormat8BitYUV, 1280), 2560u);
    EXPECT_EQ(SdiSim::deckLinkRowBytes(DeckLinkPixelFormat8BitBGRA, 1280), 5120u);
    // An unknown format gives zero, not an error, so callers have to check for it.
    EXPECT_EQ(SdiSim::deckLinkRowBytes(fourCC("what"), 1280), 0u);
}

TEST(DeckLinkAPI, SupportsTheModesAndPixelFormatsTheCardIsListedWith)
{
    sditest::configure(R"({"cards": [{"family": "decklink", "serial": "D1", "displayModes": ["Hp25", "4k23"],
                                       "pixelFormats": ["v210", "BGRA"]}]})");
    Held<IDeckLink> deckLink{deckLinkAt(0)};
    Held<IDeckLinkOutput> output;
    ASSERT_EQ(deckLink->QueryInterface(IID_IDeckLinkOutput, output.out()), S_OK);
    struct Case
    {
        DeckLinkDisplayMode mode;
        DeckLinkPixelFormat format;
        bool supported;
    };
    // Mode and pixel format must both be listed. The third case fails on the mode alone and the
    // fourth on the format alone.
    Case const cases[] = {
        {DeckLinkMode1080p25, DeckLinkPixelFormat10BitYUV, true},
        {DeckLinkMode4K2398, DeckLinkPixelFormat8BitBGRA, true},
        {DeckLinkMode1080p24, DeckLinkPixelFormat10BitYUV, false},
        {DeckLinkMode1080p25, DeckLinkPixelFormat10BitRGB, false},
        {DeckLinkModeUnknown, DeckLinkPixelFormat10BitYUV, false},
    };
    for (auto const& c : cases) {
        // Starts as the opposite of the expected answer, so a call that left it unwritten would
        // fail the check.
        bool supported = !c.supported;
        DeckLinkDisplayMode actual = 0;
        // An unsupported combination is still a successful call. The answer is in supported, and
        // actual becomes DeckLinkModeUnknown.
        EXPECT_EQ(output->DoesSupportVideoMode(0, c.mode, c.format, DeckLinkNoVideoConversion, 0, &actual,
                                               &supported),
                  S_OK);
        EXPECT_EQ(supported, c.supported)
            << SdiSim::fourCCString(c.mode) << " " << SdiSim::fourCCString(c.format);
        EXPECT_EQ(actual, c.supported ? c.mode : DeckLinkModeUnknown);
    }
    // The pointer for the actual mode may be null, but the one for the answer is required.
    EXPECT_EQ(output->DoesSupportVideoMode(0, DeckLinkMode1080p25, DeckLinkPixelFormat10BitYUV,
                                           DeckLinkNoVideoConversion, 0, nullptr, nullptr),
              E_INVALIDARG);
    EXPECT_EQ(output->EnableVideoOutput(DeckLinkModeUnknown, 6), E_INVALIDARG);
    // A real mode that the card does not list is refused just like the unknown one.
    EXPECT_EQ(output->EnableVideoOutput(DeckLinkMode1080p24, 6), E_INVALIDARG);
}

TEST_F(DeckLinkOutputTest, AShownFrameRecordsWhatTheCardReadThroughIt)
{
    IDeckLinkMutableVideoFrame* created = createFrame(DeckLinkPixelFormat10BitYUV);
    ASSERT_TRUE(created);
    auto* frame = new HdrFrame(created);
    // The wrapper now holds the only reference to the created frame, so releasing the wrapper
    // later frees both.
    created->Release();
    ASSERT_EQ(
        frame->SetTimecodeFromComponents(DeckLinkTimecodeRP188, 1, 2, 3, 4, DeckLinkTimecodeFlagDefault),
        S_OK);
    void* bytes = nullptr;
    ASSERT_EQ(frame->GetBytes(&bytes), S_OK);
    // Fills the whole picture, 5120 bytes for each of 1080 rows, so a row missing from the record
    // would be noticed.
    std::memset(bytes, 0x5A, 5120 * 1080);

    ASSERT_EQ(output->DisplayVideoFrameSync(frame), S_OK);
    // The second display uses the same frame and pixels. Only the HDR flag changes, which is why
    // the loop below can check both records alike.
    frame->hdr = true;
    ASSERT_EQ(output->DisplayVideoFrameSync(frame), S_OK);
    frame->Release();

    // Read after the frame was released, so the records cannot depend on its buffer.
    auto const frames = sim->frames();
    ASSERT_EQ(frames.size(), 2u);
    for (auto const& shown : frames) {
        EXPECT_EQ(shown.call, "DisplayVideoFrameSync");
        EXPECT_EQ(shown.width, 1920u);
        EXPECT_EQ(shown.height, 1080u);
        EXPECT_EQ(shown.rowBytes, 5120u);
        EXPECT_EQ(shown.pixelCode, DeckLinkPixelFormat10BitYUV);
        EXPECT_EQ(shown.format, "v210");
        EXPECT_EQ(shown.size, 5120u * 1080u);
        EXPECT_EQ(shown.bytes, std::vector<uint8_t>(5120 * 1080, 0x5A));
        EXPECT_EQ(shown.timecode, "01:02:03:04");
    }
    EXPECT_EQ(frames[0].flags, 0u);
    EXPECT_FALSE(frames[0].hdr);
    EXPECT_EQ(frames[1].flags, DeckLinkFrameContainsHDRMetadata);
    // Must be an ASSERT, because the next statement dereferences the value.
    ASSERT_TRUE(frames[1].hdr);
    auto const& hdr = *frames[1].hdr;
    EXPECT_EQ(hdr.eotf, 2);
    EXPECT_EQ(hdr.colorspace, DeckLinkColorspaceRec2020);
    EXPECT_DOUBLE_EQ(hdr.redX, 0.708);
    EXPECT_DOUBLE_EQ(hdr.blueY, 0.046);
    EXPECT_DOUBLE_EQ(hdr.whiteY, 0.329);
    EXPECT_DOUBLE_EQ(hdr.maxMasteringLuminance, 4000);
    EXPECT_DOUBLE_EQ(hdr.minMasteringLuminance, 0.005);
    EXPECT_DOUBLE_EQ(hdr.maxContentLightLevel, 10000);
    EXPECT_DOUBLE_EQ(hdr.maxFrameAverageLightLevel, 400);

    // The card's own reads of the frame are not calls of the program.
    EXPECT_EQ(sim->callsNamed("GetBytes").size(), 1u);
    EXPECT_EQ(sim->callsNamed("GetTimecode").size(), 0u);
}

TEST_F(DeckLinkOutputTest, RefusesFramesItCannotShow)
{
    Held<IDeckLinkMutableVideoFrame> frame{createFrame(DeckLinkPixelFormat8BitBGRA)};
    Held<IDeckLinkMutableVideoFrame> small{createFrame(DeckLinkPixelFormat8BitBGRA, 1280, 720)};
    ASSERT_EQ(output->DisplayVideoFrameSync(frame.object), S_OK);
    EXPECT_EQ(output->DisplayVideoFrameSync(small.object), E_INVALIDARG); // not the enabled mode's size
    EXPECT_EQ(output->DisplayVideoFrameSync(nullptr), E_INVALIDARG);
    EXPECT_EQ(output->EnableVideoOutput(DeckLinkMode1080p25, 6), E_ACCESSDENIED); // already on
    ASSERT_EQ(output->DisableVideoOutput(), S_OK);
    // The same frame was accepted while the output was on, so this refusal comes from the output's
    // state and has a different code from a bad argument.
    EXPECT_EQ(output->DisplayVideoFrameSync(frame.object), E_ACCESSDENIED);
    // Only the first display counts; the three refused ones leave no frame behind.
    EXPECT_EQ(sim->frameCount(), 1u);

    IDeckLinkMutableVideoFrame* none = nullptr;
    // A row of 1920 BGRA pixels takes 7680 bytes, so 100 is too short. The next two calls each
    // spoil one other argument: the width, then the format.
    EXPECT_EQ(output->CreateVideoFrame(1920, 1080, 100, DeckLinkPixelFormat8BitBGRA, 0, &none), E_INVALIDARG);
    EXPECT_EQ(output->CreateVideoFrame(0, 1080, 7680, DeckLinkPixelFormat8BitBGRA, 0, &none), E_INVALIDARG);
    EXPECT_EQ(output->CreateVideoFrame(1920, 1080, 7680, fourCC("what"), 0, &none), E_INVALIDARG);
    EXPECT_EQ(none, nullptr);
}

TEST_F(DeckLinkOutputTest, ShowsOnlyFramesItsOutputMade)
{
    // A frame of the program's own, whose buffer the card knows nothing of.
    class ForeignFrame final : public IDeckLinkVideoFrame
    {
    public:
        HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        // The object lives on the stack, so references are not counted and Release must never
        // delete it.
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
        long GetWidth() override { return 1920; }
        long GetHeight() override { return 1080; }
        // Size, row length and format equal those of a frame the output does accept, so the
        // refusal can only be due to where the frame came from.
        long GetRowBytes() override { return 7680; }
        DeckLinkPixelFormat GetPixelFormat() override { return DeckLinkPixelFormat8BitBGRA; }
        DeckLinkFrameFlags GetFlags() override { return 0; }
        HRESULT GetBytes(void** buffer) override
        {
            *buffer = bytes.data();
            return S_OK;
        }
        HRESULT GetTimecode(DeckLinkTimecodeFormat, IDeckLinkTimecode**) override { return E_FAIL; }
        HRESULT GetAncillaryData(IDeckLinkVideoFrameAncillary**) override { return E_FAIL; }
        // The frame claims 7680 times 1080 bytes but has 16, so the card must refuse it before it
        // copies any pixels.
        std::vector<uint8_t> bytes = std::vector<uint8_t>(16, 0); // far too short for what it claims
    } foreign;
    EXPECT_EQ(output->DisplayVideoFrameSync(&foreign), E_INVALIDARG);
    EXPECT_EQ(sim->frameCount(), 0u);
}

TEST_F(DeckLinkOutputTest, InjectedFailuresGiveTheirResultAndAreRecorded)
{
    Held<IDeckLinkMutableVideoFrame> frame{createFrame(DeckLinkPixelFormat10BitRGB)};
    struct Case
    {
        char const* call;
        HRESULT result;
    };
    Case const cases[] = {{"DisplayVideoFrameSync", E_INVALIDARG},
                          {"DisplayVideoFrameSync", E_ACCESSDENIED},
                          {"DisplayVideoFrameSync", E_FAIL}};
    for (auto const& c : cases) {
        // Each injection spoils one call. The display after the loop succeeds with nothing to
        // reset.
        sim->injectFailure(c.call, 1, c.result);
        EXPECT_EQ(output->DisplayVideoFrameSync(frame.object), c.result);
        // A failed call is recorded as well, with the injected result, and is the latest entry at
        // this point.
        auto const record = sim->calls().back();
        EXPECT_EQ(record.call, c.call);
        EXPECT_FALSE(record.ok);
        EXPECT_EQ(record.result, c.result);
    }
    EXPECT_EQ(output->DisplayVideoFrameSync(frame.object), S_OK);
    EXPECT_EQ(sim->frameCount(), 1u);

    // No result is given for these two, and the checks below show that E_FAIL is then used.
    sim->injectFailure("SetTimecodeFromComponents", 1);
    sim->injectFailure("GetBytes", 1);
    sim->injectFailure("EnableVideoOutput", 1, E_ACCESSDENIED);
    sim->injectFailure("CreateVideoFrame", 1, E_OUTOFMEMORY);
    EXPECT_EQ(frame->SetTimecodeFromComponents(DeckLinkTimecodeRP188, 1, 0, 0, 0, 0), E_FAIL);
    void* bytes = nullptr;
    EXPECT_EQ(frame->GetBytes(&bytes), E_FAIL);
    // The output has to be off first, because enabling it twice gives E_ACCESSDENIED anyway and
    // would hide whether the injection worked.
    ASSERT_EQ(output->DisableVideoOutput(), S_OK);
    EXPECT_EQ(output->EnableVideoOutput(DeckLinkMode1080p25, 6), E_ACCESSDENIED);
    IDeckLinkMutableVideoFrame* none = nullptr;
    EXPECT_EQ(output->CreateVideoFrame(1920, 1080, 7680, DeckLinkPixelFormat10BitRGB, 0, &none),
              E_OUTOFMEMORY);
    // The failed enable must leave the output off.
    EXPECT_FALSE(sim->deckLinkState().outputEnabled);
}

TEST_F(DeckLinkOutputTest, TimeCodesOfAFrame)
{
    Held<IDeckLinkMutableVideoFrame> frame{createFrame(DeckLinkPixelFormat8BitYUV)};
    Held<IDeckLinkTimecode> timecode;
    // A missing time code is reported as S_FALSE, which the SUCCEEDED macro counts as success, so
    // callers need to compare with S_OK or check the pointer.
    EXPECT_EQ(frame->GetTimecode(DeckLinkTimecodeRP188, &timecode.object), S_FALSE); // none yet
    EXPECT_EQ(timecode.object, nullptr);
    EXPECT_EQ(frame->SetTimecodeFromComponents(DeckLinkTimecodeRP188, 24, 0, 0, 0, 0), E_INVALIDARG);
    EXPECT_EQ(frame->SetTimecodeFromComponents(fourCC("what"), 1, 0, 0, 0, 0), E_INVALIDARG);
    // Frame 29 is accepted although the output runs at 25 fps, so the components are not checked
    // against the mode's rate.
    ASSERT_EQ(
        frame->SetTimecodeFromComponents(DeckLinkTimecodeRP188, 23, 59, 58, 29, DeckLinkTimecodeIsDropFrame),
        S_OK);
    ASSERT_EQ(frame->SetTimecodeUserBits(DeckLinkTimecodeRP188, 0xABCD), S_OK);
    // The pointer is still null from the first attempt, so no reference is lost by writing to it
    // again.
    ASSERT_EQ(frame->GetTimecode(DeckLinkTimecodeRP188, &timecode.object), S_OK);
    uint8_t h = 0, m = 0, s = 0, f = 0;
    ASSERT_EQ(timecode->GetComponents(&h, &m, &s, &f), S_OK);
    // Converted to int so that a failure prints numbers and not characters.
    EXPECT_EQ(std::vector<int>({h, m, s, f}), std::vector<int>({23, 59, 58, 29}));
    DeckLinkTimecodeUserBits bits = 0;
    EXPECT_EQ(timecode->GetTimecodeUserBits(&bits), S_OK);
    EXPECT_EQ(bits, 0xABCDu);
    ASSERT_EQ(output->DisplayVideoFrameSync(frame.object), S_OK);
    // The drop-frame flag given with the components turns the last separator into a semicolon.
    EXPECT_EQ(sim->lastFrame()->timecode, "23:59:58;29");
}

TEST_F(DeckLinkOutputTest, ConfigurationKeepsFlagsAndTheOutputConnection)
{
    Held<IDeckLinkConfiguration> configuration;
    ASSERT_EQ(deckLink->QueryInterface(IID_IDeckLinkConfiguration, configuration.out()), S_OK);
    EXPECT_EQ(configuration->SetFlag(DeckLinkConfigLowLatencyVideoOutput, true), S_OK);
    EXPECT_EQ(configuration->SetFlag(DeckLinkConfigOutput1080pAsPsF, false), S_OK);
    EXPECT_EQ(configuration->SetInt(DeckLinkConfigVideoOutputConnection, 0), S_OK);
    EXPECT_EQ(configuration->SetInt(DeckLinkConfigVideoOutputConnection, DeckLinkVideoConnectionHDMI), S_OK);
    // The value 3 has two bits set, and a connection must be a single one or zero.
    EXPECT_EQ(configuration->SetInt(DeckLinkConfigVideoOutputConnection, 3), E_INVALIDARG); // two at once
    EXPECT_EQ(configuration->SetFlag(fourCC("what"), true), E_INVALIDARG);
    // Starts as true, so reading false shows that a flag nobody has set is reported as off.
    bool rec2020 = true;
    EXPECT_EQ(configuration->GetFlag(DeckLinkConfigRec2020Output, &rec2020), S_OK);
    EXPECT_FALSE(rec2020);
    int64_t connection = 0;
    EXPECT_EQ(configuration->GetInt(DeckLinkConfigVideoOutputConnection, &connection), S_OK);
    // The refused 3 must not replace the HDMI setting made before it.
    EXPECT_EQ(connection, DeckLinkVideoConnectionHDMI);

    auto const state = sim->deckLinkState();
    EXPECT_TRUE(state.flags.at(DeckLinkConfigLowLatencyVideoOutput));
    // The at() lookup throws for a missing key, so this also proves that a flag set to false is
    // stored.
    EXPECT_FALSE(state.flags.at(DeckLinkConfigOutput1080pAsPsF));
    auto const sets = sim->callsNamed("IDeckLinkConfiguration::SetInt");
    ASSERT_EQ(sets.size(), 3u);
    // Arguments are recorded as the setting's four-character code followed by the value. The
    // refused call is listed too, which makes three.
    EXPECT_EQ(sets[0].arguments, "vocn, 0");
    EXPECT_EQ(sets[1].arguments, "vocn, 2");
    EXPECT_FALSE(sets[2].ok);
}
