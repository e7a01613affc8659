// Names the clips recorded from the camera stream after the camera's reel conventions, continuing the
// clip numbers found in the output folder.
#pragma once

#include <boost/function.hpp>
#include <boost/random/mersenne_twister.hpp>
#include <boost/random/uniform_int_distribution.hpp>
#include <boost/regex.hpp>
#include <boost/thread/mutex.hpp>

#include <string>
#include <vector>

namespace K7QStreamServer {

class K7QFilenameProvider
{
public:
    // What the provider needs of the camera session; empty functions stand for a camera that is not
    // tether-ready. The session connects its connection and integer-value signals to onConnection and
    // onCameraIntValueChanged.
    struct CameraLink
    {
        boost::function<bool()> isTetherSupported;
        boost::function<void(const std::string& name, int value)> setIntValue;
        boost::function<void(const std::string& name)> getValue;
    };

    K7QFilenameProvider();
    explicit K7QFilenameProvider(CameraLink camera);
    K7QFilenameProvider(const K7QFilenameProvider&) = delete;
    K7QFilenameProvider& operator=(const K7QFilenameProvider&) = delete;

    bool setOutputPath(const std::string& path);
    void rescan();
    std::string getReel();
    std::string getClip();
    void constructName();
    void updateCamera();
    std::string getBasename() const;
    std::string getVdfName();
    std::string getFilename(int segment);
    void incrementClipNumber();
    void onCameraIntValueChanged(const std::string& name, unsigned value);
    void onConnection(bool connected);

    // Zero-filled to three digits; a larger number keeps all its digits.
    static std::string threeDigits(unsigned value);

    char getCameraLetter() const;
    char getCameraPosition() const;
    unsigned getReelNumber() const;
    unsigned getClipNumber() const;

private:
    void rescanLocked();
    std::string reelLocked() const;
    std::string clipLocked() const;
    void constructNameLocked();
    // Marks the numbers for the camera; they are sent once the lock is released, because the session
    // reports values to this provider under its own lock.
    void updateCameraLocked();
    void flushCameraUpdate();

    // Holds the lock and, once it is released, sends the numbers a locked step marked.
    struct CameraUpdateGuard
    {
        explicit CameraUpdateGuard(K7QFilenameProvider& provider) : provider(provider), guard(provider.lock)
        {
        }
        ~CameraUpdateGuard()
        {
            guard.unlock();
            provider.flushCameraUpdate();
        }
        K7QFilenameProvider& provider;
        boost::mutex::scoped_lock guard;
    };

    CameraLink camera;
    std::string outputPath;
    std::vector<std::string> existingClips;
    boost::regex clipPattern;
    mutable boost::mutex lock;
    char cameraLetter = 'A';
    char cameraPosition = 'C';
    unsigned reelNumber = 1;
    unsigned clipNumber = 0;
    boost::random::mt19937 randomGenerator;
    boost::random::uniform_int_distribution<int> randomCharacter{0, 35};
    std::string basename;
    bool cameraUpdatePending = false;
};

} // namespace K7QStreamServer
