/*
 * Builds the update window and records the user's answer. The constructor lays out the texts,
 * downloads the release notes in a nested event loop, and then adds the buttons. Each button's
 * slot stores its answer in m_result and accepts the dialog. As all three accept, the dialog's own
 * return code can't tell them apart; the caller reads getResult() instead. Closing the window
 * without pressing a button leaves the initial RemindMeLater.
 */
#include "ui/prefs/UpdateNotification.h"

#include "prefs/update/UpdateSignature.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

UpdateNotification::UpdateNotification(AppVersion const& version, QWidget* parent)
    : QDialog(parent, Qt::Window), m_version(version)
{
    setWindowTitle(tr("Software Update"));
    setStyleSheet(QStringLiteral("QDialog { background-color: rgb(10,10,10); }"));
    setContentsMargins(15, 15, 15, 15);
    setMinimumSize(640, 480);
    setMaximumSize(640, 480);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TovaWidgetFactory::newLabel(tr("<b>A new version of Pellix Pro is available!</b>"), this));
    // The two-argument arg() fills both places in one pass, so a "%2" inside the version text
    // would not be replaced in its turn.
    layout->addWidget(TovaWidgetFactory::newLabel(
        tr("Pellix Pro %1 is now available.  You have %2.  Would you like to download it now?")
            .arg(version.version, QCoreApplication::applicationVersion()),
        this));
    m_notes = new QTextBrowser(this);
    layout->addWidget(m_notes);

    // Only web pages are shown: a feed never makes the window read a local file.
    QString const scheme = version.releaseNotesUrl.scheme().toLower();
    if (version.releaseNotesUrl.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
        // The manager is the reply's parent and lives only in this block, so the reply must not be
        // used after it.
        QNetworkAccessManager manager;
        QNetworkReply* reply = manager.get(QNetworkRequest(version.releaseNotesUrl));
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        timeout.start(releaseNotesTimeoutMs);
        // quit() does nothing to a loop that isn't running yet, so entering it with a finished
        // reply could wait out the whole timeout.
        if (!reply->isFinished())
            loop.exec();
        // A failed request counts as finished too; whatever body it brought, perhaps none, is then
        // shown.
        if (reply->isFinished()) {
            QByteArray bytes = reply->readAll();
            // The text ends at the first zero byte: "abc\0def" is shown as "abc".
            int const zero = bytes.indexOf('\0');
            if (zero >= 0)
                bytes.truncate(zero);
            m_notes->setHtml(QString::fromUtf8(bytes));
        } else {
            // On timeout the partial text is dropped and the notes stay empty.
            reply->abort();
        }
        reply->deleteLater();
    }

    auto* buttons = new QHBoxLayout;
    QPushButton* ignore = TovaWidgetFactory::newPushButton(tr("Ignore This Version"), this);
    ignore->setMinimumSize(150, 28);
    QPushButton* remind = TovaWidgetFactory::newPushButton(tr("Remind Me Later"), this);
    remind->setMinimumSize(125, 28);
    QPushButton* install = TovaWidgetFactory::newPushButton(tr("Install Update"), this);
    install->setMinimumSize(125, 28);
    // Without a key to check it with, a download could never be installed: none is offered.
    if (UpdateSignature::configuredPublicKey().isEmpty()) {
        install->setEnabled(false);
        install->setToolTip(tr("No key to check downloads with is set, so updates cannot be installed from "
                               "here. Install newer versions from the installer you were given."));
        // The reason is repeated as a label, since a tooltip is seen only on hovering.
        layout->addWidget(TovaWidgetFactory::newLabel(install->toolTip(), this));
    }
    buttons->addWidget(ignore);
    buttons->addStretch();
    buttons->addWidget(remind);
    buttons->addWidget(install);
    layout->addLayout(buttons);
    connect(ignore, &QPushButton::clicked, this, &UpdateNotification::onIgnoreClicked);
    connect(remind, &QPushButton::clicked, this, &UpdateNotification::onRemindMeLaterClicked);
    connect(install, &QPushButton::clicked, this, &UpdateNotification::onInstallButtonClicked);
}

QString UpdateNotification::releaseNotes() const
{
    return m_notes->toPlainText();
}

void UpdateNotification::onInstallButtonClicked()
{
    m_result = InstallUpdate;
    accept();
}

void UpdateNotification::onRemindMeLaterClicked()
{
    m_result = RemindMeLater;
    accept();
}

// Only the answer is recorded here; acting on it is up to the caller.
void UpdateNotification::onIgnoreClicked()
{
    m_result = IgnoreThisVersion;
    accept();
}
