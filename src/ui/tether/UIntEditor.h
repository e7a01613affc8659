#pragma once
// Spin boxes bound to one unsigned camera parameter: they show the camera's value and send the user's
// edits, but only once the camera's first value has arrived.
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <boost/shared_ptr.hpp>

namespace K7QStreamServer {
class Camera;
}
class UIntControl;

class UIntEditor : public QSpinBox
{
    Q_OBJECT
public:
    UIntEditor(boost::shared_ptr<K7QStreamServer::Camera> camera, const QString& commandName,
               QWidget* parent);
    ~UIntEditor() override;

    virtual void setValue(int value);

public slots:
    void onMvnValueChanged(unsigned int current, unsigned int target, const QString& display);
    void onUserChangedValue(int value);

private:
    UIntControl* m_control;
    bool userEditsConnected = false;
};

// Shows a value the camera keeps in hundredths.
class FloatDisplayUIntEditor : public QDoubleSpinBox
{
    Q_OBJECT
public:
    FloatDisplayUIntEditor(boost::shared_ptr<K7QStreamServer::Camera> camera, const QString& commandName,
                           QWidget* parent);
    ~FloatDisplayUIntEditor() override;

    virtual void setValue(double value);

public slots:
    void onMvnValueChanged(unsigned int current, unsigned int target, const QString& display);
    void onUserChangedValue(double value);

private:
    UIntControl* m_control;
    bool userEditsConnected = false;
};
