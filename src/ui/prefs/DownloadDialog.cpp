/*
 * Fetches an update and then its signature into a private folder, and installs when the user
 * clicks. Both transfers share the slots, m_reply and m_output; m_fetchingSignature selects the
 * address, the size limit and how errors are treated. finished() ends the first pass by setting
 * that flag and calling startDownload() again, and the second by enabling the button.
 * metaDataChanged() checks the announced size and follows redirects, while writeAvailable() does
 * the writing. A failed update download ends in fail(), which keeps only the first failure.
 */
#include "ui/prefs/DownloadDialog.h"

#include "core/Logger.h"
#include "core/MediaHelpers.h"
#include "platform/os/InstallerPackageOpener.h"
#include "prefs/RSSNetworkConnection.h"
#include "prefs/update/PrivateFolder.h"
#include "prefs/update/UpdateInstaller.h"
#include "prefs/update/UpdateSignature.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

bool isPackage(QString const& path)
{
    return path.endsWith(QLatin1String(".pkg"));
}

// Progress bars count in int: large downloads are shown in kilobytes.
int scaled(qint64 value, qint64 total)
{
    // The total alone picks the unit, so value and maximum stay comparable: with 1073741824 of
    // 3221225472 bytes received, the bar shows 1048576 of 3145728.
    return total > std::numeric_limits<int>::max() ? int(value / 1024) : int(value);
}

} // namespace

DownloadDialog::DownloadDialog(AppVersion const& version, QWidget* parent)
    : QDialog(parent, Qt::Window), m_version(version), m_manager(new QNetworkAccessManager(this))
{
    setContentsMargins(15, 15, 15, 15);
    auto* layout = new QVBoxLayout(this);
    m_label = TovaWidgetFactory::newLabel(tr("Downloading Update..."), this);
    m_progress = new QProgressBar(this);
    layout->addWidget(m_label);
    layout->addWidget(m_progress);
    auto* row = new QHBoxLayout;
    row->addStretch();
    // The doubled ampersand shows as one; a single one would mark a keyboard mnemonic.
    m_installButton = TovaWidgetFactory::newPushButton(tr("Install && Relaunch"), this);
    m_installButton->setMinimumHeight(28);
    m_installButton->setMinimumWidth(125);
    m_installButton->setEnabled(false);
    row->addWidget(m_installButton);
    layout->addLayout(row);
    connect(m_installButton, &QPushButton::clicked, this, &DownloadDialog::onInstallButtonClicked);

    // Takes the last part of the decoded path: "/dl/My%20App.zip" gives "My App.zip", and a path
    // ending in a slash gives an empty name.
    QString const fileName = m_version.downloadUrl.path(QUrl::FullyDecoded).section(QLatin1Char('/'), -1);
    if (isPackage(fileName))
        m_installButton->setText(tr("Quit && Install"));
    // Derived before any redirect, so the signature is requested beside the original address even
    // if the update itself is redirected. The encoded path keeps its escapes: "/dl/My%20App.zip"
    // becomes "/dl/My%20App.zip.sig".
    m_signatureUrl = m_version.downloadUrl;
    m_signatureUrl.setPath(m_version.downloadUrl.path(QUrl::FullyEncoded) + QLatin1String(".sig"), QUrl::StrictMode);

    // The download lands in a folder of its own that no other user can enter or plant files in.
    m_folder = std::make_unique<PrivateFolder>(QDir::tempPath(), QStringLiteral("pellix-update-"));
    // The name comes from the URL and becomes part of a local path, so it is checked before file()
    // uses it.
    if (!isPlainName(fileName) || !m_folder->isValid()) {
        m_failed = true;
        m_label->setText(tr("The update has no usable file name."));
        Logger::Instance().log(1, "Update download refused: no usable file name in %s",
                               m_version.downloadUrl.toString().toLocal8Bit().constData());
        // Queued, because the constructor is still running: the dialog closes once the event loop
        // runs, after the caller has had its chance to show it.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    // A signature covers the bytes, not the version: nothing older than what runs is fetched at all.
    QString versionError;
    if (!UpdateInstaller::isNewerThanRunning(m_version.version, versionError)) {
        m_failed = true;
        m_label->setText(versionError);
        Logger::Instance().log(1, "Update download refused: %s", versionError.toUtf8().constData());
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    m_localPath = m_folder->file(fileName);
    m_output = std::make_unique<QFile>(m_localPath);
    m_output->open(QIODevice::WriteOnly | QIODevice::Truncate);
    Logger::Instance().log(5, "Writing %s", m_localPath.toLocal8Bit().constData());
    startDownload();
}

DownloadDialog::~DownloadDialog()
{
    // The reply goes before the file its slots write to, and the file closes before m_folder, a
    // member destroyed after this body.
    dropReply();
    m_output.reset();
}

// Both values are read only at the click, so they must be set before it. An empty bundle path
// selects the installAppBundle() overload without a target.
void DownloadDialog::setInstallTarget(QString const& installedBundle, QString const& relaunchProgram)
{
    m_installedBundle = installedBundle;
    m_relaunchProgram = relaunchProgram;
}

QString DownloadDialog::statusText() const
{
    // The label doubles as the error text: failure paths set it before reject(), so a caller can
    // still read the reason after the dialog has closed.
    return m_label->text();
}

void DownloadDialog::dropReply()
{
    dropNetworkReply(m_reply, this);
}

void DownloadDialog::startDownload()
{
    // Also reached from redirects and from the end of the first pass, when m_reply still holds the
    // previous request.
    dropReply();
    QNetworkRequest request(m_fetchingSignature ? m_signatureUrl : m_version.downloadUrl);
    // Qt must not follow redirects itself: metaDataChanged() checks the address and the count at
    // each hop.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_reply = m_manager->get(request);
    m_reply->setTextModeEnabled(false);
    connect(m_reply, &QNetworkReply::readyRead, this, &DownloadDialog::readyRead);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &DownloadDialog::metaDataChanged);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &DownloadDialog::error);
    connect(m_reply, &QNetworkReply::finished, this, &DownloadDialog::finished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &DownloadDialog::onDownloadProgress);
}

