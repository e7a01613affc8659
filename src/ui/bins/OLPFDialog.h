#pragma once

#include <QDialog>
#include <QMap>

class QComboBox;

// Picks the target low-pass filter for clips whose filter setting is to be rewritten.
class OLPFDialog : public QDialog
{
    Q_OBJECT
public:
    OLPFDialog(QMap<int, QByteArray> const& targets, QWidget* parent = nullptr,
               Qt::WindowFlags flags = Qt::WindowFlags());
    // 0 when the list is empty.
    int getSelectedOLPF() const;

private:
    QComboBox* m_targets;
};
