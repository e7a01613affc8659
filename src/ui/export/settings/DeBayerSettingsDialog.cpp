/*
 * Edits three debayer choices against a kept list of four values, one for each size class from 1K
 * to 4K. setPreset() fills the list and the combo boxes, accept() copies the boxes into the list,
 * and getPreset() hands the list back. Since getPreset() reads the list and not the boxes, edits
 * count only after OK.
 */
#include "ui/export/settings/DeBayerSettingsDialog.h"

#include "export/formats/ExportPreset.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

DeBayerSettingsDialog::DeBayerSettingsDialog(QWidget* parent) : TovaDialog(parent)
{
    setWindowTitle(tr("Debayer Settings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(TovaWidgetFactory::newLabel(tr("Debayer Values"), this));
    layout->addSpacing(20);
    char const* const classes[] = {"2K", "3K", "4K"};
    for (int i = 0; i < 3; ++i) {
        QComboBox* box = TovaWidgetFactory::newComboBox(this);
        struct Item
        {
            char const* text;
            int value;
        };
        for (Item const item : {Item{"1/16th", 16}, Item{"1/8th", 8}, Item{"1/4th", 4}, Item{"1/2 Good", 3},
                                Item{"1/2 Premium", 2}, Item{"Full", 1}, Item{"Nearest Fit", -2}})
            box->addItem(tr(item.text), item.value);
        // Looks the item up by its value, so "Full" stays the opening choice if the items are
        // reordered.
        box->setCurrentIndex(box->findData(1));
        m_boxes[i] = box;
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(TovaWidgetFactory::newLabel(QString::fromLatin1(classes[i]), this));
        row->addWidget(box);
        layout->addLayout(row);
    }
    layout->addWidget(TovaWidgetFactory::newOkCancelConnectedButtonBox(this, this));
    setFixedSize();
}

void DeBayerSettingsDialog::setPreset(ExportPreset const& preset)
{
    // All values are kept, the 1K one included, so that getPreset() can return it unchanged.
    m_values = QList<int>(preset.debayerSettings.begin(), preset.debayerSettings.end());
    setValues(m_values);
}

void DeBayerSettingsDialog::getPreset(ExportPreset& preset) const
{
    for (int i = 0; i < ExportPreset::ResolutionClassCount && i < m_values.size(); ++i)
        preset.debayerSettings[i] = m_values.at(i);
}

void DeBayerSettingsDialog::getValues(QList<int>& values) const
{
    // Pads with 1 ("Full") so the writes below stay in range: an empty list becomes 1 followed by
    // the three chosen values.
    while (values.size() < 4)
        values.append(1);
    for (int i = 0; i < 3; ++i)
        values[i + 1] = m_boxes[i]->currentData().toInt();
}

void DeBayerSettingsDialog::setValues(QList<int> const& values)
{
    // A short list sets only the boxes it covers; with two entries only the 2K box changes.
    for (int i = 0; i < 3 && i + 1 < values.size(); ++i) {
        int const index = m_boxes[i]->findData(values.at(i + 1));
        // A value that no item carries leaves the box as it is.
        if (index >= 0)
            m_boxes[i]->setCurrentIndex(index);
    }
}

void DeBayerSettingsDialog::accept()
{
    getValues(m_values);
    TovaDialog::accept();
}

void DeBayerSettingsDialog::reject()
{
    setValues(m_values);
    TovaDialog::reject();
}
