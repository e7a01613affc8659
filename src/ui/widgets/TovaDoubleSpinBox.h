#pragma once

#include "ui/widgets/TovaSpinBox.h"

#include <QDoubleSpinBox>
#include <QList>

#include <boost/function.hpp>

class QTimer;

// Mapping functions between a slider's integer position and a spin box value; the first argument is
// bound when the mapper is installed.
namespace DoubleSpinBox {
namespace Linear {
// scale × value rounded to the nearest integer (a typed value then keeps its slider position); clamped to
// the int range, NaN gives 0.
int toInt(double scale, double value);
double toDouble(double scale, int position);
} // namespace Linear
namespace Discrete {
// The index of the first element exactly equal to the value, or -1.
int toInt(QList<double> const& values, double value);
// The element at the index, or 0.0 outside the list.
double toDouble(QList<double> const& values, int index);
} // namespace Discrete
namespace Exponential {
double Exp(double x);
double Log(double x);
} // namespace Exponential
} // namespace DoubleSpinBox

// The numeric field of the grading and effect controls. Reports every change, and each finished change
// as an old/new delta 500 ms after the last change when it is at least one step. Values set from code
// (setValue) report no delta.
class TovaDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    using ToInt = boost::function<int(double)>;
    using ToDouble = boost::function<double(int)>;
    using Curve = boost::function<double(double)>;
    using Predicate = boost::function<bool(double)>;
    using Converter = boost::function<QString(double)>;

    explicit TovaDoubleSpinBox(QWidget* parent = nullptr, bool ignoreUnfocusedWheel = false,
                               bool keyFilter = false);

    void setIntegerMapper(ToInt const& toInt, ToDouble const& toDouble);
    void setExpMapper(Curve const& forward, Curve const& inverse);
    void setConverter(Predicate const& predicate, Converter const& converter);
    int getIntegerValue() const;
    // Both bounds pass through the forward exponential function when one is installed.
    void setRange(double minimum, double maximum);
    void forceTimeout();
    // Reports a change whose report is still to come now, as leaving the field does.
    void endPendingDelta();
    void setIgnoreUnfocusedWheel(bool ignore);
    bool shouldIgnoreUnfocusedWheel() const { return m_ignoreUnfocusedWheel; }
    void setDeltaTracking(bool enabled) { m_deltaTracking = enabled; }
    QString textFromValue(double value) const override;
    // A number past the range is typed whole and, committed, held at the range's end: never cut to another
    // number by a refused keystroke.
    QValidator::State validate(QString& text, int& position) const override;
    void fixup(QString& text) const override;
    // Whether the text was edited since code set it, the user committed it or the field was entered; the
    // text it holds now counts as committed.
    bool takeTextEdit() { return m_settled.takeEdit(*this); }
    // The text it holds now counts as committed: the value it shows is the one the model holds.
    void settleText() { m_settled.settle(*this); }

signals:
    void valueChanged(float value);
    void valueDelta();
    void valueDelta(double oldValue, double newValue);
    void wheelMoved(int value);

public slots:
    void setValue(float value);
    void setIntegerValue(int position);
    void setBlockUpdate(bool ignore) { m_blockUpdate = ignore; }

protected:
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private slots:
    void onValueChange(double value);
    void onChangeTimeout();

private:
    double m_oldValue = 0;
    double m_newValue = 0;
    bool m_blockUpdate = false;
    bool m_deltaTracking = true;
    QTimer* m_deltaTimer;
    bool m_ignoreUnfocusedWheel;
    SettledText m_settled;
    ToInt m_toInt;
    ToDouble m_toDouble;
    Curve m_forward;
    Curve m_inverse;
    Predicate m_predicate;
    Converter m_converter;
};
