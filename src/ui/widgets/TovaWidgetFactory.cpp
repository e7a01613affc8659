#include "ui/widgets/TovaWidgetFactory.h"

#include "core/MediaHelpers.h"
#include "core/TovaSettings.h"
#include "ui/widgets/TovaContextMenuButton.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaSlider.h"
#include "ui/widgets/TovaSpinBox.h"
#include "ui/widgets/TovaTextMetrics.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopWidget>
#include <QDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStyleOptionButton>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

int const DialogButtonWidth = 90;
int const DialogButtonHeight = 28;
int const TextFitSlack = 2;

TovaPushButton* newDialogButton(QString const& text)
{
    auto* button = new TovaPushButton(text);
    TovaWidgetFactory::setFixedSizeFittingText(button, QSize(DialogButtonWidth, DialogButtonHeight));
    return button;
}

QShortcut* newWindowShortcut(QWidget* dialog, Qt::Key key)
{
    return new QShortcut(QKeySequence(key), dialog, nullptr, nullptr, Qt::WindowShortcut);
}

// Leaves Return and Escape to an open drop-down list (or any other popup) of one dialog, and to an editor
// open in one of its item views (a name being renamed in a list): the dialog's window-wide shortcuts would
// take them first, and the list answers Return before a shortcut fires, so a Return that closed the list
// would then answer the dialog too; an editor's Return would close the dialog before the edit is committed.
// A key is the popup's or the editor's when its shortcut override arrives while the popup is open or the
// editor has the focus; accepted, no shortcut takes it, the editor's press ends the edit, and the list's
// press goes nowhere else once the list has closed. Watches the application's key events while the dialog
// lives.
class OpenListKeys : public QObject
{
public:
    explicit OpenListKeys(QWidget* dialog) : QObject(dialog), m_dialog(dialog)
    {
        setObjectName(QLatin1String(Name));
        qApp->installEventFilter(this);
    }

    static void install(QWidget* dialog)
    {
        if (!dialog->findChild<QObject*>(QLatin1String(Name), Qt::FindDirectChildrenOnly))
            new OpenListKeys(dialog);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        QEvent::Type const type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        int const key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)
            return false;
        if (type == QEvent::ShortcutOverride) {
            if (editorHasFocus()) {
                event->accept();
                return false;
            }
            if (!popupOfDialog())
                return false;
            event->accept();
            m_taken = key;
            return false;
        }
        if (m_taken != key)
            return false;
        if (type == QEvent::KeyRelease) {
            m_taken = 0;
            return false;
        }
        // The press of a key the list took: the list has it while open, nobody once it has closed.
        if (popupOfDialog())
            return false;
        m_taken = 0;
        return true;
    }

private:
    bool popupOfDialog() const
    {
        for (QObject const* up = QApplication::activePopupWidget(); up; up = up->parent())
            if (up == m_dialog)
                return true;
        return false;
    }

    // Whether the focus is in an editor of an item of one of the dialog's views: a widget on a viewport.
    bool editorHasFocus() const
    {
        QWidget* const focused = QApplication::focusWidget();
        if (focused == nullptr || !m_dialog->isAncestorOf(focused))
            return false;
        for (QWidget* up = focused->parentWidget(); up != nullptr && up != m_dialog; up = up->parentWidget())
            if (auto* const view = qobject_cast<QAbstractItemView*>(up->parentWidget()))
                if (up == view->viewport())
                    return true;
        return false;
    }

    static constexpr char const* Name = "openListKeys";
    QWidget* m_dialog;
    int m_taken = 0;
};

// A window-wide Return or Escape of a dialog, which an open list or item editor of the dialog keeps.
template <typename Action> void newDialogKey(QWidget* dialog, Qt::Key key, Action action)
{
    OpenListKeys::install(dialog);
    QObject::connect(newWindowShortcut(dialog, key), &QShortcut::activated, dialog, action);
}

TovaPushButton* newCheckableToolButton(QString const& objectName, QString const& tip)
{
    auto* button = new TovaPushButton;
    button->setCheckable(true);
    button->setObjectName(objectName);
    button->setToolTip(tip);
    return button;
}

