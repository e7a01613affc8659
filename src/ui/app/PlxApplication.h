#pragma once

#include "core/Application.h"

#include <QApplication>
#include <memory>

// The main application's application object: the undo group, file-open requests from the command line
// and the desktop, the unmount notices, and guarded event delivery. Made by the program's start, on the
// GUI thread.
class PlxApplication : public QApplication, public Application
{
    Q_OBJECT
public:
    PlxApplication(int& argc, char** argv);
    ~PlxApplication() override;

    void executeCommand(QUndoCommand* command) override;
    QUndoGroup* getUndoGroup() const override;

    void openFile(QString const& path);
    QString lastFileOpened() const;

    bool event(QEvent* event) override;
    // The last resort for a fault no handler caught: it is logged, the user is told that the last action
    // may be left part done, and the session goes on; while the program starts (until its event loop runs)
    // it ends the start instead: a half-made window, short of memory or of a thread, is no window to go on
    // with. Edits catch their own faults and take back what they made.
    bool notify(QObject* receiver, QEvent* event) override;
    void setStarting(bool starting);

signals:
    void openFileRequested(QString const& path);
    void mediaAboutToBeUnmounted(QString devicePath);

private:
    void onMediaWillUnmount(QString const& devicePath);
    void tellFault(QString const& why);

    class Private;
    std::unique_ptr<Private> d;
};
