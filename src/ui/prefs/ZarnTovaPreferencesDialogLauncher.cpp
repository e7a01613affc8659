/*
 * Opens the modal preferences dialog from a menu action and carries an accepted edit back into the
 * model. Each showing builds a fresh dialog on the stack, gives it the size kept in an ini file,
 * fills it from the model and waits in exec. A connected model is required: until connectTo has
 * supplied one, a request to show does nothing. The size is kept after OK and after Cancel, while
 * the model is changed and saved here only after OK.
 */
#include "ui/prefs/ZarnTovaPreferencesDialogLauncher.h"

#include "core/SettingsFile.h"
#include "core/ZarnApplication.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/prefs/ZarnTovaPreferencesDialog.h"

#include <QAction>
#include <QPointer>
#include <QSettings>

namespace {

QString const kGroup = QStringLiteral("window");
QString const kSize = QStringLiteral("size");

// Lives for one showing; writes the size the user gave the dialog when it ends, accepted or not.
class DialogSettings
{
public:
    explicit DialogSettings(ZarnTovaPreferencesDialog* dialog)
        : mDialog(dialog),
          mSettings(ZarnApplication::appPreferencesDir() + QStringLiteral("/Layout/PreferencesDialog.ini"))
    {
        mSettings.beginGroup(kGroup);
        QSize const size = mSettings.value(kSize, QSize(-1, -1)).toSize();
        mSettings.endGroup();
        // With no stored size the default of -1 by -1 fails this test, and the dialog opens at its
        // own size.
        if (size.width() >= 0 && size.height() >= 0)
            mDialog->setUserSize(size);
    }
    ~DialogSettings()
    {
        // A size the dialog gave itself for its page is not kept.
        QSize const size = mDialog ? mDialog->userSize() : QSize();
        if (!size.isValid())
            return;
        mSettings.beginGroup(kGroup);
        mSettings.setValue(kSize, size);
        mSettings.endGroup();
        mSettings.sync();
    }
    DialogSettings(DialogSettings const&) = delete;
    DialogSettings& operator=(DialogSettings const&) = delete;

private:
    QPointer<ZarnTovaPreferencesDialog> mDialog;
    SettingsFile mSettings;
};

} // namespace

ZarnTovaPreferencesDialogLauncher::ZarnTovaPreferencesDialogLauncher(
    boost::shared_ptr<PluginManager> const& pluginManager, boost::shared_ptr<ZarnWebSiteHandler> const& webSiteHandler,
    QWidget* mainWindow)
    : QObject(mainWindow), mParent(mainWindow), mPluginManager(pluginManager), mWebSiteHandler(webSiteHandler)
{
}

ZarnTovaPreferencesDialogLauncher::~ZarnTovaPreferencesDialogLauncher() = default;

QAction* ZarnTovaPreferencesDialogLauncher::createAction(QWidget* parent)
{
    auto* action = new QAction(tr("Preferences..."), parent);
    connect(action, &QAction::triggered, this, &ZarnTovaPreferencesDialogLauncher::showDialog);
    return action;
}

void ZarnTovaPreferencesDialogLauncher::showDialog()
{
    showDialogAtIndex(0);
}

void ZarnTovaPreferencesDialogLauncher::showDialogAtIndex(int index)
{
    if (!mPreferences)
        return;
    ZarnTovaPreferencesDialog dialog(mPluginManager, mWebSiteHandler, mParent);
    // Declared after the dialog, so it is destroyed first and its destructor can still ask the
    // dialog for its size.
    DialogSettings const layout(&dialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setupWidgets(mPreferences);
    dialog.setTab(index);
    if (dialog.exec() == QDialog::Accepted) {
        // The model is updated and saved before the signal, so a receiver reads the new values.
        dialog.apply(*mPreferences);
        mPreferences->saveSettings();
        emit preferencesChanged();
    }
}
