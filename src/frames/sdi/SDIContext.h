#pragma once
// The process-wide SDI output state: the devices found at start-up and the selected output board.
// Owned by the timeline context; everything here runs on the GUI thread.
#include <boost/shared_ptr.hpp>

#include <vector>

namespace K7Q {
class Context;
}

namespace ZarnSDI {

class SDIOutputDevice;

using SDIOutputDeviceList = std::vector<boost::shared_ptr<SDIOutputDevice>>;

class Context
{
public:
    // The raw-decoding context is not owned.
    explicit Context(K7Q::Context* k7qContext);
    virtual ~Context();
    Context(Context const&) = delete;
    Context& operator=(Context const&) = delete;

    // Called by the timeline context as it shuts down, before it destroys this one.
    void releaseK7qContext() { k7qContext = nullptr; }
    K7Q::Context* getK7qContext() const { return k7qContext; }

    bool isSdiOutputAvaliable() const { return !deviceList.empty(); }
    void setSDIOutputDeviceList(SDIOutputDeviceList const& list);
    SDIOutputDeviceList getSDIOutputDeviceList() const { return deviceList; }
    // An empty pointer clears the board.
    void setSDIOutputBoard(boost::shared_ptr<SDIOutputDevice> const& board) { outputBoard = board; }
    boost::shared_ptr<SDIOutputDevice> getSDIOutputBoard() const { return outputBoard; }

private:
    K7Q::Context* k7qContext;
    SDIOutputDeviceList deviceList; // AJA devices first
    boost::shared_ptr<SDIOutputDevice> outputBoard;
};

} // namespace ZarnSDI
