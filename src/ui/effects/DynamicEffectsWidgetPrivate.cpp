/*
 * Implements the handlers that keep one control and one effect property in step. A handler does
 * nothing useful until bindToProperty has given it a property; updateWidget then copies the
 * property into the control. User changes go back either as direct writes or as undoable commands
 * carrying the old and new value, and a command reports through onCommand, which ignores
 * properties the handler is no longer bound to. The file handler adds a background check between
 * choosing a file and storing it, and the preset handler works on the whole effect instead of one
 * property.
 */
#include "ui/effects/DynamicEffectsWidgetPrivate.h"

#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "core/PooledWork.h"
#include "ui/effects/DynamicEffectsWidget.h"
#include "ui/effects/EffectCommands.h"
#include "ui/widgets/NoMemoryNotice.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QtConcurrent/QtConcurrentRun>

#include <boost/make_shared.hpp>

#include <new>

namespace DynamicEffectsWidgetPrivate {

namespace {

// Replaces an effect's whole state, as a preset does.
class UpdateAll : public EffectCommands::UpdateEffect<QByteArray>
{
public:
    // The state is set before the signal goes out, because PresetHandler answers the signal by
    // rereading the effect's properties into the controls.
    void operator()(ZarnImageEffectPtr const& effect, QByteArray bytes) override
    {
        if (!effect)
            return;
        effect->setSessionData(bytes);
        valueChanged(effect, bytes);
    }
};

// A command outlives its maker on the undo stack: the callback goes quiet once the handler is gone.
template <typename Handler> EffectCommands::PropertyCallback commandCallback(Handler* handler)
{
    QPointer<Handler> guard(handler);
    // The property travels with the value because the handler may be bound to another effect's
    // property when the command is undone; onCommand compares the two.
    return [guard](PropertyPtr const& property, QVariant const& value) {
        if (guard)
            guard->onCommand(property, value);
    };
}

} // namespace

// Commands are made for this clip. It is found through the parent, so a handler has to be created
// with the editor as its parent; with another parent the clip is null.
boost::shared_ptr<TOVA::Clip> WidgetHandler::getActiveClip() const
{
    auto const* editor = qobject_cast<DynamicEffectsWidget const*>(parent());
    return editor ? EffectsWidget::getActiveClip(editor) : boost::shared_ptr<TOVA::Clip>();
}

PropertyHandler::PropertyHandler(int id, Callback const& refresh, QObject* parent)
    : WidgetHandler(parent), m_id(id), m_refresh(refresh)
{
}

// The callback may be empty, as it is for EditableStringHandler.
void PropertyHandler::refresh() const
{
    if (m_refresh)
        m_refresh();
}

CheckBoxHandler::CheckBoxHandler(int id, Callback const& refresh, QCheckBox* box, QObject* parent)
    : PropertyHandler(id, refresh, parent), m_box(box)
{
    // clicked comes from the user and not from setChecked, so updateWidget and onCommand can set
    // the box without starting another command.
    connect(box, &QCheckBox::clicked, this, &CheckBoxHandler::onChecked);
}

void CheckBoxHandler::bindToProperty(PropertyPtr const& property)
{
    PropertyHandler::bindToProperty(property);
    // The lambda holds its own reference to the property, and binding again replaces it.
    m_isEnabled = [property] { return property->isEnabled(); };
}

void CheckBoxHandler::updateWidget()
{
    if (m_isEnabled)
        m_box->setChecked(m_isEnabled());
}

// Does not write the enabled state itself; that is left to the command, so that the change can be
// undone.
void CheckBoxHandler::onChecked(bool checked)
{
    if (!m_property)
        return;
    EffectCommands::executeCommand(EffectCommands::makeChangePropertyEnabledCommand(
        getActiveClip(), tr("Set %1 Enabled").arg(m_property->getName()), m_property, commandCallback(this),
        checked));
}

void CheckBoxHandler::onCommand(boost::shared_ptr<ZarnEffectProperty> property, QVariant value)
{
    if (property != m_property)
        return;
    m_box->setChecked(value.toBool());
    refresh();
}

FloatSliderHandler::FloatSliderHandler(QString const& name, int id, TovaCorrectionControl* control,
                                       Callback const& live, Callback const& refresh, QObject* parent)
    : PropertyHandler(id, refresh, parent), m_name(name), m_control(control), m_live(live)
{
}

void FloatSliderHandler::updateWidget()
{
    if (m_property)
        show(m_property->getValue().toFloat());
}

void FloatSliderHandler::show(float value)
{
    m_control->setValue(value);
}

// Writes the value straight to the property, with no undo entry, so a drag does not fill the undo
// stack. The entry for the whole change is made by onWidgetDelta.
void FloatSliderHandler::onWidgetChanged(float value)
{
    if (!m_property)
        return;
    m_property->setValue(value);
    if (m_live)
        m_live();
}

void FloatSliderHandler::onWidgetDelta(double oldValue, double newValue)
{
    if (!m_property)
        return;
    // While the command is executed the control already shows the new value, so onCommand ignores
    // a callback that arrives now. Once the flag is cleared, an undo or redo gets through and
    // moves the control.
    m_inEdit = true;
    EffectCommands::executeCommand(EffectCommands::makeChangePropertyCommand(
        getActiveClip(), tr("Set %1 to %2").arg(m_name).arg(newValue, 0, 'f', textDecimals()), m_property,
        commandCallback(this), oldValue, newValue));
    m_inEdit = false;
}

void FloatSliderHandler::resetValue()
{
    if (!m_property)
        return;
    // The current value must be read before onWidgetChanged overwrites it. Resetting 0.7 to a
    // default of 0 writes 0 and then makes a command from 0.7 to 0; read later, both ends would be
    // 0 and undo would do nothing.
    float const current = m_property->getValue().toFloat();
    float const defaultValue = m_property->getDefaultValue().toFloat();
    show(defaultValue);
    onWidgetChanged(defaultValue);
    onWidgetDelta(current, defaultValue);
}

void FloatSliderHandler::onCommand(boost::shared_ptr<ZarnEffectProperty> property, QVariant value)
{
    if (m_inEdit || property != m_property)
        return;
    show(value.toFloat());
    refresh();
}

// Reuses the slider handler's logic with a spin box. The base class gets a null control, so the
// value has to be displayed by this class's show and not by the base one.
FloatHandler::FloatHandler(QString const& name, int id, TovaDoubleSpinBox* box, Callback const& live,
                           Callback const& refresh, QObject* parent)
    : FloatSliderHandler(name, id, nullptr, live, refresh, parent), m_box(box)
{
}

void FloatHandler::show(float value)
{
    // Without the blocker, loading a value would make the box signal a change as if the user had
    // typed it.
    QSignalBlocker const blocker(m_box);
    m_box->setValue(value);
}

IntSliderHandler::IntSliderHandler(QString const& name, int id, TovaIntegerCorrectionControl* control,
                                   Callback const& live, Callback const& refresh, QObject* parent)
    : PropertyHandler(id, refresh, parent), m_name(name), m_control(control), m_live(live)
{
}

// Signals are blocked so that showing a value is not taken for a user's edit. This is also why
// resetValue calls onWidgetChanged itself after show.
void IntSliderHandler::show(int value)
{
    QSignalBlocker const blocker(m_control);
    m_control->setValue(value);
}

void IntSliderHandler::updateWidget()
{
    if (m_property)
        show(m_property->getValue().toInt());
}

void IntSliderHandler::onWidgetChanged(int value)
{
    if (!m_property)
        return;
    m_property->setValue(value);
    if (m_live)
        m_live();
}

void IntSliderHandler::onWidgetDelta(int oldValue, int newValue)
{
    if (!m_property)
        return;
    // As in the float handler, keeps the command's own callback from setting the control again
    // while the command is being executed.
    m_inEdit = true;
    EffectCommands::executeCommand(EffectCommands::makeChangePropertyCommand(
        getActiveClip(), tr("Set %1 to %2").arg(m_name).arg(newValue), m_property, commandCallback(this),
        oldValue, newValue));
    m_inEdit = false;
}

void IntSliderHandler::resetValue()
{
    if (!m_property)
        return;
    // Read before the property is overwritten, so that the command keeps the value to return to.
    int const current = m_property->getValue().toInt();
    int const defaultValue = m_property->getDefaultValue().toInt();
    show(defaultValue);
    onWidgetChanged(defaultValue);
    onWidgetDelta(current, defaultValue);
}

void IntSliderHandler::onCommand(boost::shared_ptr<ZarnEffectProperty> property, QVariant value)
{
    if (m_inEdit || property != m_property)
        return;
    show(value.toInt());
    refresh();
}

EnumComboBoxHandler::EnumComboBoxHandler(int id, TovaDropDown* dropDown, Callback const& refresh,
                                         QObject* parent)
    : PropertyHandler(id, refresh, parent), m_dropDown(dropDown)
{
}

// Looks an entry up by the enum value stored with it, since setValue gets the entry's position:
// with entries for 0, 2 and 5, the value 5 selects position 2.
void EnumComboBoxHandler::select(int value)
{
    m_dropDown->setValue(m_dropDown->findData(value, Qt::UserRole));
}

void EnumComboBoxHandler::updateWidget()
{
    if (m_property)
        select(m_property->getValue().toInt());
}

// Negative numbers stand for no entry, so enum values must be 0 or more. A change from 2 to 3
// writes 3 and makes a command; from -1 to 3 it writes 3 without one, as there is no earlier
// choice to return to; a new value of -1 is ignored.
void EnumComboBoxHandler::onWidgetDelta(int oldValue, int newValue)
{
    if (newValue < 0 || !m_property)
        return;
    m_property->setValue(newValue);
    if (oldValue < 0)
        return;
    QString const entry = m_dropDown->itemText(m_dropDown->findData(newValue, Qt::UserRole));
    EffectCommands::executeCommand(EffectCommands::makeChangePropertyCommand(
        getActiveClip(), tr("Set %1 to %2").arg(m_property->getName(), entry), m_property,
        commandCallback(this), oldValue, newValue));
}

void EnumComboBoxHandler::resetValue()
{
    if (!m_property)
        return;
    int const current = m_property->getValue().toInt();
    int const defaultValue = m_property->getDefaultValue().toInt();
    select(defaultValue);
    onWidgetDelta(current, defaultValue);
}

// There is no edit flag here, so a callback during the command selects the same entry again and
// calls refresh, which onWidgetDelta does not do itself.
void EnumComboBoxHandler::onCommand(boost::shared_ptr<ZarnEffectProperty> property, QVariant value)
{
    if (property != m_property)
        return;
    select(value.toInt());
    refresh();
}

PushButtonHandler::PushButtonHandler(int id, QPushButton*, Callback const& refresh, QObject* parent)
    : PropertyHandler(id, refresh, parent)
{
}

// Writing true is what triggers the property's function. No command is made, so a press leaves no
// undo entry.
void PushButtonHandler::onClicked()
{
    if (!m_property)
        return;
    m_property->setValue(true);
    refresh();
}

BoolCheckBoxHandler::BoolCheckBoxHandler(int id, Callback const& refresh, QCheckBox* box, QObject* parent)
    : PropertyHandler(id, refresh, parent), m_box(box)
{
    connect(box, &QCheckBox::clicked, this, &BoolCheckBoxHandler::onChecked);
}

void BoolCheckBoxHandler::updateWidget()
{
    if (m_property)
        m_box->setChecked(m_property->getValue().toBool());
}

void BoolCheckBoxHandler::onChecked(bool checked)
{
    if (!m_property)
        return;
    // arg fills the lowest-numbered marker first: for a property named Glow, "%2 %1" becomes "%2
    // Glow" and then "Enable Glow".
    QString const text =
        QStringLiteral("%2 %1").arg(m_property->getName()).arg(checked ? tr("Enable") : tr("Disable"));
    // The box has two states, so the old value is simply the opposite of the new one and need not
    // be read from the property.
    EffectCommands::executeCommand(EffectCommands::makeChangePropertyCommand(
        getActiveClip(), text, m_property, commandCallback(this), !checked, checked));
}

void BoolCheckBoxHandler::onCommand(boost::shared_ptr<ZarnEffectProperty> property, QVariant value)
{
    if (property != m_property)
        return;
    m_box->setChecked(value.toBool());
    refresh();
}

EditableStringHandler::EditableStringHandler(int id, QLineEdit* edit, QObject* parent)
    : PropertyHandler(id, Callback(), parent), m_edit(edit)
{
    // textEdited is sent for typing but not for setText, so updateWidget does not write the text
    // back. Each edit goes straight to the property, with no undo entry and no refresh.
    connect(edit, &QLineEdit::textEdited, this, &EditableStringHandler::onTextChanged);
}

void EditableStringHandler::updateWidget()
{
    if (m_property)
        m_edit->setText(m_property->getValue().toString());
}

void EditableStringHandler::onTextChanged(QString const& text)
{
    if (m_property)
        m_property->setValue(text);
}

QString const FileChooserHandler::NoFileChosen = QStringLiteral("No File Chosen");

FileChooserHandler::FileChooserHandler(int id, Callback const& refresh, QPushButton* button, QLineEdit* edit,
                                       QObject* parent)
    : PropertyHandler(id, refresh, parent), chooseFile([](QWidget* window) {
          return TovaWidgetFactory::getOpenFileName(window, tr("Open LUT"), QString(), QString());
      }),
      m_button(button), m_edit(edit)
{
    connect(button, &QPushButton::clicked, this, &FileChooserHandler::onButtonClicked);
}

void FileChooserHandler::updateWidget()
{
    if (!m_property)
        return;
    showPath(m_property->getValue().toString());
}

// An empty path means the dialog was cancelled and changes nothing. Without a checker the file is
// taken at once; with one, the choice waits in m_chosen until answered gets the verdict, and the
// property keeps its old file meanwhile.
void FileChooserHandler::onButtonClicked()
{
    Logger::Instance().log(8, "Opening file chooser for effect.");
    QString const path = chooseFile(m_button->window());
    if (path.isEmpty() || !m_property)
        return;
    if (!whyUnusable) {
        showPath(path);
        m_property->setValue(path);
        refresh();
        return;
    }
    // The choice must be recorded before check is called, because check answers at once when the
    // file's verdict is already known.
    m_chosen = path;
    // Remembers the property as well as the path: the editor may be bound to another effect before
    // the check ends.
    m_chosenFor = m_property;
    check(path);
}

// Puts the path in the field and removes the marks of an earlier refusal, then has the file
// checked. The field must be filled first, since showWhy compares its text with the path the
// verdict is for.
void FileChooserHandler::showPath(QString const& path)
{
    m_edit->setText(path.isEmpty() ? tr("No File Chosen") : path);
    m_edit->setToolTip(m_edit->text());
    m_edit->setStyleSheet(QString());
    if (m_reason) {
        m_reason->clear();
        m_reason->hide();
    }
    if (path.isEmpty() || !whyUnusable)
        return;
    check(path);
}

void FileChooserHandler::check(QString const& path)
{
    // Taken before the file is read, so a file rewritten during its check no longer matches the
    // stored stamp and is checked again next time.
    CheckedFile const stamp = CheckedFile::of(path);
    if (stamp == m_checked) {
        answered(path, m_checkedWhy);
        return;
    }
    if (stamp == m_checking)
        return; // the running check answers
    // Reading a large LUT takes longer than the window may wait.
    m_checking = stamp;
    // The number tells the newest check from older ones still running. If check 1 is reading
    // a.cube when b.cube starts check 2, then check 1 finds 1 != 2 when it ends and leaves
    // m_checking and the stored verdict to check 2.
    int const check = ++m_checks;
    auto* const watcher = new QFutureWatcher<QString>(this);
    // Connected before setFuture so that a quick result is not missed. With this as the context
    // object, the lambda does not run once the handler is gone.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, stamp, check] {
        watcher->deleteLater();
        QString why;
        try {
            // Running out of memory is no verdict on the file, so it goes to noMemoryFor and is
            // not stored as a reason in m_checked.
            why = watcher->result();
        } catch (std::bad_alloc const&) {
            noMemoryFor(stamp.path, check);
            return;
        }
        if (check != m_checks) {
            // A later check overtook it; a choice still waits for this one.
            if (stamp.path == m_chosen)
                answered(stamp.path, why);
            return;
        }
        m_checking = CheckedFile();
        m_checked = stamp;
        m_checkedWhy = why;
        answered(stamp.path, m_checkedWhy);
    });
    // The job gets copies of the checker and the path and not the handler, which may be destroyed
    // while the file is still being read.
    watcher->setFuture(
        QtConcurrent::run(PooledWork::forFuture([why = whyUnusable, path] { return why(path); })));
}

