#include "prefs/EuSettings.h"

#include "prefs/keys/ZarnPreferenceKeys.h"

#include <QSettings>
#include <QStringList>

namespace ZarnUiDevice {

namespace {

struct ControlGroup
{
    QString const& name;
    QList<EuSettings::ControlMap> EuSettings::*pages;
    int first;
    int last;
};

// In the order they are read and written.
ControlGroup const controlGroups[] = {
    {ZarnPreferences::ballX, &EuSettings::ballX, 0, 2},
    {ZarnPreferences::ballY, &EuSettings::ballY, 0, 2},
    {ZarnPreferences::wheels, &EuSettings::wheels, 0, 2},
    {ZarnPreferences::knobs, &EuSettings::knobs, 0, 5},
    {ZarnPreferences::knobKeys, &EuSettings::knobKeys, 0, 5},
    {ZarnPreferences::buttons, &EuSettings::buttons, 5, 30},
};

void enterSurfaceGroup(QSettings& settings)
{
    settings.beginGroup(ZarnPreferences::externalUiGroup);
    settings.beginGroup(ZarnPreferences::euphonixGroup);
    settings.beginGroup(ZarnPreferences::mcColorGroup);
}

void leaveSurfaceGroup(QSettings& settings)
{
    settings.endGroup();
    settings.endGroup();
    settings.endGroup();
}

} // namespace

EuSettings::EuSettings() = default;

EuSettings::~EuSettings() = default;

void EuSettings::loadSettings(QSettings const& constSettings)
{
    // Groups are entered and left again, so the store ends as it was given.
    QSettings& settings = const_cast<QSettings&>(constSettings);
    for (ControlGroup const& group : controlGroups)
        (this->*group.pages).clear();
    sensitivities.clear();
    enterSurfaceGroup(settings);
    int const pages = settings.value(ZarnPreferences::pageCount, 4).toInt();
    for (int page = 0; page < pages; ++page) {
        settings.beginGroup(ZarnPreferences::pageNumWithPlaceholder.arg(page));
        for (ControlGroup const& group : controlGroups) {
            settings.beginGroup(group.name);
            ControlMap map;
            for (int control = group.first; control <= group.last; ++control)
                map.insert(control, settings.value(QString::number(control), 0).toInt());
            (this->*group.pages).append(map);
            settings.endGroup();
        }
        settings.endGroup();
    }
    settings.beginGroup(ZarnPreferences::sensitivity);
    for (QString const& action : settings.childKeys()) {
        bool number = false;
        int const id = action.toInt(&number);
        if (number && !sensitivities.contains(id))
            sensitivities.insert(id, settings.value(action, 1).toInt());
    }
    settings.endGroup();
    leaveSurfaceGroup(settings);
}

void EuSettings::saveSettings(QSettings& settings)
{
    enterSurfaceGroup(settings);
    settings.setValue(ZarnPreferences::pageCount, buttons.size());
    for (int page = 0; page < buttons.size(); ++page) {
        settings.beginGroup(ZarnPreferences::pageNumWithPlaceholder.arg(page));
        for (ControlGroup const& group : controlGroups) {
            QList<ControlMap> const& pages = this->*group.pages;
            if (page >= pages.size())
                continue;
            settings.beginGroup(group.name);
            ControlMap const& map = pages.at(page);
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                settings.setValue(QString::number(it.key()), it.value());
            settings.endGroup();
        }
        settings.endGroup();
    }
    settings.beginGroup(ZarnPreferences::sensitivity);
    for (auto it = sensitivities.cbegin(); it != sensitivities.cend(); ++it)
        settings.setValue(QString::number(it.key()), it.value());
    settings.endGroup();
    leaveSurfaceGroup(settings);
}

} // namespace ZarnUiDevice
