#pragma once

#include "imaging/core/CDLColorCorrection.h"

#include <QVector>
#include <QWidget>

class ClipLookSettings;

#include <map>
#include <string>

class CdlSliders;
class LookSettingsSource;
class QCheckBox;
class QComboBox;

// The grading panel's row for CDL files: the corrections of the last loaded .cdl or .ccc file, of which
// the chosen one is applied to the current look, and the switch of the clip's CDL. The box names a
// correction only while the shown look holds it.
class CdlFileWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CdlFileWidget(QWidget* parent = nullptr);
    CdlFileWidget(bool enabled, QWidget* parent = nullptr);

    void connectTo(QObject* model, CdlSliders* sliders, QObject* wheels);
    void loadCdlFile(QString const& path);
    void reset();
    void setCdlEnabled(bool enabled);
    bool getCdlEnabled() const;
    QComboBox* idBox() const { return m_ids; }
    QCheckBox* enableBox() const { return m_enable; }

signals:
    void cdlChanged(QVector<float>& power, QVector<float>& offset, QVector<float>& slope, float saturation);
    void cdlEnabledChanged(bool enabled);

public slots:
    void onResetCDL();
    void onLoadClicked();
    void onCCIDComboChanged(int index);
    void onCdlEnabledStateChanged(bool checked);
    void onCdlEnabledChanged(bool enabled);

private slots:
    void followShownCdl();

private:
    void build();
    // Whether the look holds the correction, each value as the look can hold it.
    static bool holds(ClipLookSettings& look, ZarnImageProcessing::CDLColorCorrection const& correction);

    LookSettingsSource* m_source = nullptr;
    QComboBox* m_ids;
    QCheckBox* m_enable = nullptr;
    bool m_live;
    bool m_enabled;
    std::map<std::string, ZarnImageProcessing::CDLColorCorrection> m_corrections;
};
