#pragma once

#include "core/FileStamp.h"
#include "effects/ZarnEffectProperty.h"
#include "effects/ZarnImageEffect.h"

#include <QByteArray>
#include <QObject>
#include <QVariant>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <memory>

class BoostConnectionList;
class EffectPresetManager;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TovaCorrectionControl;
class TovaDoubleSpinBox;
class TovaDropDown;
class TovaIntegerCorrectionControl;
namespace TOVA {
class Clip;
} // namespace TOVA

// The handlers that tie one effect property to its control: they show the value, turn edits into live
// changes and undoable commands, and show what undo and redo do.
namespace DynamicEffectsWidgetPrivate {

using PropertyPtr = boost::shared_ptr<ZarnEffectProperty>;
using Callback = boost::function<void()>;

class WidgetHandler : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void updateWidget() = 0;
    virtual void bindToProperty(PropertyPtr const& property) = 0;
    virtual int getPropertyId() const = 0;
    // The editor's active clip when the parent is an editor; else null.
    boost::shared_ptr<TOVA::Clip> getActiveClip() const;
};

// What most handlers share: the property id and the bound property.
class PropertyHandler : public WidgetHandler
{
    Q_OBJECT
public:
    PropertyHandler(int id, Callback const& refresh, QObject* parent);
    void bindToProperty(PropertyPtr const& property) override { m_property = property; }
    int getPropertyId() const override { return m_id; }
    PropertyPtr property() const { return m_property; }

protected:
    void refresh() const;

    int m_id;
    Callback m_refresh;
    PropertyPtr m_property;
};

class CheckBoxHandler : public PropertyHandler
{
    Q_OBJECT
public:
    CheckBoxHandler(int id, Callback const& refresh, QCheckBox* box, QObject* parent);
    void updateWidget() override;
    void bindToProperty(PropertyPtr const& property) override;

public slots:
    void onChecked(bool checked);
    void onCommand(boost::shared_ptr<ZarnEffectProperty> property, QVariant value);

private:
    QCheckBox* m_box;
    boost::function<bool()> m_isEnabled;
};

// A float property on a slider with a spin box, or on a bare spin box (2 decimals in the undo text).

class FloatSliderHandler : public PropertyHandler
{
    Q_OBJECT
public:
    FloatSliderHandler(QString const& name, int id, TovaCorrectionControl* control, Callback const& live,
                       Callback const& refresh, QObject* parent);
    void updateWidget() override;

public slots:
    void onWidgetChanged(float value);
    void onWidgetDelta(double oldValue, double newValue);
    void resetValue();
    void onCommand(boost::shared_ptr<ZarnEffectProperty> property, QVariant value);

protected:
    virtual void show(float value);
    virtual int textDecimals() const { return 3; }

private:
    QString m_name;
    TovaCorrectionControl* m_control;
    Callback m_live;
    bool m_inEdit = false;
};

class FloatHandler : public FloatSliderHandler
{
    Q_OBJECT
public:
    FloatHandler(QString const& name, int id, TovaDoubleSpinBox* box, Callback const& live,
                 Callback const& refresh, QObject* parent);

protected:
    void show(float value) override;
    int textDecimals() const override { return 2; }

private:
    TovaDoubleSpinBox* m_box;
};

class IntSliderHandler : public PropertyHandler
{
    Q_OBJECT
public:
    IntSliderHandler(QString const& name, int id, TovaIntegerCorrectionControl* control, Callback const& live,
                     Callback const& refresh, QObject* parent);
    void updateWidget() override;

public slots:
    void onWidgetChanged(int value);
    void onWidgetDelta(int oldValue, int newValue);
    void resetValue();
    void onCommand(boost::shared_ptr<ZarnEffectProperty> property, QVariant value);

private:
    void show(int value);

    QString m_name;
    TovaIntegerCorrectionControl* m_control;
    Callback m_live;
    bool m_inEdit = false;
};

class EnumComboBoxHandler : public PropertyHandler
{
    Q_OBJECT
public:
    EnumComboBoxHandler(int id, TovaDropDown* dropDown, Callback const& refresh, QObject* parent);
    void updateWidget() override;

public slots:
    void onWidgetDelta(int oldValue, int newValue);
    void resetValue();
    void onCommand(boost::shared_ptr<ZarnEffectProperty> property, QVariant value);

private:
    void select(int value);

