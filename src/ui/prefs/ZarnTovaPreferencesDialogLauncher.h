#pragma once

#include <boost/shared_ptr.hpp>

#include <QObject>

class PluginManager;
class QAction;
class QWidget;
class ZarnTovaPreferences;
class ZarnWebSiteHandler;

// The way into the preferences dialog: its menu action, a modal showing at a chosen page with the size
// of the last showing, and a save of the model after OK.
class ZarnTovaPreferencesDialogLauncher : public QObject
{
    Q_OBJECT

public:
    // mainWindow: the main window, parent of the launcher and its dialog (its module stands above this one).
    ZarnTovaPreferencesDialogLauncher(boost::shared_ptr<PluginManager> const& pluginManager,
                                      boost::shared_ptr<ZarnWebSiteHandler> const& webSiteHandler,
                                      QWidget* mainWindow);
    ~ZarnTovaPreferencesDialogLauncher() override;

    void connectTo(ZarnTovaPreferences* preferences) { mPreferences = preferences; }
    QAction* createAction(QWidget* parent);

signals:
    void preferencesChanged();

public slots:
    void showDialog();
    void showDialogAtIndex(int index);

private:
    QWidget* mParent;
    ZarnTovaPreferences* mPreferences = nullptr;
    boost::shared_ptr<PluginManager> mPluginManager;
    boost::shared_ptr<ZarnWebSiteHandler> mWebSiteHandler;
};
