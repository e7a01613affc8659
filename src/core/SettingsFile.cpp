/*
 * Runs the refusal check once and passes its answer to the private constructor, since the
 * QSettings base needs its path before m_refusal exists.
 */
#include "core/SettingsFile.h"

#include "core/RegularFile.h"

SettingsFile::SettingsFile(QString const& path, QObject* parent)
    : SettingsFile(path, RegularFile::refusal(path), parent)
{
}

SettingsFile::SettingsFile(QString const& path, QString const& refusal, QObject* parent)
    : QSettings(refusal.isEmpty() ? path : RegularFile::standInPath(path), QSettings::IniFormat, parent),
      m_path(path), m_refusal(refusal)
{
}

SettingsFile::~SettingsFile() = default;
