/*
 * Creates combo boxes and forms for preferences pages and moves values between controls and
 * settings. Combo entries are identified by an integer stored with them, not by their text:
 * newComboBox attaches it, selectData searches for it and chosenData reads it back.
 */
#include "ui/prefs/PreferencesPageControls.h"

#include "prefs/ZarnTovaGeneralSettings.h"
#include "ui/export/settings/TovaOutputTransformSettingsGroupBox.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QComboBox>
#include <QFormLayout>

namespace PreferencesPageControls {

QComboBox* newComboBox(QStringList const& texts, QList<int> const& data, QWidget* parent)
{
    QComboBox* box = TovaWidgetFactory::newComboBox(parent);
    // Data that is given must have at least as many values as there are texts. Without data, three
    // texts get 0, 1 and 2.
    for (int i = 0; i < texts.size(); ++i)
        box->addItem(texts.at(i), data.isEmpty() ? i : data.at(i));
    return box;
}

QFormLayout* newFormLayout(QWidget* parent)
{
    auto* form = new QFormLayout(parent);
    form->setHorizontalSpacing(10);
    form->setLabelAlignment(Qt::AlignLeft);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

void selectData(QComboBox* box, int value)
{
    // A value that no entry carries gives index -1, which clears the selection.
    box->setCurrentIndex(box->findData(value));
}

int chosenData(QComboBox const* box)
{
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

bool applyMonitorTransform(TovaOutputTransformSettingsGroupBox& box, bool boxTookStored,
                           ZarnTovaGeneralSettings& general)
{
    // A box that refused the stored transform shows its own default: not a change the user made.
    bool written = false;
    if (boxTookStored) {
        OutputTransformSettings shown = *box.GetSettings();
        // Taking over the stored mid grey before the comparison keeps a difference in that value
        // alone from counting as a change.
        shown.setMidGreyNitsPercent(general.getMonitorTransformSettings()->getMidGreyNitsPercent());
        if (shown != *general.getMonitorTransformSettings()) {
            general.setMonitorTransformSettings(&shown);
            written = true;
        }
    }
    // Written in either case, even when the box refused the stored transform; the return value
    // does not report it.
    general.setMonitorTransformSettingsMap(box.GetSavedSettingsMap());
    return written;
}

} // namespace PreferencesPageControls
