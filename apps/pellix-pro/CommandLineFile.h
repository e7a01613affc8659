#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// The file named on PellixPro's command line, checked before it is handed on: the open request takes
// K7Q clips and projects only and says nothing of anything else, so a file that cannot be opened is
// refused here with its reason, in the log and, where a user sees the screen, in a box.
namespace CommandLineFile {

// The bytes of the last argument after the program that does not begin with "--", as the file system
// holds them; the same argument scanCommandLine picks.
QByteArray lastFileArgument(int argc, char** argv);

// Why the file cannot be opened, for the user; empty when it can: its name is valid UTF-8, it exists,
// and it is a K7Q clip or a project.
QString refusal(QByteArray const& path);

// Whether the file is handed on; when not, the reason is logged and, on a display, shown over `parent`.
bool accept(QByteArray const& path, QWidget* parent);

} // namespace CommandLineFile
