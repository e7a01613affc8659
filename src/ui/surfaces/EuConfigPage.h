/*
 * Lets the user assign actions and sensitivities to the controls of the EuCon surface, with a
 * separate set of assignments per page. EuConfigPage owns the ui object, which keeps the rows of
 * each control family in a map; a row reports an edit by passing itself to one of the page's
 * slots. Assignments have the type Pages, a list with one int-to-int map per page, whereas
 * sensitivities are a single map without a page level. Knobs, buttons, ball X, ball Y and wheels
 * each have their own rows, slots and accessors, so a change to one family often has counterparts
 * in the others.
 */
#pragma once

#include "ui/surfaces/DeviceConfigPage.h"

#include <QList>
#include <QMap>
#include <QObject>

#include <memory>

class QGridLayout;
class QLabel;
class QPushButton;

namespace InputPreferencesUi {
class UnusedActionListModel;
}

namespace ZarnUiDevice {

class EuConDevice;
class EuConfigPage;
class EuControlLine;

// The widgets and rows of the EuCon page.
class EuConfigPageUi : public QObject
{
    Q_OBJECT
public:
    EuConfigPageUi();

    void initUi(EuConfigPage* page);

    QPushButton* previousButton = nullptr;
    QPushButton* nextButton = nullptr;
    QLabel* pageLabel = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* deleteButton = nullptr;
    // Each family has a map of its own, so equal numbers in two families do not collide.
    QMap<int, EuControlLine*> knobLines;
    QMap<int, EuControlLine*> buttonLines;
    QMap<int, EuControlLine*> ballXLines;
    QMap<int, EuControlLine*> ballYLines;
    QMap<int, EuControlLine*> wheelLines;
    EuConfigPage* receiverPage = nullptr;
    InputPreferencesUi::UnusedActionListModel* actionModel = nullptr;

    // The row is the position in the grid and control the number of the control; both are plain
    // ints, so the compiler does not notice when they are swapped.
    void addKnobLine(QGridLayout* grid, QString const& text, int row, int control);
    void addButtonLine(QGridLayout* grid, QString const& text, int row, int control);
    void addBallXLine(QGridLayout* grid, QString const& text, int row, int control);
    void addBallYLine(QGridLayout* grid, QString const& text, int row, int control);
    void addWheelLine(QGridLayout* grid, QString const& text, int row, int control);
};

// The preferences page of the EuCon colour surface: assignments and sensitivities page by page, on a
// working copy of the EuCon settings that apply writes back.
class EuConfigPage : public DeviceConfigPage
{
    Q_OBJECT
public:
    using Pages = QList<QMap<int, int>>;

    explicit EuConfigPage(EuConDevice* device, QWidget* parent = nullptr);
    // PrivateImpl is only declared in this header, and unique_ptr needs the complete type to
    // delete it, so the destructor has to be defined where PrivateImpl is.
    ~EuConfigPage() override;

    void loadPreferences(ZarnTovaPreferences const& preferences) override;
    void apply(ZarnTovaPreferences& preferences) override;

    void setCurrentPage(int page);
    bool knobSameActionAllPages(int knob);
    bool buttonSameActionAllPages(int control);
    bool ballXSameActionAllPages(int unit);
    bool ballYSameActionAllPages(int unit);
    bool wheelSameActionAllPages(int unit);

    EuConfigPageUi* ui() const { return m_ui.get(); }
    int currentPage() const;
    int pageCount() const;
    Pages const& knobs() const;
    Pages const& knobKeys() const;
    Pages const& buttons() const;
    Pages const& ballX() const;
    Pages const& ballY() const;
    Pages const& wheels() const;
    QMap<int, int> const& sensitivities() const;

public slots:
    // The parameter types carry their namespace so that they also match the signals of
    // EuControlLine in string-based connections, where Qt compares the text.
    void onKnobAssignmentChanged(ZarnUiDevice::EuControlLine* line);
    void onButtonAssignmentChanged(ZarnUiDevice::EuControlLine* line);
    void onBallXAssignmentChanged(ZarnUiDevice::EuControlLine* line);
    void onBallYAssignmentChanged(ZarnUiDevice::EuControlLine* line);
    void onWheelAssignmentChanged(ZarnUiDevice::EuControlLine* line);
    void onSensitivityChanged(ZarnUiDevice::EuControlLine* line);
    void onKnobAllPagesChanged(ZarnUiDevice::EuControlLine* line);
    void onButtonAllPagesChanged(ZarnUiDevice::EuControlLine* line);
    void onBallXAllPagesChanged(ZarnUiDevice::EuControlLine* line);
    void onBallYAllPagesChanged(ZarnUiDevice::EuControlLine* line);
    void onWheelAllPagesChanged(ZarnUiDevice::EuControlLine* line);
    void onNextPageClicked();
    void onPreviousPageClicked();
    void onAddPageClicked();
    void onDeletePageClicked();

private:
    struct PrivateImpl;

    void loadAssociations();
    void updateControls();
    void updatePageNumber();
    void updateButtonStates();
    void showRows(QMap<int, EuControlLine*> const& lines, Pages& pages, bool withSensitivity);
    // Sets the row's action on the current page; false when there is none to set.
    bool assign(Pages& pages, EuControlLine* line, bool withSensitivity);
    // Takes a family's assignment slot as a member pointer, so that one routine can serve the
    // different kinds of row.
    void copyToAllPages(void (EuConfigPage::*assignment)(EuControlLine*), EuControlLine* line);

    EuConDevice* m_device; // not owned
    std::unique_ptr<EuConfigPageUi> m_ui;
    std::unique_ptr<PrivateImpl> d;
};

} // namespace ZarnUiDevice