void DownloadDialog::fail(QString const& message)
{
    if (m_failed)
        return;
    // Set before the cleanup, so a failure reported during it returns at once and cannot replace
    // the first message.
    m_failed = true;
    m_rangeSet = false;
    dropReply();
    // A partial download is never left as if it were complete.
    if (m_output) {
        m_output->close();
        m_output->remove();
    }
    m_label->setText(message);
    Logger::Instance().log(1, "Update not installed: %s", message.toUtf8().constData());
    reject();
}

void DownloadDialog::onDownloadProgress(qint64 received, qint64 total)
{
    // The bar follows the update alone. Qt reports a total of -1 when the size is unknown, and
    // then the bar is left as it is.
    if (m_fetchingSignature || total <= 0)
        return;
    if (!m_rangeSet) {
        m_progress->setRange(0, scaled(total, total));
        m_rangeSet = true;
    }
    m_progress->setValue(scaled(received, total));
}

qint64 DownloadDialog::currentLimit() const
{
    return m_fetchingSignature ? MaxSignatureSize : m_maxDownloadSize;
}

void DownloadDialog::failTooLarge()
{
    fail(m_fetchingSignature
             ? tr("The update's signature is larger than %1 bytes, so its download was stopped.").arg(MaxSignatureSize)
             : tr("The update is larger than %1 MB, so its download was stopped.")
                   .arg(QString::number(double(m_maxDownloadSize) / (1024.0 * 1024.0), 'f', 1)));
}

qint64 DownloadDialog::expectedSize() const
{
    QVariant const length = m_reply ? m_reply->header(QNetworkRequest::ContentLengthHeader) : QVariant();
    // Here -1 means no size was announced; callers test for a positive size before comparing.
    return length.isValid() ? length.toLongLong() : -1;
}

