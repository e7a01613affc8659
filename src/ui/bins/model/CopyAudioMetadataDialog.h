#pragma once

#include "ui/widgets/TovaDialog.h"

#include <QMap>

class QCheckBox;

// Chooses which of scene, take and note are copied from a clip's audio file (bits of CopyAudioMetadata::Field).
class CopyAudioMetadataDialog : public TovaDialog
{
    Q_OBJECT
public:
    explicit CopyAudioMetadataDialog(QWidget* parent = nullptr);

    int getSelectedFields() const;
    void setSelectedFields(int fields);

private:
    QMap<int, QCheckBox*> m_boxes;
};
