#include "ui/export/settings/ColorProfileChoice.h"

#include "core/Logger.h"
#include "platform/os/ColorProfiles.h"

#include <QComboBox>

namespace ColorProfileChoice {

void fill(QComboBox* box)
{
    box->addItem(QObject::tr("None"), QString());
    bool failed = false;
    for (ColorProfiles::Profile const& profile : ColorProfiles::installedProfiles(&failed))
        box->addItem(profile.description, profile.path);
    if (failed)
        Logger::Instance().log(Logger::LevelWarning, "Error iterating color sync profiles.");
}

} // namespace ColorProfileChoice