void DownloadDialog::failToSave(qint64 needed)
{
    // Read before close(), which clears the error string.
    QString const reason = m_output->errorString();
    // What is free counts once the partial file is gone.
    m_output->close();
    m_output->remove();
    // The message names the parent folder, such as the temporary directory, instead of the private
    // one inside it.
    QString const folder = QFileInfo(m_folder->path()).absolutePath();
    qint64 const available = MediaHelpers::freeBytes(m_folder->path());
    // A negative figure means the free space is unknown, so the file's own error is shown instead.
    if (available >= 0 && available < needed)
        fail(tr("The update could not be saved: %1.").arg(UpdateInstaller::notEnoughSpace(folder, needed)));
    else
        fail(tr("The update could not be saved in %1: %2").arg(folder, reason));
}

// Returns false only after the download has been failed, so the caller must stop there. Having
// nothing to read counts as success, which lets finished() call it for a possible remainder.
bool DownloadDialog::writeAvailable()
{
    QByteArray const bytes = m_reply->readAll();
    if (bytes.isEmpty())
        return true;
    // Tested before writing, and independent of the announced size: with a limit of 1000, 900
    // bytes on file and 200 more waiting, none of the 200 is written.
    if (m_output->pos() + bytes.size() > currentLimit()) {
        failTooLarge();
        return false;
    }
    // flush() empties QFile's buffer, so a full disk shows up here and not at a later close.
    if (m_output->write(bytes) != bytes.size() || !m_output->flush()) {
        // Without an announced size expectedSize() is -1, and the bytes known so far become the
        // estimate.
        failToSave(std::max(expectedSize(), m_output->pos() + bytes.size()));
        return false;
    }
    return true;
}

void DownloadDialog::readyRead()
{
    if (!m_reply)
        return;
    int const status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The body of an error page must not land in the file. For the signature this just returns and
    // leaves the outcome to error().
    if (status < 200 || status > 300) {
        if (m_fetchingSignature)
            return;
        fail(tr("The update could not be downloaded: the server answered with status %1.").arg(status));
        return;
    }
    writeAvailable();
}

void DownloadDialog::metaDataChanged()
{
    if (!m_reply)
        return;
    QVariant const target = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (!target.isValid()) {
        // A body announced too large is refused before a byte of it lands.
        QVariant const length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        int const status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status > 300 || !length.isValid())
            return;
        if (length.toLongLong() > currentLimit()) {
            failTooLarge();
            return;
        }
        // A disk that cannot take the announced size is named before the download fills it.
        qint64 const available = MediaHelpers::freeBytes(m_folder->path());
        // Bytes already written have used their space, so only the rest is compared: 500 announced
        // with 100 on file needs 400 free.
        if (available >= 0 && length.toLongLong() - m_output->pos() > available)
            failToSave(length.toLongLong());
        return;
    }
    QUrl const current = m_reply->url();
    // The target may be relative, so it is resolved against the current address before it is
    // judged.
    QUrl const next = current.resolved(target.toUrl());
    if (!isAcceptableFeedRedirect(current, next) || m_redirects >= RSSNetworkConnection::maxRedirects) {
        fail(tr("The update download was redirected to a refused address."));
        return;
    }
    ++m_redirects;
    if (m_fetchingSignature)
        m_signatureUrl = next;
    else
        m_version.downloadUrl = next;
    startDownload();
}

void DownloadDialog::dropSignature()
{
    // m_output is the .sig file by now, so the downloaded update stays. The button is enabled so
    // that the click can bring up the missing signature.
    dropReply();
    m_output->close();
    m_output->remove();
    m_installButton->setEnabled(true);
}

void DownloadDialog::failEndedEarly(qint64 received, qint64 expected, QString const& reason)
{
    fail(tr("The update's download ended early: %1 of %2 bytes arrived (%3). Try again later.")
             .arg(received)
             .arg(expected)
             .arg(reason));
}

