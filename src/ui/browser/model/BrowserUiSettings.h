#pragma once

// The file browser's own settings: how deep a folder opened in or dropped on a bin is scanned.
class BrowserUiSettings
{
public:
    // Made and loaded on first use.
    static BrowserUiSettings& Instance();

    void loadSettings();
    int scanDepth() const { return m_scanDepth; }
    // Stores the depth and writes it at once. GUI thread.
    void setScanDepth(int depth);

private:
    BrowserUiSettings() = default;

    int m_scanDepth = 1;
};
