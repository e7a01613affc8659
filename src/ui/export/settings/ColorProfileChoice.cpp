/*
 * Fills a combo box with colour profiles on demand and moves the choice to and from exporter data
 * by profile name. listOnce() has to run before select() can find a name, and write() copes with a
 * box that has no items yet.
 */
#include "ui/export/settings/ColorProfileChoice.h"

#include "core/Logger.h"
#include "export/formats/ExportFormatExporterData.h"
#include "platform/os/ColorProfiles.h"

#include <QComboBox>

ColorProfileChoice::ColorProfileChoice(QComboBox* box) : m_box(box) {}

void ColorProfileChoice::listOnce()
{
    if (m_listed)
        return;
    // Set before the listing, so a failed listing is not repeated at the next call.
    m_listed = true;
    m_box->addItem(QObject::tr("None"), QString());
    bool failed = false;
    for (ColorProfiles::Profile const& profile : ColorProfiles::installedProfiles(&failed))
        m_box->addItem(profile.description, profile.path);
    if (failed)
        Logger::Instance().log(Logger::LevelWarning, "Error iterating color sync profiles.");
}

void ColorProfileChoice::select(QString const& name)
{
    int const index = m_box->findText(name.isEmpty() ? QStringLiteral("None") : name, Qt::MatchExactly);
    if (index >= 0)
        m_box->setCurrentIndex(index);
}

void ColorProfileChoice::write(ExportFormatExporterData& data) const
{
    // The index is -1 while the box is empty.
    bool const chosen = m_box->currentIndex() >= 0;
    data.addProperty(QStringLiteral("ProfileName"), chosen ? m_box->currentText() : QStringLiteral("None"));
    data.addProperty(QStringLiteral("ProfilePath"), chosen ? m_box->currentData().toString() : QString());
}
