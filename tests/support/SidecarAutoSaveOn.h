#pragma once
// The sidecar autosave switched on for one case, as the preferences switch it in the program. Its countdown
// is a timer of the application, which the case makes. At the case's end what a countdown still holds is
// saved and the autosave is off again, for the cases after it in the same process.

#include "clip/AutoSaveVmkManager.h"

namespace pellix::test {

class SidecarAutoSaveOn
{
public:
    SidecarAutoSaveOn()
    {
        AutoSaveVmkManager::Init();
        AutoSaveVmkManager::setEnabled(true);
    }
    ~SidecarAutoSaveOn()
    {
        saveWhatIsQueued();
        AutoSaveVmkManager::setEnabled(false);
    }
    SidecarAutoSaveOn(SidecarAutoSaveOn const&) = delete;
    SidecarAutoSaveOn& operator=(SidecarAutoSaveOn const&) = delete;

    AutoSaveVmkManager* manager() const { return AutoSaveVmkManager::Instance(); }
    // What a countdown running now would write is written at once, as at quit.
    void saveWhatIsQueued() const { manager()->onQuit(); }
};

} // namespace pellix::test
