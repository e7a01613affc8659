/*
 * Builds a dialog around one input widget, picked by the mode at construction, and reads the value
 * back from that widget. The three private accessors return the widget only in its own mode and
 * null otherwise; the setters and value getters go through them, so a call meant for another mode
 * changes nothing and reads a default. The static functions create the dialog on the stack, fill
 * it, run it and return its value.
 */
#include "ui/widgets/TovaInputDialog.h"

#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

// Holds a plain pointer to a widget created without a parent. The layout in the dialog's
// constructor makes the dialog its parent, and the dialog deletes it; the state object must not.
class TovaInputDialog::DoubleInputState : public InputState
{
public:
    QWidget* getWidget() override { return box; }
    TovaDoubleSpinBox* box = new TovaDoubleSpinBox(nullptr, true, false);
};

class TovaInputDialog::TextInputState : public InputState
{
public:
    QWidget* getWidget() override { return edit; }
    QLineEdit* edit = new QLineEdit;
};

class TovaInputDialog::ItemInputState : public InputState
{
public:
    QWidget* getWidget() override { return combo; }
    QComboBox* combo = new QComboBox;
};

// Sets up the state for the mode first, because the layout at the end needs its widget. The label
// also starts without a parent and gets one from that layout.
TovaInputDialog::TovaInputDialog(InputMode mode, QWidget* parent, QString const& title)
    : TovaDialog(parent), m_mode(mode), m_label(new QLabel)
{
    switch (mode) {
    case DoubleInput:
        m_state.reset(new DoubleInputState);
        break;
    case TextInput:
        m_state.reset(new TextInputState);
        break;
    case ItemInput:
        m_state.reset(new ItemInputState);
        break;
    default:
        // Nothing to ask: the label has no place in a layout, so the dialog owns it directly.
        m_label->setParent(this);
        m_label->hide();
        // m_state stays null here, so the accessors return null and the values read as 0.0, an
        // empty text and 0.
        return;
    }
    setWindowTitle(title);
    setEnabled(true);
    setAutoFillBackground(false);

    auto* ok = new TovaPushButton(QStringLiteral("OK"));
    TovaWidgetFactory::setFixedSizeFittingText(ok, QSize(90, 28));
    ok->setDefault(true);
    auto* cancel = new TovaPushButton(QStringLiteral("Cancel"));
    TovaWidgetFactory::setFixedSizeFittingText(cancel, QSize(90, 28));
    auto* buttons = new QDialogButtonBox;
    // The roles decide which signal a click makes the button box emit: accepted for OK, rejected
    // for Cancel.
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QDialog::reject);
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(enter, &QShortcut::activated, this, [this] {
        // The shortcut comes before the box sees the key: take the typed number before accepting.
        if (TovaDoubleSpinBox* box = doubleBox()) {
            // Reads the text being edited into the box's value; otherwise doubleValue() could
            // return the number from before the typing.
            box->interpretText();
        }
        accept();
    });

    auto* row = new QHBoxLayout;
    row->addWidget(m_label);
    // Adding the widget to a layout that ends up in the dialog is what hands over its ownership.
    row->addWidget(m_state->getWidget());
    auto* column = new QVBoxLayout;
    column->addLayout(row);
    column->addSpacing(5);
    column->addWidget(buttons);
    column->addSpacing(10);
    // Constructed with the dialog, this layout is installed on it, and the widgets of the nested
    // layouts become the dialog's children.
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->addLayout(column);
}

TovaInputDialog::~TovaInputDialog() = default;

TovaDoubleSpinBox* TovaInputDialog::doubleBox() const
{
    // The cast needs no run-time check: the constructor picks the state class by the same mode,
    // and m_mode isn't changed afterwards. The other two accessors rely on this as well.
    return m_mode == DoubleInput && m_state ? static_cast<DoubleInputState*>(m_state.get())->box : nullptr;
}

QLineEdit* TovaInputDialog::lineEdit() const
{
    return m_mode == TextInput && m_state ? static_cast<TextInputState*>(m_state.get())->edit : nullptr;
}

QComboBox* TovaInputDialog::comboBox() const
{
    return m_mode == ItemInput && m_state ? static_cast<ItemInputState*>(m_state.get())->combo : nullptr;
}

void TovaInputDialog::setTitle(QString const& title)
{
    setWindowTitle(title);
}