void FileChooserHandler::noMemoryFor(QString const& path, int check)
{
    // Not known whether the file can be used: it is checked again when next shown or chosen, and a choice
    // waiting for it is not taken.
    if (check == m_checks)
        m_checking = CheckedFile();
    // Drops the waiting choice just when it is for this file; a choice of another file still has
    // its own check to come.
    if (path == m_chosen) {
        m_chosen.clear();
        m_chosenFor.reset();
    }
    tellNoMemory(QStringLiteral("check %1").arg(QFileInfo(path).fileName()));
}

// Takes a verdict for a file, where an empty reason means it can be used. If the file is not the
// waiting choice, the verdict is about the path already stored and merely marks the field. No
// check is made for an empty path, so an empty m_chosen matches none.
void FileChooserHandler::answered(QString const& path, QString const& why)
{
    if (path != m_chosen) {
        showWhy(path, why);
        return;
    }
    PropertyPtr const property = m_chosenFor;
    // Cleared before showPath is called below. That call can find the stored verdict and come back
    // into this method at once; with the choice cleared it ends in showWhy instead of taking the
    // same choice twice.
    m_chosen.clear();
    m_chosenFor.reset();
    if (!property)
        return;
    // The editor may show another effect by now: the choice is for the one it showed then.
    bool const shown = property == m_property;
    if (!why.isEmpty()) {
        Logger::Instance().log(4, "LUT %s not loaded: %s", path.toLocal8Bit().constData(),
                               why.toLocal8Bit().constData());
        if (shown)
            refuseChoice(path, why);
        return;
    }
    // The field is touched just when it still belongs to the property the choice was made for; the
    // property itself gets the path either way.
    if (shown)
        showPath(path);
    property->setValue(path);
    refresh();
}

