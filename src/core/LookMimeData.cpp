/*
 * The empty data under kMimeType only announces the format; a drop target fetches the look through
 * getLook.
 */
#include "core/LookMimeData.h"

LookMimeData::LookMimeData()
{
    setData(QString::fromLatin1(kMimeType), QByteArray());
}

void LookMimeData::setLook(boost::shared_ptr<ClipLookPreset> look)
{
    m_look = std::move(look);
}

boost::shared_ptr<ClipLookPreset> LookMimeData::getLook() const
{
    return m_look;
}
