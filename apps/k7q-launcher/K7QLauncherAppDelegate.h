#pragma once

#include <QObject>
#include <QString>

// Hands clips opened from the desktop to the running main program, or else to the running player, or
// else starts the player with it, and ends the launcher; without a file it ends by itself after two
// seconds.
class K7QLauncherAppDelegate : public QObject
{
    Q_OBJECT
public:
    explicit K7QLauncherAppDelegate(QObject* parent = nullptr);

    // True when the file reached a program; the launcher quits either way.
    bool openFile(QString const& path);

    void onTimeout();

    static constexpr int kTimeoutMilliseconds = 2000;
};

// The program name of the main program, which names its hand-over channel.
extern char const* const plxExecutable;
// The program that plays a clip when the main program does not run.
extern char const* const playerExecutable;
