/*
 * Joins two LUT lists, the clip's sidecars and a library folder, to the buttons and menu that
 * import, copy, remove, preview and apply LUTs. User actions ask a list's model for a change, the
 * model's signals come back to refresh sizes, buttons and checks, and the chosen LUT leaves
 * through creativeLutChanged. The lists act as one: selecting in one clears the other's selection,
 * and checking in one clears the other's check. Previews run beside this with their own start,
 * change and end signals. The library is loaded in the constructor, the sidecars when setClip()
 * brings a clip.
 */
#include "ui/lut/LutManagerWidget.h"

#include "clip/Clip.h"
#include "core/Logger.h"
#include "core/ZarnApplication.h"
#include "ui/lut/LutManagerLayout.h"
#include "ui/lut/LutManagerListView.h"
#include "ui/lut/LutManagerTableModel.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaNoFocusItemDelegate.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int ManagerTrace = Logger::LevelVerbose;
// A dataChanged that lists this role as well as Qt::CheckStateRole is passed over by
// onModelChecked(), so it neither clears the other list nor reports a new creative LUT.
constexpr int ManagerClearedRole = Qt::UserRole;
// sizeHint() adds this to the height of the lists. The constructor's layout takes 5 + 5 for
// margins, 10 for the gap and 20 for the button row, 40 in all, so a change there has to be
// matched here.
constexpr int ExtraHeight = 44;

// The text goes in as an argument and not as the format, so a percent sign in it is printed as it
// stands.
void trace(char const* text)
{
    Logger::Instance().log(ManagerTrace, "%s", text);
}

void setUpView(LutManagerListView* view, LutManagerTableModel* model)
{
    view->setAlternatingRowColors(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setAttribute(Qt::WA_MacShowFocusRect, false);
    view->setViewMode(QListView::ListMode);
    view->setMovement(QListView::Static);
    view->setResizeMode(QListView::Adjust);
    // A view does not take ownership of its delegate, so the delegate is made the view's child and
    // is deleted with it.
    view->setItemDelegate(new TovaNoFocusItemDelegate(view));
    view->setUniformItemSizes(true);
    // The drag and drop settings have to come after setMovement(), because QListView switches
    // dragging and dropping off when the movement becomes Static.
    view->setAcceptDrops(true);
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragDrop);
    view->setDropIndicatorShown(true);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setModel(model);
}

} // namespace

// cleanPath() drops a trailing slash before the separator is added, so both "/x/app" and "/x/app/"
// give "/x/app/Luts" where the separator is a slash.
QString LutManagerWidget::libraryFolder()
{
    return QDir::cleanPath(ZarnApplication::appSettingsPath()) + QDir::separator() + QStringLiteral("Luts");
}

