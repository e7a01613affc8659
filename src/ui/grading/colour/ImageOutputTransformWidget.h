#pragma once

#include <QWidget>

class OutputTransformSettings;
class QGridLayout;
class QLabel;
class TovaDropDown;

// The output transform panel: the look's output tone map and highlight roll-off, sent as deltas only.
class ImageOutputTransformWidget : public QWidget
{
    Q_OBJECT
public:
    ImageOutputTransformWidget(OutputTransformSettings* monitorTransformSettings, QWidget* parent = nullptr);

    void connectTo(QObject* colourModel);
    // The settings handed over at construction; this widget never reads or writes them.
    OutputTransformSettings* getMonitorTransformSettings() const { return m_monitorTransformSettings; }

    TovaDropDown* toneMapBox() const { return m_toneMapBox; }
    TovaDropDown* rollOffBox() const { return m_rollOffBox; }

signals:
    void resetToMeta();
    void resetToDefault();

public slots:
    void setHighlightRollOff(int value);
    void setToneMap(int value);
    void showAdvancedControls(bool flag);

private:
    static void selectValue(TovaDropDown* box, int value);
    void fillRollOffs();

    QGridLayout* m_grid;
    OutputTransformSettings* m_monitorTransformSettings;
    TovaDropDown* m_toneMapBox;
    QLabel* m_toneMapLabel;
    TovaDropDown* m_rollOffBox;
    QLabel* m_rollOffLabel;
    bool m_showAdvanced = false;
};
