#pragma once

#include <QList>
#include <QStringList>

class QComboBox;
class TovaOutputTransformSettingsGroupBox;
class ZarnTovaGeneralSettings;
class QFormLayout;
class QWidget;

// Small builders the preferences pages share.
namespace PreferencesPageControls {

// The entries carry the given data, or their index when none is given.
QComboBox* newComboBox(QStringList const& texts, QList<int> const& data = {}, QWidget* parent = nullptr);
// Horizontal spacing 10, labels to the left, growing fields.
QFormLayout* newFormLayout(QWidget* parent = nullptr);
// The entry whose data equals the value, or none.
void selectData(QComboBox* box, int value);
// The chosen entry's data, 0 when none is chosen.
int chosenData(QComboBox const* box);

// Writes the box's saved transforms, and its transform when the box took the stored one and shows another,
// keeping the stored mid grey (the box has no control for it). True when the transform was written.
bool applyMonitorTransform(TovaOutputTransformSettingsGroupBox& box, bool boxTookStored,
                           ZarnTovaGeneralSettings& general);

} // namespace PreferencesPageControls