// The models and the menu are children of this widget from the start; the views and buttons are
// created without a parent and get one when their layouts are installed. The signals are connected
// before the library is loaded at the end, so the first load already goes through the handlers.
LutManagerWidget::LutManagerWidget(QWidget* parent)
    : QFrame(parent),
      m_localView(new LutManagerListView(1)),
      m_globalView(new LutManagerListView(2)),
      m_localModel(new LutManagerTableModel(this)),
      m_globalModel(new LutManagerTableModel(this)),
      m_editMenu(TovaWidgetFactory::newMenu(this))
{
    setFrameStyle(QFrame::Box);
    Logger& log = Logger::Instance();

    QString const library = libraryFolder();
    if (!QFileInfo::exists(library)) {
        log.log(ManagerTrace, "3DLutManager: Creating LUT Library Luts folder %s.", qPrintable(library));
        // mkpath() also creates missing parent folders, so this works before the settings folder
        // itself exists.
        QDir().mkpath(library);
    }
    log.log(ManagerTrace, "3DLutManager: Setting LUT Library folder to %s.", qPrintable(library));
    // Only the library model gets its folder here; the sidecar model has to wait for setClip().
    m_globalModel->setLutPath(library);

    m_importAction = new QAction(QStringLiteral("Import..."), this);
    m_removeAction = new QAction(QStringLiteral("Remove"), this);
    m_copyAsSidecarAction = new QAction(QStringLiteral("Copy As SideCar"), this);
    m_copyToLibraryAction = new QAction(QStringLiteral("Copy To Library"), this);
    m_browseAction = new QAction(QStringLiteral("Browse Library..."), this);
    connect(m_importAction, &QAction::triggered, this, &LutManagerWidget::onImport);
    connect(m_removeAction, &QAction::triggered, this, &LutManagerWidget::removeSelected);
    connect(m_copyAsSidecarAction, &QAction::triggered, this, &LutManagerWidget::copyAsSidecar);
    connect(m_copyToLibraryAction, &QAction::triggered, this, &LutManagerWidget::copyToLibrary);
    connect(m_browseAction, &QAction::triggered, this, &LutManagerWidget::browseLibrary);

    setUpView(m_localView, m_localModel);
    setUpView(m_globalView, m_globalModel);

    m_refreshButton = new QPushButton;
    m_refreshButton->setIcon(QIcon(QStringLiteral(":/images/palette/refresh_icon")));
    m_refreshButton->setFixedSize(20, 20);
    m_refreshButton->setToolTip(QStringLiteral("Refresh library from disk"));
    m_editButton = new QPushButton(QStringLiteral("Edit"));
    // The menu is still empty here: buildEditMenu() fills it whenever it is about to open, so that
    // its entries fit the selection of that moment.
    m_editButton->setMenu(m_editMenu);
    m_editButton->setFixedSize(70, 20);
    // Without focus of its own, the button leaves the keyboard focus where it was when it is
    // clicked.
    m_editButton->setFocusPolicy(Qt::NoFocus);
    m_previewButton = new TovaPushButton(QStringLiteral("Preview"));
    m_previewButton->setFixedSize(70, 20);
    m_previewButton->setToolTip(QStringLiteral("Preview selected LUT in the viewer"));
    m_previewButton->enableMouseClickModifiers(true);
    m_applyButton = new QPushButton(QStringLiteral("Apply"));
    m_applyButton->setFixedSize(70, 20);
    m_applyButton->setToolTip(QStringLiteral("Apply selected LUT"));
    // At 20 pixels high the style's padding would leave the captions no room: they get the whole face.
    for (QPushButton* button : {m_editButton, static_cast<QPushButton*>(m_previewButton), m_applyButton})
        button->setProperty("fixedCaption", true);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_refreshButton);
    bottom->addStretch();
    bottom->addWidget(m_editButton);
    bottom->addSpacing(2);
    bottom->addWidget(m_previewButton);
    bottom->addSpacing(2);
    bottom->addWidget(m_applyButton);

    auto* localLabel = new QLabel(QStringLiteral("Sidecar 3D LUTs"));
    localLabel->setObjectName(QStringLiteral("BlackBackgroundLabel"));
    auto* header = new QWidget;
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);
    auto* libraryLabel = new QLabel(QStringLiteral("3D LUT Library"));
    libraryLabel->setObjectName(QStringLiteral("BlackBackgroundLabel"));
    m_collapseButton = new TovaCollapseButton;
    m_collapseButton->setChecked(false);
    m_collapseButton->setObjectName(QStringLiteral("collapseButtonDarker"));
    m_collapseButton->setAutoFillBackground(true);
    m_collapseButton->setStyleSheet(QStringLiteral("background-color: rgb(20,20,20);"));
    headerLayout->addWidget(libraryLabel);
    headerLayout->addWidget(m_collapseButton);

    m_lists = new LutManagerListsWidget;
    auto* listsLayout = new LutManagerLayout(m_lists);
    listsLayout->addWidget(localLabel);
    listsLayout->addWidget(m_localView);
    listsLayout->addWidget(header);
    listsLayout->addWidget(m_globalView);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    layout->addWidget(m_lists);
    layout->addSpacing(10);
    layout->addLayout(bottom);

    connect(m_refreshButton, &QPushButton::clicked, this, &LutManagerWidget::refresh);
    connect(m_applyButton, &QPushButton::clicked, this, &LutManagerWidget::apply);
    for (LutManagerTableModel* model : {m_localModel, m_globalModel}) {
        // A reset, an insertion or a removal changes how many rows a list has to show and may move
        // the selected or checked row, so both the sizes and the button states are worked out
        // again.
        auto const changed = [this] {
            updateSizes();
            updateButtons();
        };
        connect(model, &QAbstractItemModel::modelReset, this, changed);
        connect(model, &QAbstractItemModel::rowsInserted, this, changed);
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
        // The model is captured because onModelChecked() has to know which list reported the
        // check, and the signal's arguments are not passed on to it for that.
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this, model](QModelIndex const&, QModelIndex const&, QVector<int> const& roles) {
                    onModelChecked(model, roles);
                });
    }
    for (LutManagerListView* view : {m_localView, m_globalView}) {
        connect(view, &QAbstractItemView::clicked, this, [this, view] { selectionChangedIn(view); });
        // A double click checks the row at once, without the Apply button. Continuous preview is
        // switched off first, so selections made afterwards no longer send previews.
        connect(view, &QAbstractItemView::doubleClicked, this, [this, view](QModelIndex const& index) {
            disableContinuousPreviewMode(false);
            (view == m_localView ? m_localModel : m_globalModel)->setChecked(index.row());
        });
        // The signal carries the id given to the view's constructor: 1 is the sidecar view, and
        // any other value is taken as the library view.
        connect(view, &LutManagerListView::currentLutChanged, this,
                [this](int id) { selectionChangedIn(id == 1 ? m_localView : m_globalView); });
    }
    connect(m_collapseButton, &QPushButton::toggled, this, [this](bool checked) {
        m_globalView->collapse(checked);
        updateSizes();
    });
    connect(m_editMenu, &QMenu::aboutToShow, this, &LutManagerWidget::buildEditMenu);
    // Preview listens to press and release instead of clicked, because a plain preview lasts as
    // long as the button is held. The modifiers tell whether it should go on after the release.
    connect(m_previewButton, &TovaPushButton::mousePressedMods, this,
            [this](Qt::KeyboardModifiers& modifiers) { onPreviewPressed(modifiers); });
    connect(m_previewButton, &TovaPushButton::mouseReleasedMods, this,
            [this](Qt::KeyboardModifiers&) { onPreviewReleased(); });

    trace("3DLutManager: Loading Library LUT files.");
    m_globalModel->loadLuts();
    trace("3DLutManager: Finished loading Library LUT files.");
    updateButtons();
}

