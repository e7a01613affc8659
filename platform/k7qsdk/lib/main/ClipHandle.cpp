/*
 * Holds one clip's reader and the per-clip state that goes with it: pixel masks, colour match and
 * the notes of a refused open. An open builds a new reader aside and puts it in place only on
 * success; closing withdraws the clip first and then shuts its files with the lock released.
 * mutex_ guards the changes to this state, while texts given out as C strings have a lock of their
 * own. Two free functions derive the sidecar's path and the list of masked sites.
 */
#include "ClipHandle.h"

#include "LibraryState.h"

#include "k7q/PixelPacker.h"

#include <cerrno>

namespace k7qlib {

k7q::LoadStatus ClipHandle::open(const char* path)
{
    auto reader = std::make_shared<k7q::ClipReader>();
    // A frame found damaged when read is told as the damage found at open is.
    reader->setDamageListener([shown = std::string(path ? path : "")](const std::string& note) {
        LibraryState::instance().warn("[K7Q] %s: %s\n", shown.c_str(), note.c_str());
    });
    const k7q::LoadStatus st = reader->open(path ? path : "");
    {
        // Logging may change errno, which K7Q_AAE hands to its caller, so it is put back after the
        // notes.
        const int saved = errno;
        for (const std::string& note : reader->openNotes())
            LibraryState::instance().warn("[K7Q] %s: %s\n", path, note.c_str());
        errno = saved;
    }
    // Taken only now, so a slow open does not hold up other threads that need the lock.
    std::lock_guard lock(mutex_);
    if (st != k7q::LoadStatus::Ok) {
        const int saved = errno;
        refusalNotes_ = reader->openNotes();
        reader_.reset();
        opened_ = false;
        errno = saved;
        return st;
    }
    refusalNotes_.clear();
    reader_ = std::move(reader);
    opened_ = true;
    path_ = path;
    return st;
}

std::vector<std::string> ClipHandle::refusalNotes() const
{
    std::lock_guard lock(mutex_);
    return refusalNotes_;
}

void ClipHandle::close()
{
    std::shared_ptr<k7q::ClipReader> reader;
    {
        std::lock_guard lock(mutex_);
        if (!opened_)
            return;
        opened_ = false;
        reader = reader_;
    }
    // A read on a dead volume may never end: the close says so and goes on rather than hang its caller.
    if (!reader->shutFiles(ReadsEndLimit))
        LibraryState::instance().warn("[K7Q] %s: a read was still under way %d ms after the close\n",
                                      path_.c_str(), int(ReadsEndLimit.count()));
}

std::shared_ptr<const k7q::ClipReader> ClipHandle::readerRef() const
{
    std::lock_guard lock(mutex_);
    // Shared ownership: whoever holds the result keeps the reader alive through a later close or
    // reopen.
    return opened_ ? reader_ : nullptr;
}

std::string ClipHandle::folder() const
{
    const size_t slash = path_.rfind('/');
    // "/m/A/x.K7Q" gives "/m/A", "x.K7Q" gives "." and "/x.K7Q" gives an empty string, to which
    // K7Q_ACH adds its slash.
    return slash == std::string::npos ? std::string(".") : path_.substr(0, slash);
}

std::shared_ptr<const PixelMaskSet> ClipHandle::masks() const
{
    std::lock_guard lock(mutex_);
    return masks_;
}

void ClipHandle::setMasks(PixelMaskSet masks)
{
    // A new set replaces the old one instead of editing it, so a thread that still holds the
    // earlier pointer from masks() goes on with unchanged data.
    auto next = std::make_shared<const PixelMaskSet>(std::move(masks));
    std::lock_guard lock(mutex_);
    masks_ = std::move(next);
}

bool ClipHandle::colourMatchActive() const
{
    std::lock_guard lock(mutex_);
    return matchActive_;
}

void ClipHandle::setColourMatchActive(bool on)
{
    std::lock_guard lock(mutex_);
    matchActive_ = on;
}

K7QSDK::ClipMatchData ClipHandle::matchData() const
{
    std::lock_guard lock(mutex_);
    return matchData_;
}

void ClipHandle::setMatchData(const K7QSDK::ClipMatchData& d)
{
    std::lock_guard lock(mutex_);
    matchData_ = d;
}

k7q::Vec3 ClipHandle::matchGains() const
{
    std::lock_guard lock(mutex_);
    if (!matchActive_ || matchData_.tag != k7q::fourcc("K7MD"))
        return {1, 1, 1};
    return {matchData_.gainR, matchData_.gainG, matchData_.gainB};
}

const char* ClipHandle::keepText(std::string text) const
{
    std::lock_guard lock(textMutex_);
    // One slot per thread: another thread's call does not overwrite this text, and the pointer
    // lasts until the same thread asks this handle again.
    std::string& slot = texts_[std::this_thread::get_id()];
    slot = std::move(text);
    return slot.c_str();
}

// "/m/A001_C001_0315X7_001.k7q" loses its extension, in capitals or not, then "001", then "_", and
// gives "/m/A001_C001_0315X7.VMK".
std::string sidecarPathOf(const std::string& clipPath)
{
    const size_t slash = clipPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : clipPath.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? clipPath : clipPath.substr(slash + 1);
    if (base.size() >= 4) {
        std::string ext = base.substr(base.size() - 4);
        for (char& c : ext)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        if (ext == ".K7Q")
            base.resize(base.size() - 4);
    }
    // Digits first, then underscores: "A001_C001_0315X7_001" keeps "A001_C001_0315X7".
    while (!base.empty() && std::isdigit(static_cast<unsigned char>(base.back())))
        base.pop_back();
    while (!base.empty() && base.back() == '_')
        base.pop_back();
    return folder + base + ".VMK";
}

std::vector<k7q::MaskedSite> maskedSites(const PixelMaskSet& masks)
{
    std::vector<k7q::MaskedSite> sites;
    if (!masks.enabled)
        return sites;
    sites.reserve(masks.locations.size());
    for (const auto& l : masks.locations)
        sites.push_back({int32_t(l.x), int32_t(l.y)});
    return sites;
}

} // namespace k7qlib
