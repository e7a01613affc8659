#pragma once

#include "ui/widgets/TovaDialog.h"

#include <QLineEdit>

#include <boost/shared_ptr.hpp>

class QLabel;

// Asks the user for one value: a number, a text or an item of a list.
class TovaInputDialog : public TovaDialog
{
    Q_OBJECT
public:
    // A fixed underlying type: a mode outside the three is valid and makes an empty dialog.
    enum InputMode : int
    {
        DoubleInput = 0,
        TextInput = 1,
        ItemInput = 2,
    };

    // Holds the input widget of one mode.
    class InputState
    {
    public:
        virtual ~InputState() = default;
        virtual QWidget* getWidget() = 0;
    };
    class DoubleInputState;
    class TextInputState;
    class ItemInputState;

    TovaInputDialog(InputMode mode, QWidget* parent = nullptr, QString const& title = QString());
    ~TovaInputDialog() override;

    InputMode inputMode() const { return m_mode; }
    void setTitle(QString const& title);
    void setLabel(QString const& text);

    void setDoubleDecimals(int decimals);
    void setDoubleMinimum(double minimum);
    void setDoubleMaximum(double maximum);
    void setDoubleRange(double minimum, double maximum);
    void setDoubleValue(double value);

    void setTextEchoMode(QLineEdit::EchoMode mode);
    void setTextValue(QString const& text);
    void setTextSelected();

    void setComboBoxItems(QStringList const& items);
    void setComboBoxItem(int index);

    double doubleValue() const;
    QString textValue() const;
    int itemValue() const;

    // Each runs a modal dialog and returns the value it holds when closed; ok tells whether it was accepted.
    static double getDouble(QWidget* parent, QString const& title, QString const& label, double value,
                            double minimum, double maximum, int decimals, bool* ok = nullptr);
    static QString getText(QWidget* parent, QString const& title, QString const& label,
                           QLineEdit::EchoMode mode, QString const& text, bool* ok = nullptr);
    // The index of the chosen item (-1 for an empty list); the list is never editable.
    static int getItem(QWidget* parent, QString const& title, QString const& label, QStringList const& items,
                       int current, bool editable, bool* ok = nullptr);

private:
    class TovaDoubleSpinBox* doubleBox() const;
    QLineEdit* lineEdit() const;
    class QComboBox* comboBox() const;

    InputMode m_mode;
    QLabel* m_label;
    boost::shared_ptr<InputState> m_state;
};
