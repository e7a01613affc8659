#pragma once

// The graphics-driver age check run when the main window opens.
class VideoAdapterQuery
{
public:
    enum Result
    {
        DriverCurrent = 0,
        OldAtiDriver = 1,
        OldAmdDriver = 2,
    };

    // The drivers in question do not exist on this platform, so the answer is always DriverCurrent.
    static int queryATICatalystDriver();
};
