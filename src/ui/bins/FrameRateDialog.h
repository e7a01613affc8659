// Offers the frame rates to re-time clips with and yields the chosen one as numerator and denominator. Ctrl
// held while it opens offers every n·1000/1001 and n·1000/1000 rate up to 200 instead of the common ones.
#pragma once

#include "frames/Mode.h"
#include "ui/widgets/TovaDialog.h"

#include <QString>

class QComboBox;

class FrameRateDialog : public TovaDialog
{
    Q_OBJECT
public:
    FrameRateDialog(TOVA::framerate_t const& current, QWidget* parent = nullptr,
                    Qt::WindowFlags flags = Qt::WindowFlags());

    unsigned int numerator() const { return m_numerator; }
    unsigned int denominator() const { return m_denominator; }
    void setNumerator(unsigned int value) { m_numerator = value; }
    void setDenominator(unsigned int value) { m_denominator = value; }

    // "23.976", "29.97", "24": three decimals without trailing zeros or point.
    static QString getFrameRateString(float rate);
    static QString getFrameRateString(TOVA::framerate_t const& rate);
    static QString getFrameRateString(unsigned long numerator, unsigned long denominator);
    static float getFrameRate(unsigned long numerator, unsigned long denominator);
    static float getFrameRate(TOVA::framerate_t const& rate);
    // The text's value; the outputs get n·1000/1001 of the next whole n for a text with a point, else n·1000/1000.
    static float getFrameRate(QString const& text, unsigned long& numerator, unsigned long& denominator);

public slots:
    void onFrameRatePresetChanged(int index);
    void editFieldsEnabled(bool) {}

private:
    void loadFrameRates(bool fullList);

    unsigned int m_numerator;
    unsigned int m_denominator;
    QComboBox* m_rates;
};