// These are string-based connections, so the target can be any QObject that has slots with these
// exact signatures. A mismatch still compiles and shows up at run time as a warning and a missing
// connection. Calling this twice with one target connects it twice, and its slots then run twice
// per signal.
void LutManagerWidget::connectTo(QObject* target)
{
    connect(this, SIGNAL(creativeLutChanged(QString const&)), target, SLOT(creativeLutChanged(QString const&)));
    connect(this, SIGNAL(startPreviewLut(QString const&)), target, SLOT(startPreviewLut(QString const&)));
    connect(this, SIGNAL(changePreviewLut(QString const&)), target, SLOT(changePreviewLut(QString const&)));
    connect(this, SIGNAL(endPreviewLut()), target, SLOT(endPreviewLut()));
    connect(target, SIGNAL(setQlm2Advanced(bool)), this, SLOT(setQlm2Advanced(bool)));
}

// A sidecar comes back as its bare file name and a library LUT as its entry's path: "/m/look.cube"
// checked in the sidecar list gives "look.cube". The sidecar list is asked first, and the result
// is empty when neither list has a checked entry with a path.
QString LutManagerWidget::getCheckedLut() const
{
    LutEntry const local = m_localModel->getCheckedLut();
    if (!local.path.isEmpty()) {
        return QFileInfo(local.path).fileName();
    }
    return m_globalModel->getCheckedLut().path;
}

// A negative view index counts as no selection. The sidecar list is asked first, and with no row
// selected in either list the caller gets a default LutEntry, whose path the callers test for
// emptiness.
LutEntry LutManagerWidget::getSelectedLut() const
{
    if (int const row = m_localView->index(); row >= 0) {
        return m_localModel->getLut(m_localModel->index(row, 0));
    }
    if (int const row = m_globalView->index(); row >= 0) {
        return m_globalModel->getLut(m_globalModel->index(row, 0));
    }
    return LutEntry();
}

// Decides whether Preview and Apply are enabled. With sidecar row 2 selected and row 2 checked it
// is false; with row 2 selected and nothing checked, 2 differs from -1 and it is true. With no
// selection both halves fail.
bool LutManagerWidget::isSelectedButNotChecked() const
{
    int const local = m_localView->index();
    int const global = m_globalView->index();
    return (local >= 0 && local != m_localModel->checkedRow()) ||
           (global >= 0 && global != m_globalModel->checkedRow());
}

