/*
 * Binds one editor widget to one row of the metadata model, in both directions. The model's
 * dataChanged and modelReset signals lead to updateField, which asks mayLoad, reads the cell and
 * sets the widget with its signals blocked. A user's edit goes the other way, from the widget's
 * signal through write to setData. Loads skipped while the surrounding panel is closed are made up
 * for by onShown and onCollapsed when it opens.
 */
#include "ui/browser/MetadataField.h"

#include "ui/browser/MetadataTableModel.h"
#include "ui/widgets/AccordionPanel.h"
#include "ui/widgets/StarRatingWidget.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaSpinBox.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <limits>

MetadataField::MetadataField(MetadataTableModel* model, int row, QWidget* parent)
    : QWidget(parent), m_model(model), m_row(row), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    connect(model, &QAbstractItemModel::dataChanged, this, &MetadataField::onDataChanged);
    // updateField is pure virtual here. Connecting it is fine, because the call is resolved when
    // the signal fires and so reaches the derived editor; calling it in this constructor would not
    // work.
    connect(model, &QAbstractItemModel::modelReset, this, &MetadataField::updateField);
}

void MetadataField::place(QWidget* editor)
{
    m_layout->addWidget(editor);
}

// The holder is the parent of this field's parent, so it cannot be found until the field has been
// placed in a panel and that panel in an accordion. Until then each call tries again; once it is
// found, the flag keeps the signals from being connected twice.
void MetadataField::checkParent()
{
    if (m_holderChecked)
        return;
    QWidget* const panel = parentWidget();
    auto* const holder = panel ? qobject_cast<AccordionPanel*>(panel->parentWidget()) : nullptr;
    if (!holder)
        return;
    m_holderChecked = true;
    m_holder = holder;
    connect(holder, &FoldingPanel::activeStateChanged, this, &MetadataField::onShown);
    connect(holder, &FoldingPanel::collapsed, this, &MetadataField::onCollapsed);
}

bool MetadataField::mayLoad()
{
    checkParent();
    // A field without a holder always loads. With one, the holder must be both expanded and
    // active.
    return !m_holder || (!m_holder->isCollapsed() && m_holder->isActive());
}

// The model's beginUiUpdate and endUiUpdate must stay paired around the load.
void MetadataField::refreshField()
{
    m_model->beginUiUpdate();
    updateField();
    m_model->endUiUpdate();
}

void MetadataField::onShown(bool shown)
{
    if (shown)
        refreshField();
}

void MetadataField::onCollapsed(bool collapsed)
{
    if (!collapsed)
        refreshField();
}

void MetadataField::onDataChanged(QModelIndex const& topLeft, QModelIndex const& bottomRight)
{
    if (m_holder && (m_holder->isCollapsed() || !m_holder->isActive()))
        return;
    // The changed range includes both ends: a change of rows 2 to 5 reloads the fields of rows 2,
    // 3, 4 and 5 and no others.
    if (m_row >= topLeft.row() && m_row <= bottomRight.row())
        updateField();
}

QVariant MetadataField::read(int role) const
{
    return m_model->data(m_model->index(m_row, 1), role);
}

void MetadataField::write(QVariant const& value, int role)
{
    m_model->setData(m_model->index(m_row, 1), value, role);
}

bool MetadataField::isMultiple(QVariant const& value)
{
    return value.toString() == MetadataTableModel::multipleValueString();
}

LineEditField::LineEditField(MetadataTableModel* model, int row, QWidget* parent)
    : MetadataField(model, row, parent), m_edit(new QLineEdit(this))
{
    place(m_edit);
    connect(m_edit, &QLineEdit::textChanged, this, [this](QString const& text) {
        // Its own write must not reload the field and move the cursor.
        QSignalBlocker const quiet(getModel());
        write(text, Qt::EditRole);
    });
}

// setText would emit textChanged and so write the loaded text back to the model; the blocker stops
// that.
void LineEditField::setValue(QString const& text)
{
    QSignalBlocker const quiet(m_edit);
    m_edit->setText(text);
    m_edit->setToolTip(text);
}

void LineEditField::updateField()
{
    if (mayLoad())
        setValue(read(Qt::DisplayRole).toString());
}

SpinBoxEditField::SpinBoxEditField(MetadataTableModel* model, int row, QWidget* parent)
    : MetadataField(model, row, parent), m_spin(TovaWidgetFactory::newSpinBox(this))
{
    m_spin->setRange(0, std::numeric_limits<int>::max());
    place(m_spin);
    // Writes when editing ends, not at each keystroke. The enabled check keeps the 0 that stands
    // for differing values from being written to the clips.
    connect(m_spin, &QSpinBox::editingFinished, this, [this] {
        if (m_spin->isEnabled())
            write(m_spin->value(), Qt::EditRole);
    });
}

void SpinBoxEditField::setValue(int value)
{
    QSignalBlocker const quiet(m_spin);
    m_spin->setValue(value);
}

// The placeholder for differing values is not a number, so toInt() gives 0. Negative values also
// show as 0, the lower end of the range.
void SpinBoxEditField::updateField()
{
    if (!mayLoad())
        return;
    QVariant const value = read(Qt::DisplayRole);
    m_spin->setEnabled(!isMultiple(value));
    setValue(value.toInt());
}

