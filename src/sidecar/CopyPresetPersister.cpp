/*
 * Both directions are the same MediaHelpers::copyFile call with the two paths swapped, sharing
 * m_error.
 */
#include "sidecar/CopyPresetPersister.h"

#include "core/MediaHelpers.h"

bool CopyPresetPersister::saveData(QString const& dataFile)
{
    return MediaHelpers::copyFile(m_outsidePath, dataFile, m_error);
}

bool CopyPresetPersister::loadData(QString const& dataFile)
{
    return MediaHelpers::copyFile(dataFile, m_outsidePath, m_error);
}