// A sidecar whose file name begins with the clip's name is held to belong to the clip and cannot
// be removed: for a clip "A001", "A001_look.cube" is refused. The comparison is case-sensitive.
// Other LUTs can go as long as they are not the checked one.
bool LutManagerWidget::canRemove() const
{
    int const local = m_localView->index();
    if (local >= 0 && m_clip) {
        QString const file = QFileInfo(m_localModel->getLut(m_localModel->index(local, 0)).path).fileName();
        if (file.startsWith(m_clip->name())) {
            return false;
        }
    }
    return isSelectedButNotChecked();
}

QSize LutManagerWidget::sizeHint() const
{
    return {QFrame::sizeHint().width(), m_lists->sizeHint().height() + ExtraHeight};
}

void LutManagerWidget::setClip(Clipptr_t const& clip)
{
    // A null clip leaves the current clip and its list in place, and setting the same clip object
    // again does not reload its folder.
    if (!clip || clip == m_clip) {
        return;
    }
    m_clip = clip;
    Logger& log = Logger::Instance();
    // A continuous preview still running for the previous clip is ended before the list changes
    // under it. The second call below then finds the mode off and sends no further endPreviewLut.
    disableContinuousPreviewMode(true);
    QStringList const paths = clip->getVmkPaths();
    if (paths.isEmpty()) {
        trace("3DLutManager: Not setting local Luts folder, the VMK path is empty.");
    } else {
        // The first path decides the folder: "/m/A/one" makes "/m/A" the sidecar folder.
        QString const folder = QFileInfo(paths.first()).absolutePath();
        log.log(ManagerTrace, "3DLutManager: Setting local Luts folder to %s.", qPrintable(folder));
        m_localModel->setLutPath(folder);
    }
    trace("3DLutManager: Loading clip sidecar LUT files.");
    disableContinuousPreviewMode(true);
    m_localModel->loadLuts();
    trace("3DLutManager: Finished loading clip sidecar LUT files.");
    // Has to follow loadLuts(), since the clip's LUT is looked up among the loaded entries. It is
    // the clip's own value, so it is shown without being reported back as a change.
    showCheckedQuietly(QString::fromStdString(clip->getCreativeLut()));
}

// Blocks the signals of this widget, not those of the models. onModelChecked() therefore still
// runs and keeps the two lists to one check, while its creativeLutChanged goes nowhere. The
// earlier blocking state is put back, so a caller that had already blocked the signals stays
// blocked.
void LutManagerWidget::showCheckedQuietly(QString const& lut)
{
    bool const blocked = blockSignals(true);
    setCheckedLut(lut);
    blockSignals(blocked);
}

void LutManagerWidget::setCreativeLut(QString const& lut)
{
    showCheckedQuietly(lut);
}

// The library is searched only when the sidecar list ends up without a checked row, so a LUT found
// in both is checked as a sidecar. Signals are not blocked here: a check made this way can reach
// creativeLutChanged, unlike one made through setCreativeLut().
void LutManagerWidget::setCheckedLut(QString const& lut)
{
    m_localModel->setCheckedLut(lut);
    if (m_localModel->checkedRow() < 0) {
        m_globalModel->setCheckedLut(lut);
    }
}

void LutManagerWidget::loadLut(QString const& file)
{
    m_localModel->addLut(file, true);
}

void LutManagerWidget::onCreativeLutManagerChecksReset()
{
    // Either list may hold the check, so both are cleared.
    m_localModel->clearChecked();
    m_globalModel->clearChecked();
}

// With a clip in "/m/A", the LUT "/m/A/look.cube" becomes "look.cube", while "/m/B/look.cube"
// keeps its full path. Without a clip the full path is used. An empty path stays empty, which
// tells the listener that no LUT is checked.
QString LutManagerWidget::sidecarLutName(QString const& path) const
{
    if (path.isEmpty())
        return {};
    QFileInfo const lut(path);
    // The decoder finds a bare name in the clip's own folder only; a master sidecar folder is elsewhere.
    if (m_clip && lut.absolutePath() == QFileInfo(m_clip->path()).absolutePath())
        return lut.fileName();
    return lut.absoluteFilePath();
}