DoubleSpinBoxEditField::DoubleSpinBoxEditField(MetadataTableModel* model, int row, QWidget* parent)
    : MetadataField(model, row, parent), m_spin(new TovaDoubleSpinBox(this, true, true))
{
    m_spin->setRange(0, double(std::numeric_limits<float>::max()));
    place(m_spin);
    // Unlike the integer field, this writes at each value change. If the model answers with
    // dataChanged, the reload sets the value with signals blocked, so the exchange ends there.
    connect(m_spin, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double value) {
        if (m_spin->isEnabled())
            write(value, Qt::EditRole);
    });
}

void DoubleSpinBoxEditField::setValue(double value)
{
    QSignalBlocker const quiet(m_spin);
    m_spin->setValue(value);
}

void DoubleSpinBoxEditField::updateField()
{
    if (!mayLoad())
        return;
    QVariant const value = read(Qt::DisplayRole);
    m_spin->setEnabled(!isMultiple(value));
    // Read as a float, in line with the upper limit of the range, so digits beyond float precision
    // are lost on display.
    setValue(double(value.toFloat()));
}

CheckBoxEditField::CheckBoxEditField(MetadataTableModel* model, int row, QWidget* parent)
    : MetadataField(model, row, parent), m_check(new QCheckBox(this))
{
    place(m_check);
    // The state is written as Qt's check state number: 0 for unchecked, 2 for checked.
    connect(m_check, &QCheckBox::stateChanged, this, [this](int state) { write(state, Qt::CheckStateRole); });
}

void CheckBoxEditField::setValue(bool checked)
{
    QSignalBlocker const quiet(m_check);
    m_check->setChecked(checked);
    m_check->setToolTip(checked ? tr("Yes") : tr("No"));
}

void CheckBoxEditField::updateField()
{
    // The box is ticked only for the exact text "Yes"; any other text, an empty one included,
    // clears it.
    if (mayLoad())
        setValue(read(Qt::DisplayRole).toString() == QLatin1String("Yes"));
}

ComboBoxEditField::ComboBoxEditField(MetadataTableModel* model, int row, QStringList const& names,
                                     QList<QVariant> const& values, QWidget* parent)
    : MetadataField(model, row, parent), m_combo(TovaWidgetFactory::newComboBox(this))
{
    // Names and values are paired up to the shorter list: three names with two values give two
    // items.
    int const count = std::min(names.size(), values.size());
    for (int i = 0; i < count; ++i)
        m_combo->addItem(names[i], values[i]);
    place(m_combo);
    // activated fires only on a user's choice, not when setValue changes the index.
    connect(m_combo, qOverload<int>(&QComboBox::activated), this, [this](int item) {
        if (m_combo->isEnabled())
            write(m_combo->itemData(item), Qt::EditRole);
    });
}

// An invalid value selects the first item. Others are compared as text, so a number 2 matches an
// item holding "2"; the first match wins, and without one the index -1 leaves nothing selected.
void ComboBoxEditField::setValue(QVariant const& value)
{
    QSignalBlocker const quiet(m_combo);
    if (!value.isValid()) {
        m_combo->setCurrentIndex(0);
        return;
    }
    int found = -1;
    for (int i = 0; i < m_combo->count() && found < 0; ++i)
        if (m_combo->itemData(i).toString() == value.toString())
            found = i;
    m_combo->setCurrentIndex(found);
}

void ComboBoxEditField::updateField()
{
    if (!mayLoad())
        return;
    // Reads the edit role, because the items are matched by their stored values and not by the
    // names shown.
    QVariant const value = read(Qt::EditRole);
    bool const multiple = isMultiple(value);
    m_combo->setEnabled(!multiple);
    setValue(value);
}

StarRatingEditField::StarRatingEditField(MetadataTableModel* model, int row, QWidget* parent)
    : MetadataField(model, row, parent), m_stars(new StarRatingWidget(this))
{
    place(m_stars);
    connect(m_stars, &StarRatingWidget::starCountChangedByUser, this, [this](int stars) {
        if (m_stars->isEnabled())
            write(stars, Qt::EditRole);
    });
}

void StarRatingEditField::setValue(int stars)
{
    QSignalBlocker const quiet(m_stars);
    m_stars->setStarCount(stars);
}

// Differing values disable the stars and show none, since the placeholder converts to 0.
void StarRatingEditField::updateField()
{
    if (!mayLoad())
        return;
    QVariant const value = read(Qt::DisplayRole);
    m_stars->setEnabled(!isMultiple(value));
    setValue(value.toInt());
}

// Read-only: no signal of the label is connected to write.
LabelField::LabelField(MetadataTableModel* model, int row, QWidget* parent)
    : MetadataField(model, row, parent), m_label(new TovaElidedLabel(QString(), this))
{
    place(m_label);
}

void LabelField::setValue(QString const& text)
{
    // A long value (a path, an id) is cut with an ellipsis in a narrow panel; the tip shows it whole.
    m_label->setFullText(text);
    m_label->setToolTip(text);
}

void LabelField::updateField()
{
    if (mayLoad())
        setValue(read(Qt::DisplayRole).toString());
}
