#pragma once

#include <QString>
#include <QStringList>

// The folders a program needs before it can keep a log or its settings, made at start-up. A folder that
// cannot be made ends the start: the program says which folder and why on standard error and, where a
// user sees the screen, in a box. Stateless; called on the GUI thread once the application object exists.
namespace StartupFolders {

// Makes each folder and its parents. Empty when all exist now; else "FOLDER: REASON" for the first one
// that could not be made (a file in the way is named).
QString make(QStringList const& folders);

// make(), and on a failure the message "PROGRAM could not create its folders, so it cannot start: …" on
// standard error and in a box titled `title` (none without a display). True when all folders exist.
bool makeOrReport(QStringList const& folders, QString const& program, QString const& title);

// When the settings file cannot be used (RegularFile::refusal: a FIFO, a device, a folder in its place), the
// line "PROGRAM cannot use its preferences file: REASON. It starts on the default preferences, and changes to
// them are not saved." on standard error, and that line; else empty. The program goes on: the store never
// opens such a file.
QString reportUnusableSettings(QString const& settingsFile, QString const& program);

} // namespace StartupFolders
