/*
 * Builds a FileBrowser inside a plain container, wires its signals to the panel's own and passes
 * outside calls on to it. The stored view type and table columns are loaded first and given to
 * each browser as it is made; later changes come back as browser signals and are saved at once.
 * Navigation and selection act on the first browser in the list, while clip state, clip lookup and
 * shared clips go to each browser. The camera files object and the lookup are kept as members so
 * that a browser made after they were set gets them too.
 */
#include "ui/browser/FileBrowserWidget.h"

#include "core/TovaSettings.h"
#include "ui/browser/FileBrowser.h"
#include "ui/browser/FileBrowserTableModel.h"
#include "ui/browser/FileBrowserToolBar.h"
#include "ui/tether/CameraController.h"

#include <QShortcut>
#include <QVBoxLayout>

namespace {

QString const viewKey = QStringLiteral("filebrowser/view");
QString const columnsKey = QStringLiteral("filebrowser/visibility/table_columns");

} // namespace

// The queue, the workspace names and the camera controller are kept as raw pointers and are not
// deleted here. They are used after construction, by createBrowser and getToolBar, so they must
// stay alive. The controller may be null.
FileBrowserWidget::FileBrowserWidget(ThumbnailRenderQueue* queue,
                                     std::shared_ptr<PluginManager> pluginManager,
                                     QList<QString>* workspaceNames, CameraController* cameraController,
                                     QWidget* parent)
    : QWidget(parent), m_queue(queue), m_workspaceNames(workspaceNames), m_cameraController(cameraController)
{
    // Must come before createBrowser, which gives m_viewType and m_tableColumns to the new
    // browser.
    loadSettings();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(createBrowser(std::move(pluginManager)));
    auto* up = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Up")), this);
    // With the window context the shortcut works wherever the focus is in this window, not just
    // inside the panel.
    up->setContext(Qt::WindowShortcut);
    connect(up, &QShortcut::activated, this, &FileBrowserWidget::gotoEnclosingFolder);
}

// m_toolBar is a QPointer: if the host has already deleted the toolbar it reads null, so nothing
// is deleted twice.
FileBrowserWidget::~FileBrowserWidget()
{
    // The toolbar lives with the host that placed it, or goes with the panel when none did.
    if (m_toolBar && !m_toolBar->parent())
        delete m_toolBar;
}

// Returns a container without a parent, which the caller has to place; the constructor puts it in
// its own layout. Each call appends one more browser, but currentBrowser stays the first.
QWidget* FileBrowserWidget::createBrowser(std::shared_ptr<PluginManager> pluginManager)
{
    auto* browser = new FileBrowser(m_queue, std::move(pluginManager));
    browser->setAutoFillBackground(false);
    browser->resize(1100, 485);
    // The stored view and columns are applied before the signals below are connected, so restoring
    // them does not run setDefaultViewType or setDefaultTableColumnsVisible and save again.
    browser->setViewByName(m_viewType);
    browser->setVisibleTableColumns(m_tableColumns);
    if (m_cameraFiles)
        browser->addFileRequestConnection(m_cameraFiles);
    if (m_oneClipLookup)
        browser->getModel()->setOneClipLookup(m_oneClipLookup);
    m_browsers.append(browser);

    auto* container = new QWidget;
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Adding the browser to the layout makes it a child of the container, which then deletes it.
    layout->addWidget(browser);

    connect(browser, &FileBrowser::viewTypeChanged, this, &FileBrowserWidget::setDefaultViewType);
    connect(browser, &FileBrowser::tableColumnVisiblityChanged, this,
            &FileBrowserWidget::setDefaultTableColumnsVisible);
    connect(browser, &FileBrowser::openFolderRequested, this, &FileBrowserWidget::openFolderRequested);
    connect(browser, &FileBrowser::openProjectRequested, this, &FileBrowserWidget::openProjectRequested);
    connect(browser, &FileBrowser::openImportSourceRequested, this,
            &FileBrowserWidget::openImportSourceRequested);
    connect(browser, &FileBrowser::openClipsInViewerRequested, this,
            &FileBrowserWidget::openClipsInViewerRequested);
    connect(browser, &FileBrowser::openInTimelineRequested, this,
            &FileBrowserWidget::openInTimelineRequested);
    connect(browser, &FileBrowser::openInCurrentBinRequested, this,
            &FileBrowserWidget::openInCurrentBinRequested);
    connect(browser, &FileBrowser::changeOlpf, this, &FileBrowserWidget::changeOlpf);
    // This connection runs the other way: the panel's signal drives the browser, so one emit
    // reaches each browser made here.
    connect(this, &FileBrowserWidget::standAloneClipsColorVersionSettingChanged, browser,
            &FileBrowser::onStandAloneClipsColorVersionSettingChanged);
    // A connected camera's media show in full, whatever the filter.
    if (m_cameraController)
        connect(m_cameraController, &CameraController::connected, this,
                &FileBrowserWidget::onCameraConnectionChanged);
    return container;
}

// Needs a non-empty list, as QList::first() must not be called on an empty one. The constructor
// ensures this by making a browser.
FileBrowser* FileBrowserWidget::currentBrowser() const
{
    return m_browsers.first();
}

