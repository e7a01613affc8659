/*
 * Shows a modal dialog while a FileFetcherThread scans a folder, and collects the paths it
 * reports. exec resets the dialog, starts a new scanner and blocks; batches arrive through
 * onFilesFetched, and the scanner's end reaches finish, which accepts the dialog. Cancel and
 * Escape both go to cancel, which rejects it. Results come over queued connections and carry the
 * number of their scan, so only those of the current scan are taken.
 */
#include "ui/project/OpenFolderDialog.h"

#include "clip/scan/FileFetcherThread.h"
#include "ui/widgets/SpinWheel.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

OpenFolderDialog::OpenFolderDialog(int depth, QWidget* parent)
    : TovaDialog(parent), m_folderLabel(new QLabel(this)),
      m_foundLabel(new QLabel(QStringLiteral("None yet..."), this)), m_spinner(new SpinWheel(this)),
      m_depth(depth)
{
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("Folder:"), this));
    folderRow->addWidget(m_folderLabel);
    folderRow->addStretch();
    auto* foundRow = new QHBoxLayout;
    foundRow->addWidget(new QLabel(QStringLiteral("Found:"), this));
    foundRow->addWidget(m_foundLabel);
    foundRow->addWidget(m_spinner);
    foundRow->addStretch();
    auto* buttonRow = new QHBoxLayout;
    TovaPushButton* cancelButton = TovaWidgetFactory::newPushButton(QStringLiteral("Cancel"), this);
    TovaWidgetFactory::setFixedSizeFittingText(cancelButton, QSize(90, 28));
    connect(cancelButton, &QPushButton::clicked, this, &OpenFolderDialog::cancel);
    buttonRow->addWidget(cancelButton);
    buttonRow->addStretch();
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &OpenFolderDialog::cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 10);
    layout->setSpacing(10);
    layout->addLayout(folderRow);
    layout->addLayout(foundRow);
    layout->addLayout(buttonRow);
    setFixedSize();
}

OpenFolderDialog::~OpenFolderDialog()
{
    delete m_fetcher;
}

QString OpenFolderDialog::foundText() const
{
    return m_foundLabel->text();
}

bool OpenFolderDialog::scanFolder(int depth, QString const& folder, QStringList& files)
{
    // When the scan is cancelled the caller's list is left as it was, since it is assigned only
    // after exec returned true.
    OpenFolderDialog dialog(depth);
    if (!dialog.exec(folder))
        return false;
    files = dialog.getFilesToLoad();
    return true;
}

bool OpenFolderDialog::exec(QString const& folder)
{
    setWindowTitle(QStringLiteral("Opening Folder ") + folder);
    m_spinner->stopSpinning();
    reject();
    m_folder = folder;
    m_folderLabel->setText(folder);
    m_loadList.clear();
    m_spinner->startSpinning();
    // A fresh scanner per scan: a cancelled scan may still be reporting, and its batches and its end
    // (queued, so they can arrive after it is gone) must not count for this one.
    delete m_fetcher;
    m_fetcher = new FileFetcherThread(this);
    m_fetcher->setRunOnce(true);
    // The lambdas keep this number. If scan 1 was cancelled and scan 2 is running, a late batch
    // still holds 1, differs from m_scan and is dropped.
    int const scan = ++m_scan;
    connect(
        m_fetcher, &FileFetcherThread::finishedFetching, this,
        [this, scan] {
            if (scan == m_scan)
                finish();
        },
        Qt::QueuedConnection);
    connect(
        m_fetcher, &FileFetcherThread::filesFetched, this,
        [this, scan](QStringList const& files) {
            if (scan == m_scan)
                onFilesFetched(files);
        },
        Qt::QueuedConnection);
    // Started before the modal loop runs. The queued results wait in the event queue until that
    // loop turns, so even an instant scan cannot accept the dialog before exec has begun.
    m_fetcher->fetch(folder, m_depth, false, false, false, false);
    return TovaDialog::exec() == QDialog::Accepted;
}

void OpenFolderDialog::onFilesFetched(QStringList const& files)
{
    // The folder's own part is cut off: for the folder /a/b, the path /a/b/c/d.K7Q is shown as
    // ./c/d.K7Q. Only the last path of a batch stays visible.
    for (QString const& path : files)
        m_foundLabel->setText(QLatin1Char('.') + path.mid(m_folder.length()));
    m_loadList.append(files);
}

void OpenFolderDialog::finish()
{
    m_spinner->stopSpinning();
    accept();
}

void OpenFolderDialog::cancel()
{
    m_spinner->stopSpinning();
    reject();
}
