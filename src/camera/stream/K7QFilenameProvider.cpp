/*
 * Builds the names of clip folders and segment files, and takes the next clip number from the
 * folders already in the output path. A new path, or a camera letter or position reported by the
 * camera, leads to a rescan, which sets the number, builds a fresh basename and marks the camera
 * for an update. getVdfName and getFilename then extend that basename until it is built anew, so a
 * folder and its segments share it. Methods ending in Locked expect the caller to hold the mutex,
 * while calls to the camera are made without it, on values copied beforehand.
 */
#include "camera/stream/K7QFilenameProvider.h"

#include "core/Logger.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace K7QStreamServer {

namespace fs = boost::filesystem;

namespace {

// Has 36 usable characters; index 36 is the terminating zero, so the random index must stay within
// 0 to 35.
constexpr char kRandomCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr unsigned kLastClipOfReel = 999;
// Segments run from 0 to 999, which keeps their number at three digits.
constexpr int kSegmentLimit = 1000;

} // namespace

// Pads to at least three digits but does not cut: 7 gives "007" and 1000 gives "1000".
std::string K7QFilenameProvider::threeDigits(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%03u", value);
    return text;
}

K7QFilenameProvider::K7QFilenameProvider() : K7QFilenameProvider(CameraLink{}) {}

// The pattern fixes the start of a clip name, as in "A001_C002_", so the clip's digits are found
// at positions 6 to 8; rescanLocked relies on this.
K7QFilenameProvider::K7QFilenameProvider(CameraLink link)
    : camera(std::move(link)), clipPattern("^[A-Z]\\d{3}_(L|C|R)\\d{3}_.*"),
      randomGenerator(static_cast<uint32_t>(std::time(nullptr)))
{
}

bool K7QFilenameProvider::setOutputPath(const std::string& path)
{
    CameraUpdateGuard guard(*this);
    boost::system::error_code error;
    fs::status(path, error);
    // A folder that does not exist yet is accepted; another error refuses the path and keeps the
    // previous one with its clip number. An empty path is accepted too, but nothing is scanned and
    // the clip number stays 0.
    if (error && error != boost::system::errc::no_such_file_or_directory)
        return false;
    outputPath = path;
    clipNumber = 0;
    if (!path.empty())
        rescanLocked();
    return true;
}

void K7QFilenameProvider::rescan()
{
    CameraUpdateGuard guard(*this);
    rescanLocked();
}

void K7QFilenameProvider::rescanLocked()
{
    if (outputPath.empty())
        return;
    try {
        // Collected apart, so that an exception while reading the folder leaves the earlier list
        // of clips in place.
        std::vector<std::string> found;
        // Looking at a folder makes nothing: a missing one holds no clips, and recording makes it.
        const bool present = fs::is_directory(outputPath);
        // A default directory_iterator is the end iterator, so for a missing folder the loop body
        // does not run.
        for (const fs::directory_entry& entry :
             present ? fs::directory_iterator(outputPath) : fs::directory_iterator()) {
            const std::string name = entry.path().filename().string();
            if (fs::is_directory(entry.status()) && boost::regex_match(name, clipPattern)) {
                Logger::Instance().log(11, "Found existing clip: %s", name.c_str());
                found.push_back(name);
            }
        }
        existingClips = found;
        if (existingClips.empty()) {
            Logger::Instance().log(11, "No existing clips found at %s", outputPath.c_str());
            clipNumber = 1;
        } else {
            const std::string reel = reelLocked();
            unsigned highest = 0;
            // Only names containing the current reel count, whatever their camera position. With
            // reel A001, the clips A001_C004 and A002_C009 give highest 4 and next clip 5; if none
            // belongs to the reel, highest stays 0 and the next clip is 1. The pattern has ensured
            // that stoul gets three digits.
            for (const std::string& name : existingClips)
                if (name.find(reel) != std::string::npos)
                    highest = std::max(highest, unsigned(std::stoul(name.substr(6, 3))));
            clipNumber = highest + 1;
            // Highest clip 999 would give 1000, a fourth digit that the clip pattern does not
            // match; instead the count restarts at 1 on the next reel.
            if (clipNumber > kLastClipOfReel) {
                clipNumber = 1;
                ++reelNumber;
            }
        }
        // Comes after the clip and reel numbers are settled, since the basename is made from both.
        constructNameLocked();
        updateCameraLocked();
        Logger::Instance().log(8, "Next Clip Number: %d", int(clipNumber));
    } catch (const std::exception& e) {
        Logger::Instance().log(3, "Error creating K7Q Output Directory: %s", e.what());
    } catch (...) {
        Logger::Instance().log(3, "Error creating K7Q Output Directory: Unknown reason.");
    }
}

std::string K7QFilenameProvider::getReel()
{
    boost::mutex::scoped_lock guard(lock);
    return reelLocked();
}

std::string K7QFilenameProvider::getClip()
{
    boost::mutex::scoped_lock guard(lock);
    return clipLocked();
}

std::string K7QFilenameProvider::reelLocked() const
{
    return cameraLetter + threeDigits(reelNumber);
}

std::string K7QFilenameProvider::clipLocked() const
{
    return cameraPosition + threeDigits(clipNumber);
}

void K7QFilenameProvider::constructName()
{
    boost::mutex::scoped_lock guard(lock);
    constructNameLocked();
}

