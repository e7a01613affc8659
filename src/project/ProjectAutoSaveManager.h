#pragma once

#include "project/ProjectAutoSaveSettings.h"

#include <QObject>

class QTimer;

// Asks for an autosave every set number of minutes while autosave is on. The timer waits for the first
// settings notification; each one starts the period again.
class ProjectAutoSaveManager : public QObject
{
    Q_OBJECT
public:
    ProjectAutoSaveManager(ProjectAutoSaveSettingsPtr const& settings, QObject* parent = nullptr);

    // The timer period for an interval in minutes, kept between one minute and the longest a timer takes.
    static int intervalMilliseconds(int minutes);

    QTimer* timer() const { return m_timer; }

signals:
    void autoSaveRequested();

public slots:
    void onTimeout();
    void onSettingsChanged();

private:
    ProjectAutoSaveSettingsPtr m_settings;
    QTimer* m_timer;
};
