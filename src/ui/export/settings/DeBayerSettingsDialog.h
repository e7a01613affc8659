#pragma once

#include "ui/widgets/TovaDialog.h"

#include <QList>

#include <array>

class ExportPreset;
class QComboBox;

// The export preset's debayer quality per size class. The 1K value passes through untouched; Cancel puts
// the choices back to the kept values.
class DeBayerSettingsDialog : public TovaDialog
{
    Q_OBJECT
public:
    explicit DeBayerSettingsDialog(QWidget* parent = nullptr);

    void setPreset(ExportPreset const& preset);
    void getPreset(ExportPreset& preset) const;
    // Positions 1 to 3 (2K, 3K, 4K); position 0 is not touched.
    void getValues(QList<int>& values) const;
    void setValues(QList<int> const& values);

    QComboBox* classBox(int index) const { return m_boxes.at(index); }

public slots:
    void accept() override;
    void reject() override;

private:
    QList<int> m_values{1, 1, 1, 1};
    std::array<QComboBox*, 3> m_boxes{};
};