// Keeps Return inside a drop-down: the closed box swallows it, the open list chooses the item under the
// keyboard and closes. Accepting the shortcut-override stops the window's Return shortcut first.
class ReturnStaysInList : public QObject
{
public:
    explicit ReturnStaysInList(QComboBox* box) : QObject(box), m_box(box)
    {
        box->installEventFilter(this);
        // After the list's own popup filter, so that this one sees the key first.
        box->view()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        bool const inList = watched == m_box || watched == m_box->view();
        bool const keyed = event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
        if (!inList || !keyed)
            return false;
        int const key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (watched == m_box->view()) {
            QModelIndex const chosen = m_box->view()->currentIndex();
            bool const chooses = chosen.isValid() && (chosen.flags() & Qt::ItemIsEnabled);
            m_box->hidePopup();
            if (chooses) {
                m_box->setCurrentIndex(chosen.row());
                emit m_box->activated(chosen.row());
            }
        }
        return true;
    }

private:
    QComboBox* m_box;
};

} // namespace

void TovaWidgetFactory::keepReturnInList(QComboBox* box)
{
    new ReturnStaysInList(box);
}

void TovaWidgetFactory::keepCaptionWhole(QWidget* widget)
{
    widget->ensurePolished();
    auto* const box = qobject_cast<QComboBox*>(widget);
    if (!box) {
        widget->setMinimumWidth(widget->sizeHint().width() + 2);
        return;
    }
    // A drop-down's hint leaves out a few pixels of the style sheet's padding beside the arrow.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setMinimumWidth(box->sizeHint().width() + 4);
}

TovaPushButton* TovaWidgetFactory::newPushButton(QWidget* parent)
{
    return new TovaPushButton(parent);
}

TovaPushButton* TovaWidgetFactory::newPushButton(QString const& text, QWidget* parent)
{
    return new TovaPushButton(text, parent);
}

TovaPushButton* TovaWidgetFactory::newPushButton(QIcon const& icon, QString const& text, QWidget* parent)
{
    TovaPushButton* button = newPushButton(text, parent);
    button->setIcon(icon);
    return button;
}

TovaPushButton* TovaWidgetFactory::newCheckablePushButton(QString const& text, QWidget* parent)
{
    TovaPushButton* button = newPushButton(text, parent);
    button->setObjectName(QStringLiteral("checkablePushButton"));
    button->setCheckable(true);
    button->setChecked(false);
    return button;
}

TovaPushButton* TovaWidgetFactory::newIconViewToolButton()
{
    return newCheckableToolButton(QStringLiteral("iconViewToolButton"),
                                  QStringLiteral("Show items as icons"));
}

TovaPushButton* TovaWidgetFactory::newListViewToolButton()
{
    return newCheckableToolButton(QStringLiteral("listViewToolButton"), QStringLiteral("Show items as list"));
}

TovaPushButton* TovaWidgetFactory::newContextMenuButton(QMenu* menu, QWidget* parent)
{
    return TovaContextMenuButton::create(menu, parent);
}

TovaVisibilityButton* TovaWidgetFactory::newVisibilityButton(QWidget* target, QString const& text,
                                                             QWidget* parent)
{
    auto* button = new TovaVisibilityButton(target, parent);
    button->setObjectName(QStringLiteral("checkablePushButton"));
    button->setText(text);
    return button;
}

void TovaWidgetFactory::makeVisibilityAction(QAction* action, QWidget* target)
{
    new TovaVisibilityAction(action, target);
}

TovaCollapseButton* TovaWidgetFactory::newCollapseButtonRD(QWidget* parent)
{
    return new TovaCollapseButton(parent);
}

TovaCollapseButton* TovaWidgetFactory::newCollapseButtonLR(QWidget* parent)
{
    auto* button = new TovaCollapseButton(parent);
    button->setChecked(false);
    button->setStyleSheet(QStringLiteral(
        "TovaCollapseButton:closed {  background-image: url(:/images/window/collapse-arrow-left); } "
        "TovaCollapseButton:open { background-image: url(:/images/window/collapse-arrow-right); }"));
    return button;
}

TovaCollapseButtonVertical* TovaWidgetFactory::newCollapseButtonDR(QWidget* parent)
{
    return new TovaCollapseButtonVertical(parent);
}

