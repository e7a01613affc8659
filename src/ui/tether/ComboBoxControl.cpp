#include "ui/tether/ComboBoxControl.h"

#include "ui/tether/CameraController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QWidgetAction>

#include <memory>

ComboBoxControl::ComboBoxControl(const std::string& commandName, const QString& label,
                                 CameraController* controller, ControlType type, QWidget* parent,
                                 Qt::WindowFlags flags)
    : QFrame(parent, flags), m_controller(controller), m_type(type),
      predicate(&ComboBoxControl::defaultPredicate)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(label));
    m_button = new QPushButton;
    layout->addWidget(m_button);
    setLayout(layout);

    if (type == Int) {
        IntControl* control = m_controller->newIntControl(commandName, this);
        connect(control, &IntControl::valueChanged, this, &ComboBoxControl::onMvnIntValueChanged,
                Qt::QueuedConnection);
        m_control = control;
    } else if (type == UInt) {
        UIntControl* control = m_controller->newUIntControl(commandName, this);
        connect(control, &UIntControl::valueChanged, this, &ComboBoxControl::onMvnUIntValueChanged,
                Qt::QueuedConnection);
        m_control = control;
    } else {
        StringControl* control = m_controller->newStringControl(commandName, this);
        connect(control, &StringControl::valueChanged, this, &ComboBoxControl::onMvnStringValueChanged,
                Qt::QueuedConnection);
        m_control = control;
    }
    connect(m_control, &CameraControl::listChanged, this, &ComboBoxControl::onMvnListUpdated,
            Qt::QueuedConnection);
    connect(m_control, &CameraControl::controlEnabled, this, &ComboBoxControl::onControlEnabled,
            Qt::QueuedConnection);

    m_button->setMinimumWidth(140);
    m_button->setMinimumHeight(18);
    m_button->setEnabled(false);
    // A short window squeezes the column of controls down to that height: the value's line gets the face's
    // whole height, so no vertical padding cuts it.
    m_button->setStyleSheet(
        "QPushButton { color: rgba(234, 168, 49, 175); padding-top: 0px; padding-bottom: 0px; } "
        "QPushButton:disabled { color: rgba(234, 168, 49, 77); }");
    // No parent: the button does not own its menu, the control does.
    m_menu = new QMenu;
    m_menu->setStyleSheet("QMenu::item { color: rgba(234, 168, 49, 175); spacing: 2px; font-size: 12px; }");
    m_button->setMenu(m_menu);
    connect(m_menu, &QMenu::triggered, this, &ComboBoxControl::onItemSelected);
    connect(m_menu, &QMenu::aboutToShow, this, &ComboBoxControl::onAboutToShow);
}

ComboBoxControl::~ComboBoxControl()
{
    delete m_menu;
}

QString ComboBoxControl::defaultPredicate(QString text)
{
    static const std::pair<const char*, const char*> tokens[] = {{"f/zarniso;", "ISO "},
                                                                 {"f/zarnformatk;", "K"},
                                                                 {"f/zarnkelvin;", "k"},
                                                                 {"f/zarn1over;", "1/"},
                                                                 {"f/zarnfps;", "fps"}};
    for (const auto& [token, replacement] : tokens)
        if (text.contains(token))
            return text.replace(token, replacement);
    return text;
}

void ComboBoxControl::setEnabled(bool enable, bool onList, bool request, const QString& naText)
{
    enableOnList = onList;
    enabled = enable;
    QFrame::setEnabled(enable);
    m_button->setEnabled(enable);
    if (onList && !enable)
        m_button->setText(naText);
    if (enable || onList || request) {
        m_control->requestValue();
        m_control->requestList();
    }
}

void ComboBoxControl::enableWidget(bool enable)
{
    enabled = enable;
    QFrame::setEnabled(enable);
    m_button->setEnabled(enable);
}

void ComboBoxControl::clearCameraValues()
{
    values.clear();
    {
        std::lock_guard<std::mutex> guard(m_displayMutex);
        displayValue.clear();
    }
    currentValue = kNoValue;
    targetValue = kNoValue;
    m_menu->clear();
    m_button->setText(QString());
}

int ComboBoxControl::getCurrentValue()
{
    return currentValue;
}

int ComboBoxControl::getTargetValue()
{
    return targetValue;
}

QString ComboBoxControl::getCurrentDisplayValue()
{
    std::lock_guard<std::mutex> guard(m_displayMutex);
    return displayValue;
}

void ComboBoxControl::setSetCommandName(const std::string& name)
{
    m_control->setSetCommandName(name);
}

void ComboBoxControl::setPredicate(boost::function<QString(QString)> p)
{
    predicate = std::move(p);
}

void ComboBoxControl::onControlEnabled(bool enable)
{
    setEnabled(enable, false, false, "N/A");
}

void ComboBoxControl::onAboutToShow()
{
    m_control->requestList();
}

void ComboBoxControl::onMvnListUpdated(K7QStreamValueMap list)
{
    values = list;
    updateMenu();
    mvnValueChanged(currentValue, targetValue, getCurrentDisplayValue());
}

void ComboBoxControl::onMvnIntValueChanged(int current, int target, const QString& display)
{
    mvnValueChanged(current, target, display);
    updateMenu();
}

void ComboBoxControl::onMvnUIntValueChanged(unsigned int current, unsigned int target, const QString& display)
{
    mvnValueChanged(int(current), int(target), display);
    updateMenu();
}

void ComboBoxControl::onMvnStringValueChanged(const QString& display)
{
    mvnValueChanged(kNoValue, kNoValue, display);
    updateMenu();
}

void ComboBoxControl::mvnValueChanged(int current, int target, const QString& display)
{
    {
        std::lock_guard<std::mutex> guard(m_displayMutex);
        displayValue = display;
    }
    if (target != kNoValue)
        targetValue = target;
    currentValue = current;
    if (!display.isEmpty())
        m_button->setText(display);
    else if (!setValueFromList(current))
        m_button->setText("Error!");
}

bool ComboBoxControl::setValueFromList(int value)
{
    for (QAction* action : m_menu->actions()) {
        if (action->data().toInt() == value) {
            m_button->setText(action->text());
            return true;
        }
    }
    return false;
}

void ComboBoxControl::updateMenu()
{
    for (QAction* action : m_menu->actions())
        action->deleteLater();
    m_menu->clear();
    if (!enabled && enableOnList && !values.isEmpty())
        enableWidget(true);
    int const current = currentValue;
    int const target = targetValue;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        QString const shown = predicate(QString::fromUtf8(it.value().text.c_str()));
        auto* action = new QWidgetAction(this);
        auto* text = new QLabel(shown);
        bool const marked = it.key() == current || (target != kNoValue && it.key() == target);
        text->setObjectName(marked             ? "MVNMenuLabelTarget"
                            : it.value().valid ? "MVNMenuLabel"
                                               : "MVNMenuLabelDisabled");
        action->setDefaultWidget(text);
        action->setData(it.key());
        action->setText(shown);
        if (m_type != String) {
            m_menu->addAction(action);
            continue;
        }
        QAction* before = nullptr;
        for (QAction* existing : m_menu->actions()) {
            if (QString::compare(existing->text(), shown, Qt::CaseInsensitive) >= 0) {
                before = existing;
                break;
            }
        }
        m_menu->insertAction(before, action);
    }
}

void ComboBoxControl::onItemSelected(QAction* action)
{
    if (m_type == String)
        m_control->setStringValue(action->text().toUtf8().toStdString());
    else if (m_type == UInt)
        m_control->setUIntValue(action->data().toUInt());
    else
        m_control->setIntValue(action->data().toInt());
}
