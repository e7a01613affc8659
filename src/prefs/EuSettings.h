#pragma once

#include "prefs/ZarnTovaPreference.h"

#include <QList>
#include <QMap>

namespace ZarnUiDevice {

// The EuCon colour surface's set-up: per page, the action id of every trackball axis, ring wheel, knob,
// knob press and switch, and one sensitivity per action id. Group "external_ui/euphonix/mc_color". A plain
// value: its users build, load and copy their own.
class EuSettings : public ZarnTovaPreference
{
public:
    using ControlMap = QMap<int, int>;

    EuSettings();
    ~EuSettings() override;

    // Replaces everything with the store's content ("page_count" pages, 4 when absent); a control without a
    // stored value gets no action until the factory assignments come with the surface's action registry.
    void loadSettings(QSettings const& settings) override;
    void saveSettings(QSettings& settings) override;

    unsigned long numberOfConfiguredPages() const { return (unsigned long)buttons.size(); }

    QList<ControlMap> buttons; // switches, control ids 5 to 30
    QList<ControlMap> ballX;   // trackball units 0 to 2
    QList<ControlMap> ballY;
    QList<ControlMap> wheels;
    QList<ControlMap> knobs; // knobs 0 to 5
    QList<ControlMap> knobKeys;
    QMap<int, int> sensitivities; // action id to sensitivity
};

} // namespace ZarnUiDevice