QDialogButtonBox* TovaWidgetFactory::newOkCancelButtonBox(QWidget*)
{
    TovaPushButton* ok = newDialogButton(QStringLiteral("OK"));
    ok->setDefault(true);
    TovaPushButton* cancel = newDialogButton(QStringLiteral("Cancel"));
    cancel->setDefault(false);
    auto* box = new QDialogButtonBox;
    box->addButton(ok, QDialogButtonBox::AcceptRole);
    box->addButton(cancel, QDialogButtonBox::RejectRole);
    return box;
}

QDialogButtonBox* TovaWidgetFactory::newOkCancelConnectedButtonBox(QWidget* dialog, QWidget*)
{
    QDialogButtonBox* box = newOkCancelButtonBox(dialog);
    QObject::connect(box, SIGNAL(accepted()), dialog, SLOT(accept()));
    QObject::connect(box, SIGNAL(rejected()), dialog, SLOT(reject()));
    QPointer<QAbstractButton> const cancel = getCancelButton(box);
    QPointer<QAbstractButton> const ok = getOkButton(box);
    newDialogKey(dialog, Qt::Key_Escape, [cancel] {
        if (cancel)
            cancel->click();
    });
    newDialogKey(dialog, Qt::Key_Return, [ok] {
        if (ok)
            ok->click();
    });
    return box;
}

void TovaWidgetFactory::newOkCancelShortcuts(QWidget* dialog)
{
    auto* const answering = qobject_cast<QDialog*>(dialog);
    if (!answering)
        return;
    newDialogKey(dialog, Qt::Key_Escape, [answering] { answering->reject(); });
    newDialogKey(dialog, Qt::Key_Return, [answering] { answering->accept(); });
}

QAbstractButton* TovaWidgetFactory::getButtonByRole(QDialogButtonBox* box, QDialogButtonBox::ButtonRole role)
{
    for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == role) {
            return button;
        }
    }
    return nullptr;
}

QAbstractButton* TovaWidgetFactory::getOkButton(QDialogButtonBox* box)
{
    return getButtonByRole(box, QDialogButtonBox::AcceptRole);
}

QAbstractButton* TovaWidgetFactory::getCancelButton(QDialogButtonBox* box)
{
    return getButtonByRole(box, QDialogButtonBox::RejectRole);
}

TovaMessageBox* TovaWidgetFactory::newMessageBox(QString const& text, QString const& title, QWidget* parent)
{
    return new TovaMessageBox(text, title, parent);
}

void TovaWidgetFactory::showMessageBox(QString const& text, QString const& title, QWidget* parent)
{
    TovaMessageBox box(text, title, parent);
    box.exec();
}

TovaDropDown* TovaWidgetFactory::newComboBox(QWidget* parent)
{
    return new TovaDropDown(parent);
}

TovaMenu* TovaWidgetFactory::newMenu(QWidget* parent)
{
    return new TovaMenu(parent);
}

TovaMenu* TovaWidgetFactory::newMenu(QString const& title, QWidget* parent)
{
    return new TovaMenu(title, parent);
}

TovaTreeWidget* TovaWidgetFactory::newTreeWidget(QWidget* parent)
{
    return new TovaTreeWidget(parent);
}

