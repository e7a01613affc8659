#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class BinBrowser;
class BinBrowserWidgetFilterMenu;
enum ModeSettings : int;
class QAbstractButton;
class QAbstractSlider;
class QPushButton;
class QStackedWidget;

// The controls of the shown bin browser: icon and list view buttons, a zoom slider each view keeps its own
// value of, the "Show" type filter, the task menu, the status text and the rating and label "Filter".
class BinBrowserToolBar : public QWidget
{
    Q_OBJECT
public:
    BinBrowserToolBar(QList<QString>* workspaceNames, QWidget* parent = nullptr);

    // Builds the page for the browser and makes it the only one.
    void setBrowser(BinBrowser* browser);
    void setModeBinBrowserToolbar(ModeSettings const& mode);
    void setShowButtonEnable(bool enable);
    void setShowButtonVisible(bool visible);

    QAbstractSlider* zoomSlider() const { return m_zoomSlider; }
    QPushButton* showButton() const { return m_showButton; }
    QPushButton* filterButton() const { return m_filterButton; }
    QAbstractButton* iconViewButton() const { return m_iconViewButton; }
    QAbstractButton* listViewButton() const { return m_listViewButton; }
    BinBrowserWidgetFilterMenu* typeFilterMenu() const { return m_typeFilterMenu; }

signals:
    void zoomIcon(int zoomAmount);
    void zoomList(int zoomAmount);

public slots:
    void loadSettings();
    void saveSettings();
    void showFilterApplied(bool hidingFiles);
    void showFilterMetaApplied(bool hidingFiles);
    void sliderZoomed(int value);
    void toolButtonPressed(QAbstractButton* button);

private:
    // "*Show" while the menu marks its choice or the shown bin holds entries of a kind it hides.
    void updateShowMark();

    QStackedWidget* m_pages;
    QAbstractSlider* m_zoomSlider = nullptr;
    QPushButton* m_showButton = nullptr;
    QAbstractButton* m_iconViewButton = nullptr;
    QAbstractButton* m_listViewButton = nullptr;
    int m_iconZoom = 0;
    int m_listZoom = 0;
    QPushButton* m_filterButton = nullptr;
    int m_workspace = 0;
    QList<QString>* m_workspaceNames;
    BinBrowserWidgetFilterMenu* m_typeFilterMenu = nullptr;
    QPointer<BinBrowser> m_browser;
    bool m_typeFilterMarked = false;
    // Entries coming and going are looked at once the change is over, not once per row.
    QTimer m_showMarkTimer;
};
