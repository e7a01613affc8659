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

    // Replaces everything with the store's content ("page_count" pages, 4 when absent); every missing key
    // gets its factory value. Only the factory sensitivities' actions are read back.
    void loadSettings(QSettings const& settings) override;
    // Writes every entry and removes nothing; the caller flushes.
    void saveSettings(QSettings& settings) override;

    unsigned long numberOfConfiguredPages() const { return (unsigned long)buttons.size(); }

    // Factory actions (0 for none); pages 0 to 3 have their own, the transport, page and grade-memory
    // switches have theirs on every page.
    int defaultForBallX(int page, int unit) const;
    int defaultForBallY(int page, int unit) const;
    int defaultForWheel(int page, int unit) const;
    int defaultForKnob(int page, int knob) const;
    int defaultForKnobKey(int page, int knob) const;
    int defaultForButton(int page, int control) const;

    // Appends the factory assignments of that page as a new last page.
    void appendFactoryPage(int page);

    // Reads the sensitivity of one action from the current group; an entry already held wins.
    void addSensitivity(QSettings& settings, int action, int defaultValue);

    QList<ControlMap> buttons; // switches, control ids 5 to 30
    QList<ControlMap> ballX;   // trackball units 0 to 2
    QList<ControlMap> ballY;
    QList<ControlMap> wheels;
    QList<ControlMap> knobs; // knobs 0 to 5
    QList<ControlMap> knobKeys;
    QMap<int, int> sensitivities; // action id to sensitivity
};

} // namespace ZarnUiDevice