    TovaDropDown* m_dropDown;
};

class PushButtonHandler : public PropertyHandler
{
    Q_OBJECT
public:
    PushButtonHandler(int id, QPushButton* button, Callback const& refresh, QObject* parent);
    void updateWidget() override {}

public slots:
    void onClicked();
};

class BoolCheckBoxHandler : public PropertyHandler
{
    Q_OBJECT
public:
    BoolCheckBoxHandler(int id, Callback const& refresh, QCheckBox* box, QObject* parent);
    void updateWidget() override;

public slots:
    void onChecked(bool checked);
    void onCommand(boost::shared_ptr<ZarnEffectProperty> property, QVariant value);

private:
    QCheckBox* m_box;
};

class EditableStringHandler : public PropertyHandler
{
    Q_OBJECT
public:
    EditableStringHandler(int id, QLineEdit* edit, QObject* parent);
    void updateWidget() override;

public slots:
    void onTextChanged(QString const& text);

private:
    QLineEdit* m_edit;
};

class FileChooserHandler : public PropertyHandler
{
    Q_OBJECT
public:
    static QString const NoFileChosen;

    FileChooserHandler(int id, Callback const& refresh, QPushButton* button, QLineEdit* edit,
                       QObject* parent);
    void updateWidget() override;
    // The path the user chose, or empty when cancelled; a dialog unless replaced.
    boost::function<QString(QWidget*)> chooseFile;
    // Why the file cannot be used, empty when it can; run off the window's thread, so it must not touch
    // the handler. Unset: files are not checked, and a chosen one is taken at once.
    boost::function<QString(QString const&)> whyUnusable;
    // A label in the panel that says why the file is not used; hidden while it is.
    void setReasonLabel(QLabel* reason) { m_reason = reason; }

public slots:
    void onButtonClicked();

private:
    // Shows the path, then names it in red, with why in its tip, once a check finds it cannot be used.
    void showPath(QString const& path);
    void showWhy(QString const& path, QString const& why);
    // Checks the file, or answers from the last check while it is unchanged.
    void check(QString const& path);
    void answered(QString const& path, QString const& why);
    // The check of the file found no memory and was ended.
    void noMemoryFor(QString const& path, int check);
    // A chosen file that cannot be used is not written into the effect: it keeps the file it had.
    void refuseChoice(QString const& path, QString const& why);

    // A file as last seen: a check is made again only when it was written since.
    struct CheckedFile
    {
        QString path;
        FileStamp stamp;
        static CheckedFile of(QString const& path);
        bool operator==(CheckedFile const& other) const;
    };

    QPushButton* m_button;
    QLineEdit* m_edit;
    QLabel* m_reason = nullptr;
    CheckedFile m_checked;
    QString m_checkedWhy;
    CheckedFile m_checking; // empty path: no check running
    int m_checks = 0;
    // The file chosen whose check is awaited, and the property it is for.
    QString m_chosen;
    PropertyPtr m_chosenFor;
};

class PresetHandler : public WidgetHandler
{
    Q_OBJECT
public:
    using EffectGetter = boost::function<ZarnImageEffectPtr()>;
    using EffectSetter = boost::function<void(ZarnImageEffectPtr const&)>;

    PresetHandler(EffectGetter const& currentEffect, EffectSetter const& setManagerEffect,
                  Callback const& updateWidgets, Callback const& refresh, QObject* parent);
    ~PresetHandler() override;
    void updateWidget() override;
    void bindToProperty(PropertyPtr const&) override {}
    // No property has id 0.
    int getPropertyId() const override { return 0; }

public slots:
    void applyPreset(QString name, QByteArray data);

private:
    void onCommand(ZarnImageEffectPtr const& effect, QByteArray const& bytes);

    EffectGetter m_currentEffect;
    EffectSetter m_setManagerEffect;
    Callback m_updateWidgets;
    Callback m_refresh;
    std::unique_ptr<BoostConnectionList> m_connections;
};

} // namespace DynamicEffectsWidgetPrivate
