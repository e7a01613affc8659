#pragma once

#include <QApplication>

// The player's application object: a file the desktop or another program of ours hands over arrives as a
// file-open event and leaves as fileOpenEvent.
class SAApplication : public QApplication
{
    Q_OBJECT
public:
    SAApplication(int& argc, char** argv);

    bool event(QEvent* event) override;

signals:
    void fileOpenEvent(QString const& file);
};
