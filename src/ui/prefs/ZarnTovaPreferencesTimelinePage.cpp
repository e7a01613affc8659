/*
 * Moves one number, the thumbnail style, between the timeline settings and a combo box.
 * setupWidgets and apply do nothing until createWidgets has set the layout, or when there are no
 * settings.
 */
#include "ui/prefs/ZarnTovaPreferencesTimelinePage.h"

#include "prefs/TimelineGuiSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/prefs/PreferencesPageControls.h"

#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

using namespace PreferencesPageControls;

ZarnTovaPreferencesTimelinePage::ZarnTovaPreferencesTimelinePage(QWidget* parent) : QWidget(parent) {}

void ZarnTovaPreferencesTimelinePage::createWidgets()
{
    if (areWidgetsCreated())
        return;
    // The position in this list is the stored value: 0 for name plus thumbnail, 1 for filmstrip, 2
    // for name. Reordering the entries would change what saved settings mean.
    mThumbnailStyle = newComboBox({tr("Name Plus Thumbnail"), tr("Filmstrip"), tr("Name")}, {}, this);
    auto* layout = new QVBoxLayout;
    QFormLayout* form = newFormLayout();
    form->addRow(tr("Thumbnail Style"), mThumbnailStyle);
    layout->addLayout(form);
    layout->addStretch(1);
    setLayout(layout);
}

void ZarnTovaPreferencesTimelinePage::setupWidgets(ZarnTovaPreferences const& preferences)
{
    auto const settings = preferences.getTimelineGuiSettings();
    if (areWidgetsCreated() && settings)
        mThumbnailStyle->setCurrentIndex(settings->thumbnailStyle);
}

void ZarnTovaPreferencesTimelinePage::apply(ZarnTovaPreferences& preferences)
{
    auto const settings = preferences.getTimelineGuiSettings();
    // The comparison comes after the two null tests, as it uses both the box and the settings.
    if (!areWidgetsCreated() || !settings || mThumbnailStyle->currentIndex() == settings->thumbnailStyle)
        return;
    settings->thumbnailStyle = mThumbnailStyle->currentIndex();
    preferences.notifyTimelineGuiSettingsChanged();
}
