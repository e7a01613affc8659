#pragma once

#include "effects/ShortString.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <boost/shared_ptr.hpp>

class AccordionPanel;
class ClipLookSettings;
class EffectsWidget;
class ZarnImageEffect;

// One folding panel per effect kind, each holding that kind's editor, bound to the effects of the current
// look. Effects a look of colour version 3 cannot use are disabled and their panels marked unavailable.
class EffectsPanelManager : public QObject
{
    Q_OBJECT
public:
    EffectsPanelManager(AccordionPanel* accordion, QObject* parent);

    // The standard kinds, in their fixed order.
    void createEffectWidgets();
    EffectsWidget* createEffectWidget(boost::shared_ptr<ZarnImageEffect> const& effect);
    void addEffect(EffectsWidget* editor);
    // allowAll lets every effect through whatever the colour version.
    void bindEffectWidgets(boost::shared_ptr<ClipLookSettings> const& look, bool allowAll);
    EffectsWidget* getEffect(ShortString const& classId) const;
    AccordionPanel* panelOf(QString const& classId) const { return m_panels.value(classId); }
    int decodeMode() const { return m_decodeMode; }

public slots:
    void onDecodeModeChanged(int mode) { m_decodeMode = mode; }

signals:
    void effectsChanged();
    void editingStarted();
    void editingFinished();
    void scheduleDecodeRequested();
    void batchUpdateRequested();
    void decodeModeChanged(int mode);
    void updateLevels(bool still, boost::shared_ptr<void> histogram);

private:
    AccordionPanel* m_accordion;
    QMap<QString, EffectsWidget*> m_editors;
    QMap<QString, AccordionPanel*> m_panels;
    int m_decodeMode = 0;
};