QLabel* TovaWidgetFactory::newLabel(QString const& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

TovaSpinBox* TovaWidgetFactory::newSpinBox(QWidget* parent)
{
    return new TovaSpinBox(parent, true, false);
}

TovaSpinBox* TovaWidgetFactory::newSpinBoxWithButtons(QWidget* parent)
{
    return new TovaSpinBox(parent, false, true);
}

TovaSlider* TovaWidgetFactory::newSlider(QWidget* parent)
{
    return new TovaSlider(parent, true);
}

TovaSlider* TovaWidgetFactory::newShortSlider(QWidget* parent)
{
    return new TovaSliderShort(parent, true);
}

namespace {

// Fits Qt's own file dialog to what it shows: it opens at a small default size that cuts its Size and Date
// columns though the screen has room, and its side bar's kept width is sized for another font. A
// platform's dialog has no views of ours and is left alone.
class FileDialogFit : public QObject
{
public:
    explicit FileDialogFit(QFileDialog* dialog) : m_dialog(dialog)
    {
        QScreen const* screen = dialog->parentWidget() ? dialog->parentWidget()->screen() : nullptr;
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            QSize const room = screen->availableGeometry().size();
            QSize const wanted(std::min(PreferredSize.width(), room.width() * 9 / 10),
                               std::min(PreferredSize.height(), room.height() * 8 / 10));
            dialog->resize(wanted);
        }
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show)
            QTimer::singleShot(0, this, &FileDialogFit::fit);
        return false;
    }

    static constexpr QSize PreferredSize{960, 600};

private:
    void fit()
    {
        fitSideBar();
        // The listing is read on a thread of the model's: the columns are fitted to each folder it reads.
        if (auto* const model = m_dialog->findChild<QFileSystemModel*>()) {
            connect(model, &QFileSystemModel::directoryLoaded, this, &FileDialogFit::fitColumns,
                    Qt::UniqueConnection);
            fitColumns();
        }
    }

    void fitSideBar()
    {
        auto* const sideBar = m_dialog->findChild<QListView*>(QStringLiteral("sidebar"));
        auto* const splitter = m_dialog->findChild<QSplitter*>(QStringLiteral("splitter"));
        if (!sideBar || !splitter || splitter->count() < 2 || splitter->widget(0) != sideBar || !sideBar->model())
            return;
        int names = 0;
        for (int row = 0; row < sideBar->model()->rowCount(); ++row)
            names = std::max(names, sideBar->sizeHintForIndex(sideBar->model()->index(row, 0)).width());
        int const needed = names + 2 * sideBar->frameWidth() + sideBar->verticalScrollBar()->sizeHint().width();
        QList<int> sizes = splitter->sizes();
        if (sizes[0] >= needed)
            return;
        int const total = sizes[0] + sizes[1];
        sizes[1] = std::max(0, total - needed);
        sizes[0] = total - sizes[1];
        splitter->setSizes(sizes);
    }

    // The Size, Type and Date columns of the detail view widen to their texts; the name takes the rest.
    void fitColumns()
    {
        auto* const details = m_dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!details || !details->model())
            return;
        QHeaderView* const header = details->header();
        QAbstractItemView* const view = details;
        int others = 0;
        for (int column = 1; column < header->count(); ++column) {
            int const wanted = std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column));
            if (header->sectionSize(column) < wanted)
                header->resizeSection(column, wanted);
            others += std::max(header->sectionSize(column), wanted);
        }
        // A layout the dialog stored earlier may give the name so much that the stretched last column is
        // left a sliver: the name gives back what the others need.
        int const room = details->viewport()->width() - others;
        if (header->count() > 1 && header->sectionSize(0) > room)
            header->resizeSection(0, std::max(header->minimumSectionSize(), room));
    }

    QFileDialog* m_dialog;
};

// Qt's own save dialog greys Save for a name longer than the folder's file system takes, without a word:
// a line under the name says why. The limit is in bytes, so a shorter name of wider letters is told too.
// A platform's dialog has no name field of ours and is left alone.
class FileNameLimit : public QObject
{
public:
    static QString text() { return QStringLiteral("File name too long"); }

    explicit FileNameLimit(QFileDialog* dialog)
        : QObject(dialog), m_dialog(dialog),
          m_edit(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
    {
        auto* const grid = qobject_cast<QGridLayout*>(dialog->layout());
        if (m_edit == nullptr || grid == nullptr)
            return;
        m_label = new QLabel(text(), dialog);
        m_label->setObjectName(QStringLiteral("fileNameTooLong"));
        m_label->setVisible(false);
        grid->addWidget(m_label, grid->rowCount(), 0, 1, grid->columnCount());
        connect(m_edit, &QLineEdit::textChanged, this, &FileNameLimit::check);
        connect(dialog, &QFileDialog::directoryEntered, this, &FileNameLimit::check);
    }

private:
    void check()
    {
        QString const typed = m_edit->text();
        QFileInfo const target(m_dialog->directory(), typed);
        bool const tooLong = !typed.isEmpty() && QFile::encodeName(target.fileName()).size() >
                                                     MediaHelpers::fileNameMax(target.absolutePath());
        m_label->setVisible(tooLong);
        m_edit->setToolTip(tooLong ? text() : QString());
    }

    QFileDialog* m_dialog;
    QLineEdit* m_edit;
    QLabel* m_label = nullptr;
};

QString firstChosen(QFileDialog& dialog, QString* selectedFilter)
{
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    FileDialogFit const fit(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().value(0);
}

} // namespace

QString TovaWidgetFactory::getOpenFileName(QString const& caption, QString const& dir, QString const& filter,
                                           QString* selectedFilter, QFileDialog::Options options)
{
    return getOpenFileName(getAppWidget(), caption, dir, filter, selectedFilter, options);
}

QString TovaWidgetFactory::getOpenFileName(QWidget* parent, QString const& caption, QString const& dir,
                                           QString const& filter, QString* selectedFilter,
                                           QFileDialog::Options options)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setOptions(options);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return firstChosen(dialog, selectedFilter);
}

