#pragma once

class QSettings;

// A preference group reached through virtual operations (the control-surface settings). Loading takes the
// store as constant but may enter and leave groups on it; it leaves the store in the group it found.
class ZarnTovaPreference
{
public:
    virtual ~ZarnTovaPreference() = default;
    virtual void loadSettings(QSettings const& settings) = 0;
    virtual void saveSettings(QSettings& settings) = 0;
};
