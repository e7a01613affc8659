#pragma once

#include <QWidget>

class QLineEdit;
class TovaCheckBox;

// The clip's creative 3D LUT: its name and the box that switches it on.
class CreativeLutWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CreativeLutWidget(QWidget* parent = nullptr);

    void connectTo(QObject* colourModel);
    QLineEdit* nameEdit() const { return m_name; }
    TovaCheckBox* enableBox() const { return m_enable; }

signals:
    void creativeLutEnabled(bool enabled);
    void creativeLutSet();

public slots:
    void setCreativeLut(QString const& path);
    // Names, in red, the LUT the clip is shown without because its file could not be read.
    void showUnreadableLut(QString const& path);
    void setEnableCreativeLut(bool enabled);

private:
    QLineEdit* m_name;
    TovaCheckBox* m_enable;
};
