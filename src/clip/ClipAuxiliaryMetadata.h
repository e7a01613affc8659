#pragma once

#include <QByteArray>
#include <QList>

// Raw auxiliary metadata blocks of a clip (stereo-rig records and the like), in the order appended.
class ClipAuxiliaryMetadata
{
public:
    QList<QByteArray> getAuxiliaryMetadata() const { return m_blocks; }
    void appendAuxiliaryMetadata(QList<QByteArray> const& blocks) { m_blocks.append(blocks); }

private:
    QList<QByteArray> m_blocks;
};
