#pragma once

#include <QString>

// The two modal dialogs through which job descriptions ask for an output path. The widget module
// installs the real dialogs at start-up; without them every prompt reads as cancelled.
class ExportPathDialogs
{
public:
    virtual ~ExportPathDialogs() = default;

    // Empty when cancelled.
    virtual QString getSaveFileName(QString const& title, QString const& path) = 0;
    virtual QString getExistingDirectory(QString const& title, QString const& start) = 0;

    // Not owned; null uninstalls.
    static void install(ExportPathDialogs* dialogs);
    static ExportPathDialogs* current();
};
