#pragma once
// One camera parameter whose values come from a list the camera supplies: a label and a drop-down button
// whose menu offers the camera's values and writes the chosen one back.
#include "ui/tether/CameraControl.h"

#include <QFrame>

#include <boost/function.hpp>

#include <atomic>
#include <climits>
#include <mutex>
#include <string>

class CameraController;
class QAction;
class QMenu;
class QPushButton;

class ComboBoxControl : public QFrame
{
    Q_OBJECT
public:
    enum ControlType
    {
        Int = 0,
        UInt = 1,
        String = 2
    };
    // A value the camera has not reported.
    static constexpr int kNoValue = INT_MIN;

    ComboBoxControl(const std::string& commandName, const QString& label, CameraController* controller,
                    ControlType type, QWidget* parent, Qt::WindowFlags flags);
    ~ComboBoxControl() override;

    virtual void setEnabled(bool enable, bool enableOnList, bool request, const QString& naText);
    void enableWidget(bool enable);
    void clearCameraValues();
    // Safe from any thread.
    int getCurrentValue();
    int getTargetValue();
    QString getCurrentDisplayValue();
    void setSetCommandName(const std::string& name);
    void setPredicate(boost::function<QString(QString)> predicate);

    static QString defaultPredicate(QString text);

private slots:
    void onItemSelected(QAction* action);
    void onMvnListUpdated(K7QStreamValueMap values);
    void onMvnIntValueChanged(int current, int target, const QString& display);
    void onMvnUIntValueChanged(unsigned int current, unsigned int target, const QString& display);
    void onMvnStringValueChanged(const QString& display);
    void mvnValueChanged(int current, int target, const QString& display);
    void onControlEnabled(bool enable);
    void onAboutToShow();

private:
    void updateMenu();
    bool setValueFromList(int value);

    CameraController* m_controller;
    CameraControl* m_control = nullptr;
    QPushButton* m_button = nullptr;
    QMenu* m_menu = nullptr;
    std::atomic<int> currentValue{kNoValue};
    std::atomic<int> targetValue{kNoValue};
    K7QStreamValueMap values;
    std::mutex m_displayMutex;
    QString displayValue;
    ControlType m_type;
    bool enabled = false;
    bool enableOnList = false;
    boost::function<QString(QString)> predicate;
};
