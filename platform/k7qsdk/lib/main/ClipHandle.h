// The library's clip handle: the reader of one clip plus what a caller may change after opening (pixel
// masks, colour-match data and its switch). Those are swapped as whole snapshots, so a decode on another
// thread always sees one consistent set.
#pragma once

#include "decode/sdk/k7qsdk_abi.h"
#include "k7q/ClipReader.h"
#include "k7q/ColourModel.h"
#include "k7q/Demosaic.h"
#include "k7q/PixelPacker.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace k7qlib {

struct PixelMaskSet
{
    bool enabled = false;
    std::vector<K7QSDK::PixelLocation> locations;
};

class ClipHandle
{
public:
    static ClipHandle* from(void* h) { return static_cast<ClipHandle*>(h); }

    k7q::LoadStatus open(const char* path);
    // Decodes after the close find the clip not open, and the reads already under way end before it
    // returns, so no descriptor of the clip stays open behind it. The reader itself stays: a call that saw
    // the clip open just before still finds it.
    void close();
    bool isOpen() const { return opened_ && reader_ && reader_->isOpen(); }
    int status() const { return isOpen() ? 0 : int(k7q::LoadStatus::NotOpened); }
    const k7q::ClipReader& reader() const { return *reader_; }
    std::shared_ptr<const k7q::ClipReader> readerRef() const;
    // The reader's notes of the last open that failed, so that its caller can say why; empty once one
    // succeeds.
    std::vector<std::string> refusalNotes() const;
    const std::string& path() const { return path_; }
    std::string folder() const;

    std::shared_ptr<const PixelMaskSet> masks() const;
    void setMasks(PixelMaskSet masks);
    bool colourMatchActive() const;
    void setColourMatchActive(bool on);
    K7QSDK::ClipMatchData matchData() const;
    void setMatchData(const K7QSDK::ClipMatchData& d);
    // The match gains a decode applies (1, 1, 1 unless matching is on and data were set).
    k7q::Vec3 matchGains() const;

    // Library-owned text that lives until the next such call on this handle from the same thread.
    const char* keepText(std::string text) const;

private:
    std::shared_ptr<k7q::ClipReader> reader_;
    std::atomic<bool> opened_{false};
    std::string path_;
    std::vector<std::string> refusalNotes_;
    mutable std::mutex mutex_;
    std::shared_ptr<const PixelMaskSet> masks_ = std::make_shared<PixelMaskSet>();
    bool matchActive_ = false;
    K7QSDK::ClipMatchData matchData_{};
    mutable std::mutex textMutex_;
    mutable std::unordered_map<std::thread::id, std::string> texts_;
};

// The sidecar path of a clip: its folder, its base name without ".K7Q", then without its trailing
// digits, then without its trailing underscores, and ".VMK".
std::string sidecarPathOf(const std::string& clipPath);

// Lists the sites of a mask set as masked sites for the demosaic.
std::vector<k7q::MaskedSite> maskedSites(const PixelMaskSet& masks);

// How long a close waits for the reads under way before it lets go of them.
inline constexpr std::chrono::milliseconds ReadsEndLimit{2000};

} // namespace k7qlib
