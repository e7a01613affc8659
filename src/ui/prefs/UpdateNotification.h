#pragma once

#include "prefs/AppVersion.h"

#include <QDialog>

class QTextBrowser;

// Offers an update: install it, be reminded later, or ignore this version. The release notes are fetched
// while the window is built, for at most releaseNotesTimeoutMs.
class UpdateNotification : public QDialog
{
    Q_OBJECT

public:
    enum Answer
    {
        InstallUpdate = 0,
        RemindMeLater = 1,
        IgnoreThisVersion = 2
    };
    static constexpr int releaseNotesTimeoutMs = 10000;

    UpdateNotification(AppVersion const& version, QWidget* parent = nullptr);

    int getResult() const { return m_result; }
    QString releaseNotes() const;

private slots:
    void onInstallButtonClicked();
    void onRemindMeLaterClicked();
    void onIgnoreClicked();

private:
    AppVersion m_version;
    int m_result = RemindMeLater;
    QTextBrowser* m_notes = nullptr;
};