void LutManagerWidget::onModelChecked(LutManagerTableModel* model, QVector<int> const& roles)
{
    // An empty role list, which in Qt means that any role may have changed, is ignored too: a
    // model has to name Qt::CheckStateRole for its check to count.
    if (!roles.contains(Qt::CheckStateRole) || roles.contains(ManagerClearedRole)) {
        return;
    }
    if (model == m_localModel) {
        // The other list is cleared before the signal goes out, so a listener that calls
        // getCheckedLut() finds one check. In the library branch this matters most, because
        // getCheckedLut() would otherwise prefer the old sidecar.
        m_globalModel->clearChecked();
        emit creativeLutChanged(sidecarLutName(m_localModel->getCheckedLut().path));
    } else {
        m_localModel->clearChecked();
        emit creativeLutChanged(m_globalModel->getCheckedLut().path);
    }
}

// The view passed in has the new selection. Clearing the other one keeps getSelectedLut(), which
// prefers the sidecar list, from returning an old sidecar after a click in the library.
void LutManagerWidget::selectionChangedIn(LutManagerListView* view)
{
    LutManagerListView* other = view == m_localView ? m_globalView : m_localView;
    other->clearSelection();
    updateButtons();
    // A click reports a current-row change before its selection and then the click itself; the viewer
    // hears of each selected LUT once.
    QString const selected = getSelectedLut().path;
    // Selections are sent to the viewer only in continuous mode. If "a.cube" is being previewed,
    // selecting it again sends nothing, and selecting "b.cube" sends one change.
    if (m_continuousPreview && !selected.isEmpty() && selected != m_previewPath) {
        QString const path = getSelectedLut().path;
        m_previewPath = path;
        Logger::Instance().log(ManagerTrace, "3DLutPreview: Changing 3D LUT Preview to %s", qPrintable(path));
        emit changePreviewLut(path);
    }
}

void LutManagerWidget::apply()
{
    // False leaves out endPreviewLut; the check that follows reports the LUT through
    // creativeLutChanged.
    disableContinuousPreviewMode(false);
    if (int const row = m_localView->index(); row >= 0) {
        m_localModel->setChecked(row);
    } else if (int const row = m_globalView->index(); row >= 0) {
        m_globalModel->setChecked(row);
    }
    // Comes last because it compares the selection with the checked row: once the selected row is
    // the checked one, Preview and Apply are disabled.
    updateButtons();
}

void LutManagerWidget::refresh()
{
    disableContinuousPreviewMode(true);
    // Read before the lists are loaded again, because the last step uses this key to put the check
    // back on the new entries. A bare name is looked for in the sidecar list first, just as
    // getCheckedLut() produced it.
    QString const checked = getCheckedLut();
    trace("3DLutManager: Loading Library LUT files.");
    m_globalModel->loadLuts();
    trace("3DLutManager: Finished loading Library LUT files.");
    trace("3DLutManager: Loading clip sidecar LUT files.");
    m_localModel->loadLuts();
    trace("3DLutManager: Finished loading clip sidecar LUT files.");
    setCheckedLut(checked);
}

void LutManagerWidget::onPreviewPressed(Qt::KeyboardModifiers modifiers)
{
    if (m_continuousPreview) {
        // This press ends the continuous mode without sending endPreviewLut. The release that
        // follows finds the mode off and sends it, so the viewer hears of the end once.
        disableContinuousPreviewMode(false);
        return;
    }
    QString const path = getSelectedLut().path;
    // With Alt held, the preview outlives the release and follows the selection. Without Alt it
    // ends in onPreviewReleased().
    if (modifiers & Qt::AltModifier) {
        m_continuousPreview = true;
        m_previewButton->setText(QStringLiteral("Previewing"));
    }
    Logger::Instance().log(ManagerTrace, "3DLutPreview: Starting 3D LUT Preview of %s%s.", qPrintable(path),
                           m_continuousPreview ? ", and enabling contiuous 3D LUT Preview mode" : "");
    // Remembered so that selectionChangedIn() does not send the same LUT again as a change.
    m_previewPath = path;
    emit startPreviewLut(path);
}

void LutManagerWidget::onPreviewReleased()
{
    if (!m_continuousPreview) {
        endPreview();
    }
}

void LutManagerWidget::endPreview()
{
    trace("3DLutPreview: Ending 3D LUT Preview");
    emit endPreviewLut();
}

