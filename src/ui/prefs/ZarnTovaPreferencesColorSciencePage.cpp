/*
 * Edits which colour pipeline new projects, imported projects and loose clips get, and displays
 * the monitor transform. createWidgets() makes empty boxes, and setupWidgets() fills them through
 * AddMenuOptions() before selecting the stored values. apply() writes back what differs and sends
 * the change notifications last. The rows of the three combo boxes are themselves the stored
 * values, so both directions copy indexes without a table.
 */
#include "ui/prefs/ZarnTovaPreferencesColorSciencePage.h"

#include "prefs/ZarnTovaGeneralSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/export/settings/TovaOutputTransformSettingsGroupBox.h"
#include "ui/prefs/PreferencesPageControls.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace PreferencesPageControls;

namespace {

int const monitorColorSpaces[] = {1, 106, 5, 1003, 1004, 1001, 1005, -1};
int const monitorGammas[] = {1005, 1004, 1008, 1001, 1002, -1};
// Holds the entries of the plain list in the same order, with 1007 and 108 added before the
// closing -1.
int const monitorGammasAdvanced[] = {1005, 1004, 1008, 1001, 1002, 1007, 108, -1};

} // namespace

ZarnTovaPreferencesColorSciencePage::ZarnTovaPreferencesColorSciencePage(QWidget* parent) : QWidget(parent) {}

// The transform box is a child widget, deleted by the QWidget destructor after this body, so its
// map can still be read here. It is null if the page's widgets were never created.
ZarnTovaPreferencesColorSciencePage::~ZarnTovaPreferencesColorSciencePage()
{
    // The box hands its saved transforms out and never frees them; the general settings keep copies.
    if (mTransform)
        qDeleteAll(mTransform->GetSavedSettingsMap());
}

void ZarnTovaPreferencesColorSciencePage::createWidgets()
{
    if (areWidgetsCreated())
        return;
    // Left empty here, because the rows are added when the settings are loaded.
    mNewProjects = newComboBox({}, {}, this);
    mImportedProjects = newComboBox({}, {}, this);
    mBrowserClips = newComboBox({}, {}, this);
    QFormLayout* first = newFormLayout();
    first->addRow(tr("File Browser Clips"), mBrowserClips);
    first->addRow(new QLabel(this), TovaWidgetFactory::wholeCaption(new QLabel(
                                        tr("Note: This specifies the default QLM2/Legacy pipeline controls "
                                           "for clips not associated with a project."),
                                        this)));
    first->addRow(new QLabel(this), new QLabel(this));
    first->addRow(tr("New Projects"), mNewProjects);
    first->addRow(tr("Imported Projects"), mImportedProjects);

    mTransform = new TovaOutputTransformSettingsGroupBox(true, false, false, true, true, true, true, QSize(-1, -1), 0, 0,
                                                         tr("QLM2 Monitoring*"), tr("Saved Settings:"), this);
    // Disabled because this page only displays the transform.
    mTransform->setEnabled(false);

    QFormLayout* second = newFormLayout();
    second->addRow(new QLabel(this),
                   new QLabel(tr("*To change QLM2 Monitoring settings, please go to Monitoring Out preferences."), this));

    auto* layout = new QVBoxLayout;
    layout->addLayout(first);
    layout->addWidget(mTransform);
    layout->addLayout(second);
    layout->addStretch();
    setLayout(layout);
}

// Needs the boxes from createWidgets() and an mAdvancedControls that is already up to date, as
// that flag picks the gamma list.
void ZarnTovaPreferencesColorSciencePage::AddMenuOptions()
{
    mNewProjects->addItems({tr("QLM2"), tr("Legacy")});
    mNewProjects->setCurrentIndex(0);
    // The row number is what gets saved: "Leave as is" is stored as 2. Reordering or inserting
    // rows would change the meaning of settings already saved.
    mImportedProjects->addItems({tr("Prompt to convert"), tr("Always convert to QLM2"), tr("Leave as is")});
    mImportedProjects->setCurrentIndex(0);
    mBrowserClips->addItems({tr("Show QLM2 or Legacy Controls Based on Clip's Metadata"), tr("Show Legacy Controls"),
                             tr("Show QLM2 Controls")});
    mBrowserClips->setCurrentIndex(0);
    mTransform->SetMenuOptions(monitorColorSpaces, mAdvancedControls ? monitorGammasAdvanced : monitorGammas);
}

void ZarnTovaPreferencesColorSciencePage::setupWidgets(ZarnTovaPreferences const& preferences)
{
    auto const general = preferences.getGeneralSettings();
    if (!areWidgetsCreated() || !general)
        return;
    // Read before AddMenuOptions(), which would otherwise choose the gamma list by the old flag.
    mAdvancedControls = general->isShowAdvancedControlsEnabled();
    AddMenuOptions();
    // The indexes can be selected only now that the rows exist; an empty combo box has no row to
    // select.
    mNewProjects->setCurrentIndex(general->getNewProjectsColorVersion());
    mImportedProjects->setCurrentIndex(general->getUpgradeProjectsColorVersion());
    mBrowserClips->setCurrentIndex(general->getLoadClipAsColorVersion());
    mTransform->SetSavedSettings(general->getMonitorTransformSettingsMap());
    // The cast to a const reference makes the call use the const form of the getter. The result is
    // kept for apply(), which passes it on to applyMonitorTransform().
    mTransformShown = mTransform->SetSettings(
        static_cast<ZarnTovaGeneralSettings const&>(*general).getMonitorTransformSettings());
}

// Does nothing if the page was never opened, so its stored settings stay as they are.
void ZarnTovaPreferencesColorSciencePage::apply(ZarnTovaPreferences& preferences)
{
    auto const general = preferences.getGeneralSettings();
    if (!areWidgetsCreated() || !general)
        return;
    // The setters are called only for values that differ from the stored ones.
    if (mNewProjects->currentIndex() != general->getNewProjectsColorVersion())
        general->setNewProjectsColorVersion(mNewProjects->currentIndex());
    if (mImportedProjects->currentIndex() != general->getUpgradeProjectsColorVersion())
        general->setUpgradeProjectsColorVersion(mImportedProjects->currentIndex());
    // Remembered rather than announced at once, so that the notification can wait until the
    // transform has been handled too.
    bool clipVersionChanged = false;
    if (mBrowserClips->currentIndex() != general->getLoadClipAsColorVersion()) {
        general->setLoadClipAsColorVersion(mBrowserClips->currentIndex());
        clipVersionChanged = true;
    }
    bool const transformChanged = applyMonitorTransform(*mTransform, mTransformShown, *general);
    // Both notifications come after the writes above, so a listener that reads the settings back
    // finds the new clip choice whichever one reaches it first.
    if (transformChanged)
        preferences.notifyMonitorTransformSettingsChanged();
    if (clipVersionChanged)
        preferences.notifyStandAloneClipsColorVersionSettingsChanged();
}
