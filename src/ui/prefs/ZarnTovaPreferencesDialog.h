#pragma once

#include "prefs/ZarnVersion.h"
#include "ui/prefs/ZarnTovaPreferencesKeyboardPage.h"

#include <boost/shared_ptr.hpp>

#include <QDialog>
#include <QList>

class PluginManager;
class QDialogButtonBox;
class QListWidget;
class QScrollArea;
class QStackedWidget;
class ZarnTovaPreferences;
class ZarnTovaPreferencesPage;
class ZarnWebSiteHandler;

// The one window that edits the preferences model: page names on the left, the chosen page on the right.
// Pages build their controls the first time they are shown; OK applies only the pages that were built.
class ZarnTovaPreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    // The updates page exists only for a feed kind other than 0.
    ZarnTovaPreferencesDialog(boost::shared_ptr<PluginManager> const& pluginManager,
                              boost::shared_ptr<ZarnWebSiteHandler> const& webSiteHandler, QWidget* parent = nullptr,
                              int feedType = ZarnVersion::getFeedType());
    ~ZarnTovaPreferencesDialog() override;

    void setupWidgets(ZarnTovaPreferences* preferences);
    void setTab(int index);
    void apply(ZarnTovaPreferences& preferences);

    QList<ZarnTovaPreferencesPage*> const& pages() const { return mPages; }
    QListWidget* tabList() const { return mTabList; }
    QStackedWidget* pageStack() const { return mStack; }
    // The size the user gave the dialog: a kept one before it shows, or by resizing it since. Invalid while
    // the dialog keeps the size it opened at.
    void setUserSize(QSize const& size);
    QSize userSize() const;

public slots:
    void onTabChanged(int index);
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Tab runs down the page list, the shown page's controls as they lie on the screen, then OK and Cancel.
    bool focusNextPrevChild(bool next) override;

private:
    // One size for every page, the user's or the dialog's own, within its screen; a page taller or wider
    // than that scrolls.
    void takeSize();
    QList<QWidget*> tabChain() const;
    QStackedWidget* createTabWidget();
    QListWidget* createTabList();

    QList<ZarnTovaPreferencesPage*> mPages;
    QListWidget* mTabList = nullptr;
    QStackedWidget* mStack = nullptr;
    QScrollArea* mPageArea = nullptr;
    ZarnTovaPreferences* mPreferences = nullptr;
    QDialogButtonBox* mButtons = nullptr;
    QSize mUserSize;
    // The size the dialog gave itself; any other it takes while shown is the user's.
    QSize mOwnSize;
    ZarnTovaPreferencesKeyboardPage mKeyboardPage;
    boost::shared_ptr<PluginManager> mPluginManager;
    boost::shared_ptr<ZarnWebSiteHandler> mWebSiteHandler;
};
