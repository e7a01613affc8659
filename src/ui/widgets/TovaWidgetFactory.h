#pragma once

#include "ui/widgets/TovaPushButton.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QString>

#include <boost/shared_ptr.hpp>

class QAction;
class QComboBox;
class QIcon;
class QLabel;
class QMenu;
class QObject;
class QWidget;
class TovaCollapseButton;
class TovaCollapseButtonVertical;
class TovaDropDown;
class TovaMenu;
class TovaMessageBox;
class TovaSettings;
class TovaSlider;
class TovaSpinBox;
class TovaTreeWidget;
class TovaVisibilityButton;

// Makes the application's standard controls with the house look, sizes and keys. Every dialog button is
// 90 x 28; dialogs without a parent hang off the application widget.
class TovaWidgetFactory
{
public:
    // Keeps a caption (a label's, a check box's, a drop-down's longest choice) whole in a crowded row: the
    // widget never gets narrower than its text, as a scaled screen draws it a pixel or two wider than the
    // font's logical measure.
    template <typename Widget> static Widget* wholeCaption(Widget* widget)
    {
        keepCaptionWhole(widget);
        return widget;
    }
    static void keepCaptionWhole(QWidget* widget);

    static TovaPushButton* newPushButton(QWidget* parent = nullptr);
    static TovaPushButton* newPushButton(QString const& text, QWidget* parent = nullptr);
    static TovaPushButton* newPushButton(QIcon const& icon, QString const& text, QWidget* parent = nullptr);
    static TovaPushButton* newCheckablePushButton(QString const& text, QWidget* parent = nullptr);
    static TovaPushButton* newIconViewToolButton();
    static TovaPushButton* newListViewToolButton();
    static TovaPushButton* newContextMenuButton(QMenu* menu, QWidget* parent = nullptr);
    static TovaVisibilityButton* newVisibilityButton(QWidget* target, QString const& text,
                                                     QWidget* parent = nullptr);
    static void makeVisibilityAction(QAction* action, QWidget* target);
    static TovaCollapseButton* newCollapseButtonRD(QWidget* parent = nullptr);
    static TovaCollapseButton* newCollapseButtonLR(QWidget* parent = nullptr);
    static TovaCollapseButtonVertical* newCollapseButtonDR(QWidget* parent = nullptr);

    static QDialogButtonBox* newOkCancelButtonBox(QWidget* dialog);
    // Wired to the dialog; Escape and Return click Cancel and OK, so a disabled button disables its key.
    static QDialogButtonBox* newOkCancelConnectedButtonBox(QWidget* dialog, QWidget* parent = nullptr);
    // Escape rejects and Return accepts the dialog, whatever buttons it has.
    static void newOkCancelShortcuts(QWidget* dialog);
    static QAbstractButton* getButtonByRole(QDialogButtonBox* box, QDialogButtonBox::ButtonRole role);
    static QAbstractButton* getOkButton(QDialogButtonBox* box);
    static QAbstractButton* getCancelButton(QDialogButtonBox* box);
    static TovaMessageBox* newMessageBox(QString const& text, QString const& title,
                                         QWidget* parent = nullptr);
    static void showMessageBox(QString const& text, QString const& title, QWidget* parent = nullptr);

    static TovaDropDown* newComboBox(QWidget* parent = nullptr);
    // Return in the box, closed or open, only chooses: it never answers the dialog around it.
    static void keepReturnInList(QComboBox* box);
    static TovaMenu* newMenu(QWidget* parent = nullptr);
    static TovaMenu* newMenu(QString const& title, QWidget* parent = nullptr);
    static TovaTreeWidget* newTreeWidget(QWidget* parent = nullptr);
    static QLabel* newLabel(QString const& text, QWidget* parent = nullptr);
    static TovaSpinBox* newSpinBox(QWidget* parent = nullptr);
    static TovaSpinBox* newSpinBoxWithButtons(QWidget* parent = nullptr);
    static TovaSlider* newSlider(QWidget* parent = nullptr);
    static TovaSlider* newShortSlider(QWidget* parent = nullptr);

    // The file dialogs; empty results when the user cancels.
    static QString getOpenFileName(QString const& caption = QString(), QString const& dir = QString(),
                                   QString const& filter = QString(), QString* selectedFilter = nullptr,
                                   QFileDialog::Options options = QFileDialog::Options());
    static QString getOpenFileName(QWidget* parent, QString const& caption = QString(),
                                   QString const& dir = QString(), QString const& filter = QString(),
                                   QString* selectedFilter = nullptr,
                                   QFileDialog::Options options = QFileDialog::Options());
    static QStringList getOpenFileNames(QString const& caption = QString(), QString const& dir = QString(),
                                        QString const& filter = QString(), QString* selectedFilter = nullptr,
                                        QFileDialog::Options options = QFileDialog::Options());
    static QStringList getOpenFileNames(QWidget* parent, QString const& caption = QString(),
                                        QString const& dir = QString(), QString const& filter = QString(),
                                        QString* selectedFilter = nullptr,
                                        QFileDialog::Options options = QFileDialog::Options());
    static QString getSaveFileName(QString const& caption = QString(), QString const& dir = QString(),
                                   QString const& filter = QString(), QString* selectedFilter = nullptr,
                                   QFileDialog::Options options = QFileDialog::Options());
    static QString getSaveFileName(QWidget* parent, QString const& caption = QString(),
                                   QString const& dir = QString(), QString const& filter = QString(),
                                   QString* selectedFilter = nullptr,
                                   QFileDialog::Options options = QFileDialog::Options());
    static QString getExistingDirectory(QString const& caption = QString(), QString const& dir = QString(),
                                        QFileDialog::Options options = QFileDialog::ShowDirsOnly);
    static QString getExistingDirectory(QWidget* parent, QString const& caption = QString(),
                                        QString const& dir = QString(),
                                        QFileDialog::Options options = QFileDialog::ShowDirsOnly);

    // The size given, or larger where the button's text needs more room in the style's font and padding;
    // and the same as the button's fixed size. Call them once the text is set.
    static QSize sizeFittingText(QAbstractButton* button, QSize const& size);
    static void setFixedSizeFittingText(QAbstractButton* button, QSize const& size);

    // The desktop widget of the default screen.
    static QWidget* getAppWidget();
    static boost::shared_ptr<TovaSettings> newSettings(QObject* parent = nullptr);
    // Moves the widget to the middle of the available area of the screen that holds it.
    static void centerOnScreen(QWidget* widget);
};
