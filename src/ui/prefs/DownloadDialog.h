#pragma once

#include "prefs/AppVersion.h"

#include <QDialog>
#include <QNetworkReply>

#include <memory>

class PrivateFolder;
class QFile;
class QLabel;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;

// Downloads an update and its signature (the address plus ".sig") into a private folder, shows progress,
// and installs it when the user presses the button: a zip archive through the installer, an installer
// package through the system's package opener, each only once its signature checks. Accepted when the
// installation step succeeded, rejected on any failure.
class DownloadDialog : public QDialog
{
    Q_OBJECT

public:
    // A bad server must not fill the disk: a download that announces or delivers more stops, and its partial
    // file goes.
    static constexpr qint64 DefaultMaxDownloadSize = qint64(4) << 30;
    static constexpr qint64 MaxSignatureSize = 4096;

    DownloadDialog(AppVersion const& version, QWidget* parent = nullptr);
    ~DownloadDialog() override;

    QString getDownloadedFilename() const { return m_localPath; }
    // Where the update goes and what runs afterwards; the running application by default.
    void setInstallTarget(QString const& installedBundle, QString const& relaunchProgram);
    QString statusText() const;
    // The download or its installation failed; statusText() says why. False when the user closed it.
    bool failed() const { return m_failed; }
    QPushButton* installButton() const { return m_installButton; }
    void setMaxDownloadSize(qint64 bytes) { m_maxDownloadSize = bytes; }

private slots:
    void onDownloadProgress(qint64 received, qint64 total);
    void onInstallButtonClicked();
    void readyRead();
    void metaDataChanged();
    void error(QNetworkReply::NetworkError code);
    void finished();

private:
    void startDownload();
    void dropReply();
    void fail(QString const& message);
    bool writeAvailable();
    qint64 currentLimit() const;
    void failTooLarge();
    // Fails for a write that did not land: a full disk is named with the room the update needs.
    void failToSave(qint64 needed);
    void failEndedEarly(qint64 received, qint64 expected, QString const& reason);
    void dropSignature();
    // The size the current reply announced, or -1.
    qint64 expectedSize() const;

    AppVersion m_version;
    QNetworkAccessManager* m_manager;
    QNetworkReply* m_reply = nullptr;
    QLabel* m_label = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_installButton = nullptr;
    std::unique_ptr<QFile> m_output;
    QString m_localPath;
    bool m_rangeSet = false;
    std::unique_ptr<PrivateFolder> m_folder;
    // First the update itself, then its signature.
    bool m_fetchingSignature = false;
    QUrl m_signatureUrl;
    int m_redirects = 0;
    bool m_failed = false;
    QString m_installedBundle;
    QString m_relaunchProgram;
    qint64 m_maxDownloadSize = DefaultMaxDownloadSize;
};
