#pragma once

#include "ui/widgets/TovaElidedLabel.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class AccordionPanel;
class MetadataTableModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QSpinBox;
class QVBoxLayout;
class StarRatingWidget;
class TovaDoubleSpinBox;

// The editor of one metadata row: it reads and writes its value only through the model's cell (row, 1).
// Loading sets the widget with its signals blocked, so a load never writes back; an editor whose holder
// (the accordion panel around the metadata panel) is collapsed or inactive is not loaded.
class MetadataField : public QWidget
{
    Q_OBJECT
public:
    MetadataField(MetadataTableModel* model, int row, QWidget* parent = nullptr);

    void refreshField();
    void checkParent();
    MetadataTableModel* getModel() const { return m_model; }
    int getRow() const { return m_row; }

public slots:
    virtual void updateField() = 0;
    void onDataChanged(QModelIndex const& topLeft, QModelIndex const& bottomRight);
    void onShown(bool shown);
    void onCollapsed(bool collapsed);

protected:
    // Checks the holder; false when the editor must not be loaded now.
    bool mayLoad();
    QVariant read(int role) const;
    void write(QVariant const& value, int role);
    // The widget, in the layout.
    void place(QWidget* editor);
    // True for the placeholder of differing values: the editor is disabled and shows 0.
    static bool isMultiple(QVariant const& value);

private:
    MetadataTableModel* m_model;
    int m_row;
    QPointer<AccordionPanel> m_holder;
    bool m_holderChecked = false;
    QVBoxLayout* m_layout;
};

class LineEditField : public MetadataField
{
    Q_OBJECT
public:
    LineEditField(MetadataTableModel* model, int row, QWidget* parent = nullptr);
    void setValue(QString const& text);
    QLineEdit* editor() const { return m_edit; }
    void updateField() override;

private:
    QLineEdit* m_edit;
};

class SpinBoxEditField : public MetadataField
{
    Q_OBJECT
public:
    SpinBoxEditField(MetadataTableModel* model, int row, QWidget* parent = nullptr);
    void setValue(int value);
    QSpinBox* editor() const { return m_spin; }
    void updateField() override;

private:
    QSpinBox* m_spin;
};

class DoubleSpinBoxEditField : public MetadataField
{
    Q_OBJECT
public:
    DoubleSpinBoxEditField(MetadataTableModel* model, int row, QWidget* parent = nullptr);
    void setValue(double value);
    TovaDoubleSpinBox* editor() const { return m_spin; }
    void updateField() override;

private:
    TovaDoubleSpinBox* m_spin;
};

class CheckBoxEditField : public MetadataField
{
    Q_OBJECT
public:
    CheckBoxEditField(MetadataTableModel* model, int row, QWidget* parent = nullptr);
    void setValue(bool checked);
    QCheckBox* editor() const { return m_check; }
    void updateField() override;

private:
    QCheckBox* m_check;
};

class ComboBoxEditField : public MetadataField
{
    Q_OBJECT
public:
    ComboBoxEditField(MetadataTableModel* model, int row, QStringList const& names,
                      QList<QVariant> const& values, QWidget* parent = nullptr);
    void setValue(QVariant const& value);
    QComboBox* editor() const { return m_combo; }
    void updateField() override;

private:
    QComboBox* m_combo;
};

class StarRatingEditField : public MetadataField
{
    Q_OBJECT
public:
    StarRatingEditField(MetadataTableModel* model, int row, QWidget* parent = nullptr);
    void setValue(int stars);
    StarRatingWidget* editor() const { return m_stars; }
    void updateField() override;

private:
    StarRatingWidget* m_stars;
};

class LabelField : public MetadataField
{
    Q_OBJECT
public:
    LabelField(MetadataTableModel* model, int row, QWidget* parent = nullptr);
    void setValue(QString const& text);
    QLabel* editor() const { return m_label; }
    void updateField() override;

private:
    TovaElidedLabel* m_label;
};