QStringList TovaWidgetFactory::getOpenFileNames(QString const& caption, QString const& dir,
                                                QString const& filter, QString* selectedFilter,
                                                QFileDialog::Options options)
{
    return getOpenFileNames(getAppWidget(), caption, dir, filter, selectedFilter, options);
}

QStringList TovaWidgetFactory::getOpenFileNames(QWidget* parent, QString const& caption, QString const& dir,
                                                QString const& filter, QString* selectedFilter,
                                                QFileDialog::Options options)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setOptions(options);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (firstChosen(dialog, selectedFilter).isEmpty())
        return {};
    return dialog.selectedFiles();
}

QString TovaWidgetFactory::getSaveFileName(QString const& caption, QString const& dir, QString const& filter,
                                           QString* selectedFilter, QFileDialog::Options options)
{
    return getSaveFileName(getAppWidget(), caption, dir, filter, selectedFilter, options);
}

QString TovaWidgetFactory::getSaveFileName(QWidget* parent, QString const& caption, QString const& dir,
                                           QString const& filter, QString* selectedFilter,
                                           QFileDialog::Options options)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setOptions(options);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    new FileNameLimit(&dialog);
    return firstChosen(dialog, selectedFilter);
}

QString TovaWidgetFactory::getExistingDirectory(QString const& caption, QString const& dir,
                                                QFileDialog::Options options)
{
    return getExistingDirectory(getAppWidget(), caption, dir, options);
}

QString TovaWidgetFactory::getExistingDirectory(QWidget* parent, QString const& caption, QString const& dir,
                                                QFileDialog::Options options)
{
    QFileDialog dialog(parent, caption, dir);
    dialog.setOptions(options);
    dialog.setFileMode(QFileDialog::Directory);
    return firstChosen(dialog, nullptr);
}

QSize TovaWidgetFactory::sizeFittingText(QAbstractButton* button, QSize const& size)
{
    if (button->text().isEmpty())
        return size;
    // The style sheet's font and padding are known once the button is polished.
    button->ensurePolished();
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = QRect(QPoint(0, 0), size);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QRect const contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    QSize needed = TovaTextMetrics::size(button->font(), button->text(), button->devicePixelRatioF());
    if (!button->icon().isNull())
        needed.rwidth() += button->iconSize().width() + TextFitSlack;
    needed.rwidth() += TextFitSlack;
    return size + QSize(std::max(0, needed.width() - contents.width()),
                        std::max(0, needed.height() - contents.height()));
}

void TovaWidgetFactory::setFixedSizeFittingText(QAbstractButton* button, QSize const& size)
{
    button->setFixedSize(sizeFittingText(button, size));
}

QWidget* TovaWidgetFactory::getAppWidget()
{
    // The desktop widget spans the one virtual desktop, so it is also the default screen's widget.
    return QApplication::desktop();
}

boost::shared_ptr<TovaSettings> TovaWidgetFactory::newSettings(QObject* parent)
{
    return boost::shared_ptr<TovaSettings>(new TovaSettings(parent));
}

void TovaWidgetFactory::centerOnScreen(QWidget* widget)
{
    QScreen* screen = widget->screen();
    QRect const area = screen ? screen->availableGeometry() : QRect();
    int const x = area.left() + (area.width() - widget->width()) / 2;
    int const y = area.top() + (area.height() - widget->height()) / 2;
    widget->move(x, y);
}