// Goes back to the stored file and explains why the new one was refused. The caller has made sure
// that m_property is set and that the reason is not empty, which reading its first letter relies
// on.
void FileChooserHandler::refuseChoice(QString const& path, QString const& why)
{
    // Must come before the message is set, because showPath clears and hides the reason label.
    showPath(m_property->getValue().toString());
    if (!m_reason)
        return;
    QString sentence = why;
    sentence[0] = sentence[0].toUpper();
    m_reason->setText(tr("%1 was not loaded: %2").arg(QFileInfo(path).fileName(), why));
    m_reason->setToolTip(tr("The LUT %1 could not be read, so the effect keeps the file it had. %2")
                             .arg(QDir::toNativeSeparators(path), sentence));
    m_reason->show();
}

void FileChooserHandler::showWhy(QString const& path, QString const& why)
{
    // A late verdict for a path the field no longer shows is dropped, so one file's fault is not
    // put beside another's name.
    if (why.isEmpty() || m_edit->text() != path)
        return;
    // The reason is a clause after "Not used:"; in the tip it begins its own sentence.
    QString sentence = why;
    // With "the file does not exist." the label reads "Not used: the file does not exist." while
    // the tip ends in "The file does not exist."
    sentence[0] = sentence[0].toUpper();
    QString const text = tr("The LUT %1 could not be read, so the picture is shown without it. %2")
                             .arg(QDir::toNativeSeparators(path), sentence);
    m_edit->setToolTip(text);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { color: rgb(230, 80, 80); }"));
    if (m_reason) {
        m_reason->setText(tr("Not used: %1").arg(why));
        m_reason->setToolTip(text);
        m_reason->show();
    }
}

