/*
 * Captures a look into a sidecar document and loads it back onto a look, leaving both the XML
 * writing and reading to the registered LookPresetSidecar. Failures are logged, and applying also
 * reports them by returning false.
 */
#include "look/ClipLookPreset.h"

#include "core/Logger.h"
#include "look/ClipLookSettings.h"
#include "look/LookPresetSidecar.h"

namespace {

int presetColorVersion(ClipLookSettings& look)
{
    return look.ColorVersion().get() == ClipLookTypes::ColorVersionQlm2 ? 3 : 2;
}

} // namespace

ClipLookPreset::ClipLookPreset(boost::shared_ptr<ClipLookSettings> const& look)
{
    // A null look leaves an empty document, which applyTo refuses.
    if (!look)
        return;
    m_name = look->Name().get();
    m_colorVersion = presetColorVersion(*look);
    // A failed save is only logged; the name and colour version are already set by then.
    boost::shared_ptr<LookPresetSidecar> const sidecar = LookPresetSidecar::registered();
    if (!sidecar || !sidecar->saveVmkLookPreset(m_xml, look))
        Logger::Instance().log(Logger::LevelWarning, "Unable to save look preset");
    // The writer's buffer grows by doubling; a preset is kept, by undo steps and memories, at its size.
    m_xml.squeeze();
}

QString ClipLookPreset::documentError(QByteArray const& xml)
{
    boost::shared_ptr<LookPresetSidecar> const sidecar = LookPresetSidecar::registered();
    // With no reader registered the result is empty, as for a whole document; applyTo still fails,
    // at its own sidecar check.
    return sidecar ? sidecar->lookPresetDocumentError(xml) : QString();
}

bool ClipLookPreset::applyTo(boost::shared_ptr<ClipLookSettings> const& look, QString const& sidecarPath)
{
    if (m_xml.isEmpty()) {
        Logger::Instance().log(Logger::LevelWarning, "Trying to apply an empty look preset");
        return false;
    }
    if (!look)
        return false;
    QString const damage = documentError();
    if (!damage.isEmpty()) {
        Logger::Instance().log(Logger::LevelWarning, "Unable to load look preset %s: %s",
                               m_name.toUtf8().constData(), damage.toUtf8().constData());
        return false;
    }
    m_colorVersion = presetColorVersion(*look);
    boost::shared_ptr<LookPresetSidecar> const sidecar = LookPresetSidecar::registered();
    if (!sidecar || !sidecar->loadVmkLookPreset(m_xml, look, sidecarPath)) {
        Logger::Instance().log(Logger::LevelWarning, "Unable to load look preset");
        return false;
    }
    // Set after the load so the preset's name has the last word; an empty one overwrites nothing.
    if (!m_name.isEmpty())
        look->Name().set(m_name);
    return true;
}