// With endPreviewToo, endPreviewLut is sent only if the continuous mode was on, so repeated calls
// send it once and a preview held with the mouse is left to its release.
void LutManagerWidget::disableContinuousPreviewMode(bool endPreviewToo)
{
    // The button pointer is null until the constructor has created it.
    if (!m_previewButton) {
        return;
    }
    trace("3DLutPreview: Disabling continuous 3D LUT Preview mode.");
    // Kept aside because the flag is cleared before the signal goes out: a listener that calls
    // back into this widget already finds the mode off.
    bool const wasOn = m_continuousPreview;
    m_continuousPreview = false;
    m_previewButton->setText(QStringLiteral("Preview"));
    if (endPreviewToo && wasOn) {
        endPreview();
    }
}

void LutManagerWidget::updateButtons()
{
    if (!m_previewButton) {
        return;
    }
    bool const enabled = isSelectedButNotChecked();
    m_previewButton->setEnabled(enabled);
    m_applyButton->setEnabled(enabled);
}

void LutManagerWidget::updateSizes()
{
    // sizeHint() reads the height of the lists, so they have to be measured before the resize. The
    // parent's layout is then told to arrange itself anew around the new size.
    m_lists->calculateSize();
    resize(sizeHint());
    if (QWidget* parent = parentWidget(); parent && parent->layout()) {
        parent->layout()->update();
    }
}

void LutManagerWidget::buildEditMenu()
{
    // clear() deletes the actions that the menu owns, such as the separator. The named actions
    // belong to this widget, so they survive and can be added again.
    m_editMenu->clear();
    m_editMenu->addAction(m_importAction);
    m_removeAction->setEnabled(canRemove());
    m_editMenu->addAction(m_removeAction);
    // A copy is offered only away from the list that holds the selection: a library LUT to the
    // sidecars, a sidecar to the library.
    if (m_globalView->index() >= 0) {
        m_editMenu->addAction(m_copyAsSidecarAction);
    }
    if (m_localView->index() >= 0) {
        m_editMenu->addAction(m_copyToLibraryAction);
    }
    m_editMenu->addSeparator();
    m_editMenu->addAction(m_browseAction);
}

void LutManagerWidget::onImport()
{
    Logger::Instance().log(ManagerTrace, "3DLutManager: Browsing %s for LUT files to import to the LUT Library.",
                           qPrintable(QDir::homePath()));
    // A cancelled dialog gives an empty list, which importLuts() logs and drops.
    importLuts(TovaWidgetFactory::getOpenFileNames(this, QStringLiteral("Load 3D LUT"), QDir::homePath(),
                                                   QStringLiteral("Cube files (*.cube)")));
}

void LutManagerWidget::importLuts(QStringList const& files)
{
    if (files.isEmpty()) {
        trace("3DLutManager: No LUT files selected to import to the LUT Library.");
        return;
    }
    // One refused file does not stop the others. The reasons are gathered and shown in a single
    // box, one per line.
    QStringList refused;
    for (QString const& file : files) {
        QString const why = copyToLibraryFile(file);
        if (!why.isEmpty())
            refused << why;
    }
    Logger::Instance().log(ManagerTrace, "3DLutManager: Finished importing %d LUT file%s to the LUT Library.",
                           int(files.size()), files.size() == 1 ? "" : "s");
    if (!refused.isEmpty())
        TovaWidgetFactory::showMessageBox(refused.join(QLatin1Char('\n')), QStringLiteral("Load 3D LUT"),
                                          this);
}

QString LutManagerWidget::copyToLibraryFile(QString const& path)
{
    disableContinuousPreviewMode(true);
    Logger::Instance().log(ManagerTrace, "3DLutManager: Copying LUT file %s to the LUT library.", qPrintable(path));
    // The library never replaces a file; the user learns which files it kept out, and why.
    QString const name = QFileInfo(path).fileName();
    QString const destination = QDir(m_globalModel->lutPath()).filePath(name);
    // Has to be worked out before addLut(), since a successful copy also leaves a file at the
    // destination. Canonical paths see through links, so choosing a file that already is the
    // library's own is no clash, while another folder's "a.cube" is one if the library has an
    // "a.cube".
    bool const clash = QFileInfo::exists(destination) &&
                       QFileInfo(destination).canonicalFilePath() != QFileInfo(path).canonicalFilePath();
    m_globalModel->addLut(path, false);
    Logger::Instance().log(ManagerTrace, "3DLutManager: Finished copying LUT file %s to the LUT library.",
                           qPrintable(path));
    if (clash)
        return tr("%1 was not copied: the LUT Library already holds a file of that name.").arg(name);
    // addLut() returns nothing, so success is judged by whether the file is there afterwards.
    if (!QFileInfo::exists(destination))
        return tr("%1 could not be copied into the LUT Library.").arg(QDir::toNativeSeparators(path));
    return {};
}