QString FileBrowserWidget::directory() const
{
    return currentBrowser()->getCurrentDirectory();
}

// The model, sort model, selection and menu go out in one signal, so a listener gets a set that
// belongs to the same browser.
void FileBrowserWidget::emitActiveModelChanged()
{
    FileBrowser* const browser = currentBrowser();
    emit activeModelChanged(browser->getModel(), browser->getSortModel(), browser->getSelectionModel(),
                            browser->getContextMenu());
}

// Made without a parent, so it is the host's to place. The panel passes itself as the navigation
// target, which brings the back, forward and up buttons to the slots below. If the host deletes
// the toolbar, the next call makes a new one.
FileBrowserToolBar* FileBrowserWidget::getToolBar()
{
    if (!m_toolBar)
        m_toolBar = new FileBrowserToolBar(currentBrowser(), this, m_workspaceNames);
    return m_toolBar;
}

void FileBrowserWidget::setDirectory(QString const& path)
{
    currentBrowser()->setDirectory(path);
}

void FileBrowserWidget::selectNextClipInActiveBrowser()
{
    currentBrowser()->selectNextClip();
}

void FileBrowserWidget::selectPrevClipInActiveBrowser()
{
    currentBrowser()->selectPrevClip();
}

// Only asks for the parent folder by signal; the browser's directory is not changed here, unlike
// in goBack and goForward, which call the browser directly.
void FileBrowserWidget::gotoEnclosingFolder()
{
    emit openFolderRequested(currentBrowser()->getEnclosingFolder());
}

void FileBrowserWidget::goBack()
{
    currentBrowser()->goBack();
}

void FileBrowserWidget::goForward()
{
    currentBrowser()->goForward();
}

// Takes effect only once getToolBar has made the toolbar; an earlier mode is not remembered here.
void FileBrowserWidget::setModeFileBrowserWidget(ModeSettings const& mode)
{
    if (m_toolBar)
        m_toolBar->setModeFileBrowserToolBar(mode);
}

void FileBrowserWidget::setFetchStillSequences(bool fetch)
{
    currentBrowser()->setFetchStillSequences(fetch);
}

void FileBrowserWidget::addFileRequestConnection(QObject* cameraFiles)
{
    m_cameraFiles = cameraFiles;
    for (FileBrowser* browser : m_browsers)
        browser->addFileRequestConnection(cameraFiles);
}

void FileBrowserWidget::onStandAloneClipsColorVersionSettingChanged(
    OutputTransformSettings::OtsColorVersionOverride value)
{
    emit standAloneClipsColorVersionSettingChanged(value);
}

// With nothing stored, the view is "icon" and the column list is empty. Only the members change;
// browsers that already exist are not updated.
void FileBrowserWidget::loadSettings()
{
    TovaSettings settings;
    m_viewType = settings.value(viewKey, QStringLiteral("icon")).toString();
    m_tableColumns = settings.value(columnsKey, QStringList()).toStringList();
}

void FileBrowserWidget::saveSettings()
{
    TovaSettings settings;
    settings.setValue(viewKey, m_viewType);
    settings.setValue(columnsKey, m_tableColumns);
}

void FileBrowserWidget::onCameraConnectionChanged(bool connected)
{
    currentBrowser()->setShowAllFiles(connected);
}

// saveSettings writes the view and the columns together, so both members must hold current values
// whenever either one changes.
void FileBrowserWidget::setDefaultViewType(QString const& name)
{
    m_viewType = name;
    saveSettings();
}

void FileBrowserWidget::setDefaultTableColumnsVisible(QStringList const& names)
{
    m_tableColumns = names;
    saveSettings();
}

void FileBrowserWidget::clearBrowserWindow()
{
    currentBrowser()->clearWindow();
}

void FileBrowserWidget::clipStateChanged(QString const& path)
{
    for (FileBrowser* browser : m_browsers)
        if (FileBrowserTableModel* const model = browser ? browser->getModel() : nullptr)
            model->clipStateChanged(path);
}

// The lookup is stored for browsers made later and given to the existing ones now. An empty lookup
// is passed on here too, whereas createBrowser skips it.
void FileBrowserWidget::setOneClipLookup(OneClipLookup const& lookup)
{
    m_oneClipLookup = lookup;
    for (FileBrowser* browser : m_browsers)
        if (FileBrowserTableModel* const model = browser ? browser->getModel() : nullptr)
            model->setOneClipLookup(lookup);
}

// The clip is not remembered here, so this reaches only the browsers that exist at the time of the
// call.
void FileBrowserWidget::shareClip(boost::shared_ptr<TOVA::Clip> const& clip)
{
    for (FileBrowser* browser : m_browsers)
        if (FileBrowserTableModel* const model = browser ? browser->getModel() : nullptr)
            model->shareClip(clip);
}

void FileBrowserWidget::unshareClip(boost::shared_ptr<TOVA::Clip> const& clip)
{
    for (FileBrowser* browser : m_browsers)
        if (FileBrowserTableModel* const model = browser ? browser->getModel() : nullptr)
            model->unshareClip(clip);
}
