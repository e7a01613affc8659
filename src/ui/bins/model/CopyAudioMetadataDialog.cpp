/*
 * Shows three check boxes, ticked at first, and translates between their states and a bit mask of
 * fields. Each box is stored under its position, from which its bit is computed.
 */
#include "ui/bins/model/CopyAudioMetadataDialog.h"

#include "ui/bins/model/CopyAudioMetadata.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace {

// Positions 0, 1 and 2 give 1, 2 and 4, the values of Scene, Take and Note, so the texts in the
// constructor must keep the order of that enum.
int bitAt(int position)
{
    return 1 << position;
}

} // namespace

CopyAudioMetadataDialog::CopyAudioMetadataDialog(QWidget* parent) : TovaDialog(parent)
{
    setWindowTitle(tr("Copy Audio Metadata to Clip"));
    auto* layout = new QVBoxLayout(this);
    QString const texts[] = {tr("Scene"), tr("Take"), tr("Note")};
    for (int position = 0; position < 3; ++position) {
        auto* box = new QCheckBox(texts[position]);
        box->setChecked(true);
        m_boxes.insert(position, box);
        layout->addWidget(box);
    }
    layout->addWidget(TovaWidgetFactory::newOkCancelConnectedButtonBox(this));
    layout->addStretch();
}

int CopyAudioMetadataDialog::getSelectedFields() const
{
    int fields = 0;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        if (it.value()->isChecked())
            fields |= bitAt(it.key());
    return fields;
}

void CopyAudioMetadataDialog::setSelectedFields(int fields)
{
    // A mask of 5 ticks Scene and Note and unticks Take; higher bits have no box and are ignored.
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setChecked(fields & bitAt(it.key()));
}