void LutManagerWidget::addSidecarFile(QString const& path, bool select)
{
    disableContinuousPreviewMode(true);
    char const* flag = select ? "TRUE" : "FALSE";
    Logger& log = Logger::Instance();
    log.log(ManagerTrace, "3DLutManager: Adding clip sidecar LUT file %s, selected: %s.", qPrintable(path), flag);
    m_localModel->addLut(path, select);
    log.log(ManagerTrace, "3DLutManager: Finished adding clip sidecar LUT file %s, selected: %s.", qPrintable(path),
            flag);
}

void LutManagerWidget::copyAsSidecar()
{
    trace("3DLutManager: Copying Library LUT file to a clip sidedcar.");
    int const row = m_globalView->index();
    if (row < 0) {
        trace("3DLutManager: No Library LUT file selected to a clip sidedcar.");
        return;
    }
    QString const path = m_globalModel->getLut(m_globalModel->index(row, 0)).path;
    if (path.isEmpty()) {
        trace("3DLutManager: Library LUT file path invalid, not copying LUT file to a clip sidecar.");
        return;
    }
    // The library row is read first and handed on as a path; the file goes to the folder that
    // setClip() gave the sidecar model, with selection requested.
    addSidecarFile(path, true);
    Logger::Instance().log(ManagerTrace, "3DLutManager: Finished copying Library LUT file %s to a clip sidecar.",
                           qPrintable(path));
}

void LutManagerWidget::copyToLibrary()
{
    trace("3DLutManager: Copying LUT file to the LUT Library.");
    int const row = m_localView->index();
    if (row < 0) {
        trace("3DLutManager: No LUT file selected to copy to the LUT Library.");
        return;
    }
    QString const path = m_localModel->getLut(m_localModel->index(row, 0)).path;
    if (path.isEmpty()) {
        trace("3DLutManager: LUT file path invalid, not copying LUT file to the LUT Library.");
        return;
    }
    QString const why = copyToLibraryFile(path);
    Logger::Instance().log(ManagerTrace, "3DLutManager: Finished copying LUT file %s to the LUT Library.",
                           qPrintable(path));
    if (!why.isEmpty())
        TovaWidgetFactory::showMessageBox(why, QStringLiteral("Copy To Library"), this);
}

// The library selection is tried first. A selected sidecar that is also the checked one is left in
// place and ends in the last branch, which merely logs.
void LutManagerWidget::removeSelected()
{
    trace("3DLutManager: Removing LUT files.");
    if (int const row = m_globalView->index(); row >= 0) {
        removeRow(m_globalModel, row, "Library");
    } else if (int const row = m_localView->index(); row >= 0 && row != m_localModel->checkedRow()) {
        removeRow(m_localModel, row, "clip sidecar");
    } else {
        trace("3DLutManager: Finished removing LUT files, no LUT files selected to be removed.");
    }
}

// The preview ends before the file goes. An empty path changes only the log text; the row is
// removed either way. The index must not be used after removeLut(), because the rows may have
// shifted.
void LutManagerWidget::removeRow(LutManagerTableModel* model, int row, char const* list)
{
    disableContinuousPreviewMode(true);
    Logger& log = Logger::Instance();
    QModelIndex const index = model->index(row, 0);
    QString const path = model->getLut(index).path;
    if (path.isEmpty()) {
        log.log(ManagerTrace, "3DLutManager: Removing %s LUT file, the file path is invalid.", list);
    } else {
        log.log(ManagerTrace, "3DLutManager: Removing %s LUT file %s.", list, qPrintable(path));
    }
    model->removeLut(index);
    log.log(ManagerTrace, "3DLutManager: Finished removing %s LUT file.", list);
}

void LutManagerWidget::browseLibrary()
{
    QString const folder = ZarnApplication::appSettingsPath() + QStringLiteral("/Luts");
    Logger& log = Logger::Instance();
    log.log(ManagerTrace, "3DLutManager: Browsing LUT Library folder %s.", qPrintable(folder));
    // Hands the folder to the desktop's file manager; fromLocalFile() turns the path into a proper
    // file URL, escaping characters such as spaces.
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    log.log(ManagerTrace, "3DLutManager: Finished browsing LUT Library folder %s.", qPrintable(folder));
}