void K7QFilenameProvider::constructNameLocked()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[32];
    std::snprintf(date, sizeof date, "%02d%02d", local.tm_mon + 1, local.tm_mday);
    // Reel 1 of camera A, clip 2 at position C on 14 March gives "A001_C002_0314", followed by two
    // random characters. These make it unlikely that two clips with the same reel, clip and day
    // get the same name, but each call also yields a different basename.
    std::string name = reelLocked() + "_" + clipLocked() + "_" + date;
    name += kRandomCharacters[randomCharacter(randomGenerator)];
    name += kRandomCharacters[randomCharacter(randomGenerator)];
    basename = name;
    Logger::Instance().log(11, "Next Clip Basename: %s", basename.c_str());
}

void K7QFilenameProvider::updateCamera()
{
    CameraUpdateGuard guard(*this);
    updateCameraLocked();
}

void K7QFilenameProvider::updateCameraLocked()
{
    // Only notes that the camera needs the numbers; flushCameraUpdate sends them.
    cameraUpdatePending = true;
}

// Must be called without the mutex, which it takes itself and which is not recursive. The numbers
// are copied under it and sent after its release, so a camera callback that takes the mutex cannot
// deadlock here.
void K7QFilenameProvider::flushCameraUpdate()
{
    unsigned reel = 0, clip = 0;
    {
        boost::mutex::scoped_lock guard(lock);
        if (!cameraUpdatePending)
            return;
        // Cleared before sending, so a change made during the camera calls sets it again and is
        // not lost. It is also cleared when the camera does not support tethering, which drops the
        // request.
        cameraUpdatePending = false;
        reel = reelNumber;
        clip = clipNumber;
    }
    if (!camera.isTetherSupported || !camera.isTetherSupported() || !camera.setIntValue)
        return;
    camera.setIntValue("MVN_PARAM_TETHERED_SERVER_REEL_NO", int(reel));
    camera.setIntValue("MVN_PARAM_TETHERED_SERVER_CLIP_NO", int(clip));
}

std::string K7QFilenameProvider::getBasename() const
{
    boost::mutex::scoped_lock guard(lock);
    return basename;
}

std::string K7QFilenameProvider::getVdfName()
{
    CameraUpdateGuard guard(*this);
    const std::string name = basename + ".VDF";
    // Repeated calls for the same basename add the folder to the list just once; the clip number
    // is not advanced here.
    if (std::find(existingClips.begin(), existingClips.end(), name) == existingClips.end())
        existingClips.push_back(name);
    updateCameraLocked();
    return name;
}

std::string K7QFilenameProvider::getFilename(int segment)
{
    CameraUpdateGuard guard(*this);
    // From segment 1000 on the result is an empty string, which the caller has to check for. A
    // negative segment is treated as 0, and segment 7 ends in "_007.K7Q".
    if (segment >= kSegmentLimit) {
        Logger::Instance().log(3, "Too many files in this clip!");
        return {};
    }
    updateCameraLocked();
    return basename + "_" + threeDigits(unsigned(std::max(segment, 0))) + ".K7Q";
}

void K7QFilenameProvider::incrementClipNumber()
{
    CameraUpdateGuard guard(*this);
    // Raised before the name is built, because constructNameLocked reads it.
    ++clipNumber;
    constructNameLocked();
    updateCameraLocked();
}

void K7QFilenameProvider::onCameraIntValueChanged(const std::string& name, unsigned value)
{
    CameraUpdateGuard guard(*this);
    if (name == "MVN_PARAM_MEDIA_FORMAT_CAMERA_ID") {
        // Value 0 gives 'A' and 2 gives 'C'. The letter is part of the reel name, so the highest
        // clip number has to be looked up again.
        cameraLetter = char('A' + value);
        rescanLocked();
    } else if (name == "MVN_PARAM_MEDIA_FORMAT_CAMERA_POS") {
        // Value 0 is 'L', 2 is 'R' and the rest 'C'; the rescan puts the new letter into the
        // basename.
        cameraPosition = value == 0 ? 'L' : value == 2 ? 'R' : 'C';
        rescanLocked();
    }
}

void K7QFilenameProvider::onConnection(bool connected)
{
    // A lost connection changes nothing: the last known letter and position stay in use.
    if (!connected)
        return;
    CameraLink link;
    {
        boost::mutex::scoped_lock guard(lock);
        link = camera;
    }
    // The answers come back through onCameraIntValueChanged, which takes the lock.
    if (link.getValue) {
        link.getValue("MVN_PARAM_MEDIA_FORMAT_CAMERA_ID");
        link.getValue("MVN_PARAM_MEDIA_FORMAT_CAMERA_POS");
    }
}

char K7QFilenameProvider::getCameraLetter() const
{
    boost::mutex::scoped_lock guard(lock);
    return cameraLetter;
}

char K7QFilenameProvider::getCameraPosition() const
{
    boost::mutex::scoped_lock guard(lock);
    return cameraPosition;
}

unsigned K7QFilenameProvider::getReelNumber() const
{
    boost::mutex::scoped_lock guard(lock);
    return reelNumber;
}

unsigned K7QFilenameProvider::getClipNumber() const
{
    boost::mutex::scoped_lock guard(lock);
    return clipNumber;
}

} // namespace K7QStreamServer
