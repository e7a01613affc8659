#pragma once
// The settings of the time-lapse record mode: frames per step and the interval between steps.
#include <QDialog>

class CameraController;
class FloatDisplayUIntEditor;
class UIntEditor;

class ConfigPageTimeLapse : public QDialog
{
    Q_OBJECT
public:
    ConfigPageTimeLapse(CameraController* controller, QWidget* parent, Qt::WindowFlags flags);

private:
    UIntEditor* m_frames;
    FloatDisplayUIntEditor* m_interval;
};