void TovaInputDialog::setLabel(QString const& text)
{
    m_label->setText(text);
}

void TovaInputDialog::setDoubleDecimals(int decimals)
{
    if (auto* box = doubleBox()) {
        box->setDecimals(decimals);
    }
}

void TovaInputDialog::setDoubleMinimum(double minimum)
{
    if (auto* box = doubleBox()) {
        box->setMinimum(minimum);
    }
}

void TovaInputDialog::setDoubleMaximum(double maximum)
{
    if (auto* box = doubleBox()) {
        box->setMaximum(maximum);
    }
}

void TovaInputDialog::setDoubleRange(double minimum, double maximum)
{
    if (auto* box = doubleBox()) {
        box->setRange(minimum, maximum);
    }
}

void TovaInputDialog::setDoubleValue(double value)
{
    if (auto* box = doubleBox()) {
        box->setValue(static_cast<float>(value));
    }
}

void TovaInputDialog::setTextEchoMode(QLineEdit::EchoMode mode)
{
    if (auto* edit = lineEdit()) {
        edit->setEchoMode(mode);
    }
}

void TovaInputDialog::setTextValue(QString const& text)
{
    if (auto* edit = lineEdit()) {
        edit->setText(text);
    }
}

void TovaInputDialog::setTextSelected()
{
    if (auto* edit = lineEdit()) {
        edit->selectAll();
    }
}

void TovaInputDialog::setComboBoxItems(QStringList const& items)
{
    if (auto* combo = comboBox()) {
        // The old items go first, so a second call replaces the list and doesn't add to it.
        combo->clear();
        combo->insertItems(0, items);
    }
}

void TovaInputDialog::setComboBoxItem(int index)
{
    if (auto* combo = comboBox()) {
        combo->setCurrentIndex(index);
    }
}

double TovaInputDialog::doubleValue() const
{
    auto* box = doubleBox();
    return box ? box->value() : 0.0;
}

QString TovaInputDialog::textValue() const
{
    auto* edit = lineEdit();
    return edit ? edit->text() : QString();
}

int TovaInputDialog::itemValue() const
{
    auto* combo = comboBox();
    // In item mode an empty list gives -1, while a dialog in another mode gives 0.
    return combo ? combo->currentIndex() : 0;
}

namespace {

// Callers that don't care how the dialog closed pass null. Rejecting the dialog in any way, by
// Cancel or Escape, gives false.
void report(bool* ok, int result)
{
    if (ok) {
        *ok = result == QDialog::Accepted;
    }
}

} // namespace

double TovaInputDialog::getDouble(QWidget* parent, QString const& title, QString const& label, double value,
                                  double minimum, double maximum, int decimals, bool* ok)
{
    TovaInputDialog dialog(DoubleInput, parent, title);
    dialog.setLabel(label);
    // Range and decimals go in before the value, so that they are already in force when it is set.
    dialog.setDoubleRange(minimum, maximum);
    dialog.setDoubleDecimals(decimals);
    dialog.setDoubleValue(value);
    report(ok, dialog.exec());
    // Read whether or not the dialog was accepted: after Cancel this is still what the box holds,
    // not the value passed in, so a caller must look at ok to tell the two apart.
    return dialog.doubleValue();
}

QString TovaInputDialog::getText(QWidget* parent, QString const& title, QString const& label,
                                 QLineEdit::EchoMode mode, QString const& text, bool* ok)
{
    TovaInputDialog dialog(TextInput, parent, title);
    dialog.setLabel(label);
    dialog.setTextEchoMode(mode);
    dialog.setTextValue(text);
    // Selecting comes after setting the text, since setText() clears a selection. The first key
    // typed then replaces the suggested text.
    dialog.setTextSelected();
    report(ok, dialog.exec());
    return dialog.textValue();
}

// The unnamed flag is ignored: the combo box is left as created, so the user can only pick from
// the list.
int TovaInputDialog::getItem(QWidget* parent, QString const& title, QString const& label,
                             QStringList const& items, int current, bool, bool* ok)
{
    TovaInputDialog dialog(ItemInput, parent, title);
    dialog.setLabel(label);
    dialog.setComboBoxItems(items);
    // The index is set after the items because it refers to them; filling the list would otherwise
    // discard the choice.
    dialog.setComboBoxItem(current);
    report(ok, dialog.exec());
    return dialog.itemValue();
}
