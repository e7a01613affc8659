#pragma once

#include "ui/surfaces/DeviceConfigPage.h"

#include <QByteArray>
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

class TangentConfigPage;
class TangentControlLine;
class TangentDevice;

// The widgets and rows of the Tangent page.
class TangentConfigPageUi : public QObject
{
    Q_OBJECT
public:
    TangentConfigPageUi();

    void initUi(TangentConfigPage* page);

    QMap<QByteArray, TangentControlLine*> lines;
    QPushButton* previousButton = nullptr;
    QPushButton* nextButton = nullptr;
    QLabel* pageLabel = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* deleteButton = nullptr;
    TangentConfigPage* receiverPage = nullptr;
    InputPreferencesUi::UnusedActionListModel* actionModel = nullptr;

private:
    void addAnalogLine(QGridLayout* grid, QString const& text, int row, QByteArray const& control);
    void addButtonLine(QGridLayout* grid, QString const& text, int row, QByteArray const& control);
    void addLine(TangentControlLine* line, QGridLayout* grid, int row);
};

// The preferences page of the directly attached panel: assignments and sensitivities page by page, on a
// working copy of the panel settings that apply writes back.
class TangentConfigPage : public DeviceConfigPage
{
    Q_OBJECT
public:
    explicit TangentConfigPage(TangentDevice* device, QWidget* parent = nullptr);
    ~TangentConfigPage() override;

    void loadPreferences(ZarnTovaPreferences const& preferences) override;
    void apply(ZarnTovaPreferences& preferences) override;

    void setCurrentPage(int page);
    bool sameActionAllPages(QByteArray const& control);

    TangentConfigPageUi* ui() const { return m_ui.get(); }
    int currentPage() const;
    int pageCount() const;
    // The working copy of one page; empty for a page that does not exist.
    QMap<QByteArray, int> page(int index) const;
    QMap<QByteArray, int> sensitivities() const;

public slots:
    void onAssignmentChanged(ZarnUiDevice::TangentControlLine* line);
    void onSensitivityChanged(ZarnUiDevice::TangentControlLine* line);
    void onAllPagesChanged(ZarnUiDevice::TangentControlLine* line);
    void onNextPageClicked();
    void onPreviousPageClicked();
    void onAddPageClicked();
    void onDeletePageClicked();

private:
    void loadAssociations();
    void updateControls();
    void updatePageNumber();
    void updateButtonStates();
    void assign(TangentControlLine* line);

    TangentDevice* m_device; // not owned
    std::unique_ptr<TangentConfigPageUi> m_ui;
    struct PrivateImpl;
    std::unique_ptr<PrivateImpl> d;
};

} // namespace ZarnUiDevice