void DownloadDialog::error(QNetworkReply::NetworkError code)
{
    // A missing signature is reported when the user installs: nothing unsigned is installed.
    if (m_fetchingSignature) {
        dropSignature();
        return;
    }
    // A connection that ends before the announced size says how much came.
    int const status = m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    bool const body = status >= 200 && status <= 300;
    // Saves what is still buffered so the received count is complete. This can itself fail the
    // download, hence the m_failed test below.
    if (body && m_output->isOpen())
        writeAvailable();
    if (m_failed)
        return;
    qint64 const expected = body ? expectedSize() : -1;
    qint64 const received = m_output->isOpen() ? m_output->pos() : 0;
    // With 1000 bytes announced and 400 on file, the message gives both numbers; without a usable
    // size the general message is used.
    if (expected > 0 && received < expected)
        failEndedEarly(received, expected, m_reply->errorString());
    else
        fail(tr("The update could not be downloaded: %1")
                 .arg(m_reply ? m_reply->errorString() : QString::number(code)));
}

void DownloadDialog::finished()
{
    if (!m_reply || m_failed)
        return;
    int const status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Transport errors are handled in error(), which has its own signal.
    if (m_reply->error() != QNetworkReply::NoError || status < 200 || status > 300)
        return;
    if (!writeAvailable())
        return;
    // A server that closes before the announced length can reach us as a clean end: it is still cut.
    qint64 const expected = expectedSize();
    if (expected > 0 && m_output->pos() < expected) {
        if (m_fetchingSignature)
            dropSignature();
        else
            failEndedEarly(m_output->pos(), expected, tr("the server closed the connection"));
        return;
    }
    if (!m_output->flush()) {
        failToSave(m_output->pos());
        return;
    }
    m_output->close();
    m_rangeSet = false;
    if (!m_fetchingSignature) {
        m_fetchingSignature = true;
        // The signature gets its own redirect allowance, and the flag set above already switches
        // the address and the size limit for startDownload().
        m_redirects = 0;
        m_output = std::make_unique<QFile>(m_localPath + QLatin1String(".sig"));
        m_output->open(QIODevice::WriteOnly | QIODevice::Truncate);
        startDownload();
        return;
    }
    dropReply();
    m_installButton->setEnabled(true);
}

void DownloadDialog::onInstallButtonClicked()
{
    m_installButton->setEnabled(false);
    m_label->setText(tr("Installing..."));
    QString error;
    QString const signature = m_localPath + QLatin1String(".sig");
    if (isPackage(m_localPath)) {
        QString record;
        // A package is opened by another program, so version and signature are checked here first.
        // For a bundle, both are passed to installAppBundle().
        if (!UpdateInstaller::isNewerThanRunning(m_version.version, error)
            || !UpdateSignature::verifyFile(m_localPath, signature, error)) {
            m_failed = true;
            m_label->setText(error);
            Logger::Instance().log(1, "Update not installed: %s", error.toUtf8().constData());
            reject();
            return;
        }
        bool const opened = zarn::os::openInstallerPackage(m_localPath, record);
        Logger::Instance().log(2, "%s", record.toUtf8().constData());
        // The package must outlive this dialog for the installer that takes it.
        if (opened)
            m_folder->keep();
        if (!opened) {
            m_failed = true;
            m_label->setText(tr("The installer could not be opened: %1").arg(record));
        }
        opened ? accept() : reject();
        return;
    }
    bool const installed = m_installedBundle.isEmpty()
        ? UpdateInstaller::installAppBundle(m_localPath, signature, m_version.version, error)
        : UpdateInstaller::installAppBundle(m_localPath, signature, m_version.version, m_installedBundle,
                                            m_relaunchProgram, error);
    if (!installed) {
        m_failed = true;
        m_label->setText(error);
        Logger::Instance().log(1, "Update not installed: %s", error.toUtf8().constData());
        reject();
        return;
    }
    accept();
}
