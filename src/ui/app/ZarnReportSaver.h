#pragma once

#include <QObject>
#include <QString>

class QAction;
class QWidget;

// Saves the diagnostics zip (logs, preferences without secrets, crash reports) or the system profile.
class ZarnReportSaver : public QObject
{
    Q_OBJECT
public:
    enum ReportType
    {
        Player = 0,
        Pro = 1
    };

    explicit ZarnReportSaver(int reportType, QObject* parent = nullptr);

    QAction* createSaveReportAction(QWidget* parent);
    QAction* createSaveSystemInformationAction(QWidget* parent);

    // Writes a complete report zip at the path, replacing any file there; false when it could not.
    static bool saveReport(QString const& path);
    // Starts the system profile in the background and returns at once.
    static void saveSystemInformation(QString const& path);
    // The same, synchronously; false (logged) when the profile or the zip failed.
    static bool writeSystemInformation(QString const& path);

    // "notes" and "notes." become "notes.zip"; only a suffix of exactly "zip" is kept.
    static QString normalizeSuffix(QString const& path);
    static QString fileFilter();
    // The preferences text with every key that names a password, token or secret left out.
    static QByteArray redactPreferences(QByteArray const& ini);
    // The system profile text: kernel, distribution, processors and memory.
    static QByteArray systemProfile();

    QString lastPath() const { return m_lastPath; }

public slots:
    void saveReport();
    void saveSystemInformation();

private:
    QString askForPath(QString const& caption);

    QString m_lastPath;
};
