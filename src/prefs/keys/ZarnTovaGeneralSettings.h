#pragma once

// The general preferences that the project layer reads: the colour science of new projects, what to do
// with projects that carry no colour science version, and whether quitting asks to save.
class ZarnTovaGeneralSettings
{
public:
    enum NewProjectsColorVersion
    {
        NewProjectsQlm2 = 0,
        NewProjectsLegacy = 1
    };
    enum UpgradeProjectsColorVersion
    {
        UpgradePrompt = 0,
        UpgradeAlways = 1,
        UpgradeLeaveAsIs = 2
    };

    ZarnTovaGeneralSettings();

    int getNewProjectsColorVersion() const { return m_newProjectsColorVersion; }
    void setNewProjectsColorVersion(int version) { m_newProjectsColorVersion = version; }
    int getUpgradeProjectsColorVersion() const { return m_upgradeProjectsColorVersion; }
    void setUpgradeProjectsColorVersion(int choice) { m_upgradeProjectsColorVersion = choice; }
    bool isPromptForSaveOnExitEnabled() const { return m_promptForSaveOnExit; }
    void setPromptForSaveOnExitEnabled(bool on) { m_promptForSaveOnExit = on; }

private:
    int m_newProjectsColorVersion = NewProjectsQlm2;
    int m_upgradeProjectsColorVersion = UpgradePrompt;
    bool m_promptForSaveOnExit = true;
};