FileChooserHandler::CheckedFile FileChooserHandler::CheckedFile::of(QString const& path)
{
    return {path, FileStamp::of(path)};
}

bool FileChooserHandler::CheckedFile::operator==(CheckedFile const& other) const
{
    // An empty path equals nothing, not even another empty one. A default CheckedFile can
    // therefore mean that no check is running or stored without ever matching a real request.
    return !path.isEmpty() && path == other.path && stamp.sameWrite(other.stamp);
}

PresetHandler::PresetHandler(EffectGetter const& currentEffect, EffectSetter const& setManagerEffect,
                             Callback const& updateWidgets, Callback const& refresh, QObject* parent)
    : WidgetHandler(parent), m_currentEffect(currentEffect), m_setManagerEffect(setManagerEffect),
      m_updateWidgets(updateWidgets), m_refresh(refresh),
      m_connections(std::make_unique<BoostConnectionList>())
{
}

// Defined here, where BoostConnectionList is a complete type, as destroying it requires.
PresetHandler::~PresetHandler() = default;

// Hands the shown effect to the preset manager. It runs with the other handlers after each
// setEffect, so the manager moves to the new effect along with the controls.
void PresetHandler::updateWidget()
{
    m_setManagerEffect(m_currentEffect());
}

void PresetHandler::applyPreset(QString name, QByteArray data)
{
    ZarnImageEffectPtr const effect = m_currentEffect();
    if (!effect)
        return;
    // The whole state is saved before the preset is applied; the command needs it to undo the
    // change.
    QByteArray const old = effect->getSessionData();
    auto update = boost::make_shared<UpdateAll>();
    // Connected before the command is executed, so the first application is reported as well as
    // later undo and redo. The lambda holds a bare this, so the connection must not outlive the
    // handler; m_connections keeps hold of it.
    m_connections->add(update->valueChanged.connect(
        [this](ZarnImageEffectPtr const& changed, QByteArray const& bytes) { onCommand(changed, bytes); }));
    EffectCommands::executeCommand(EffectCommands::makeEffectByteArrayCommand(
        getActiveClip(), tr("Apply Preset %1").arg(name), effect, update, old, data));
}

// A preset can change many properties at once, so the whole editor is reloaded before the refresh.
// Undoing a preset on an effect that is no longer shown leaves the controls alone.
void PresetHandler::onCommand(ZarnImageEffectPtr const& effect, QByteArray const&)
{
    if (effect != m_currentEffect())
        return;
    m_updateWidgets();
    if (m_refresh)
        m_refresh();
}

} // namespace DynamicEffectsWidgetPrivate
