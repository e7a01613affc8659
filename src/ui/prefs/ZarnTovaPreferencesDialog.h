#pragma once

#include "prefs/ZarnVersion.h"
#include "ui/prefs/ZarnTovaPreferencesKeyboardPage.h"

#include <boost/shared_ptr.hpp>

#include <QDialog>
#include <QList>

class PluginManager;
class QListWidget;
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

public slots:
    void onTabChanged(int index);
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Grows the dialog, within its screen, until the page shown has the room it asks for.
    void fitShownPage();
    QStackedWidget* createTabWidget();
    QListWidget* createTabList();

    QList<ZarnTovaPreferencesPage*> mPages;
    QListWidget* mTabList = nullptr;
    QStackedWidget* mStack = nullptr;
    ZarnTovaPreferences* mPreferences = nullptr;
    ZarnTovaPreferencesKeyboardPage mKeyboardPage;
    boost::shared_ptr<PluginManager> mPluginManager;
    boost::shared_ptr<ZarnWebSiteHandler> mWebSiteHandler;
};
