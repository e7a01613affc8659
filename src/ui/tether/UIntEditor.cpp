/*
 * Binds spin boxes to a camera parameter through a UIntControl, in a whole-number and a hundredths
 * form. Each constructor requests the value; the first answer fills the box and then connects the
 * user's edits, which go back through the control. Values from the camera are set with signals
 * blocked, so they do not return as edits.
 */
#include "ui/tether/UIntEditor.h"

#include "ui/tether/CameraControl.h"

UIntEditor::UIntEditor(boost::shared_ptr<K7QStreamServer::Camera> camera, const QString& commandName,
                       QWidget* parent)
    : QSpinBox(parent), m_control(new UIntControl(std::move(camera), commandName.toStdString(), this))
{
    connect(m_control, &UIntControl::valueChanged, this, &UIntEditor::onMvnValueChanged);
    m_control->requestValue();
}

UIntEditor::~UIntEditor()
{
    delete m_control;
}

// Hides QSpinBox::setValue, which is not virtual: a call through a QSpinBox pointer bypasses this
// and does emit valueChanged. The earlier blocking state is put back, so a caller that had already
// blocked signals keeps them blocked.
void UIntEditor::setValue(int value)
{
    bool const blocked = blockSignals(true);
    QSpinBox::setValue(value);
    blockSignals(blocked);
}

void UIntEditor::onMvnValueChanged(unsigned int current, unsigned int, const QString&)
{
    setValue(int(current));
    // The flag keeps later camera values from adding a second connection, which would send each
    // edit twice.
    if (!userEditsConnected) {
        connect(this, qOverload<int>(&QSpinBox::valueChanged), this, &UIntEditor::onUserChangedValue);
        userEditsConnected = true;
    }
}

void UIntEditor::onUserChangedValue(int value)
{
    m_control->setUIntValue(unsigned(value));
}

FloatDisplayUIntEditor::FloatDisplayUIntEditor(boost::shared_ptr<K7QStreamServer::Camera> camera,
                                               const QString& commandName, QWidget* parent)
    : QDoubleSpinBox(parent), m_control(new UIntControl(std::move(camera), commandName.toStdString(), this))
{
    connect(m_control, &UIntControl::valueChanged, this, &FloatDisplayUIntEditor::onMvnValueChanged);
    m_control->requestValue();
}

FloatDisplayUIntEditor::~FloatDisplayUIntEditor()
{
    delete m_control;
}

void FloatDisplayUIntEditor::setValue(double value)
{
    bool const blocked = blockSignals(true);
    QDoubleSpinBox::setValue(value);
    blockSignals(blocked);
}

void FloatDisplayUIntEditor::onMvnValueChanged(unsigned int current, unsigned int, const QString&)
{
    // A camera value of 1234 shows as 12.34.
    setValue(double(current) / 100.0);
    if (!userEditsConnected) {
        connect(this, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                &FloatDisplayUIntEditor::onUserChangedValue);
        userEditsConnected = true;
    }
}

void FloatDisplayUIntEditor::onUserChangedValue(double value)
{
    // Truncated: 0.29 is just below 29 hundredths in binary floating point and writes 28.
    m_control->setUIntValue(unsigned(value * 100.0));
}
