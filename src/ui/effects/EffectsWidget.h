#pragma once

#include "effects/ZarnImageEffect.h"

#include <QWidget>

#include <boost/shared_ptr.hpp>

namespace TOVA {
class Clip;
} // namespace TOVA

// The base of every effect editor: the effect it shows, how the hosting panel presents it, and the
// signals by which it reports edits and asks for pictures.
class EffectsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit EffectsWidget(QWidget* parent = nullptr);

    virtual bool isResizable() const { return false; }
    // A null effect is stored and leaves object name and window title as they were.
    virtual void setEffect(boost::shared_ptr<ZarnImageEffect> const& effect);
    virtual boost::shared_ptr<ZarnImageEffect> getEffect() const { return m_effect; }
    // 0 means no limit.
    virtual int maxCountAtOnce() const { return 0; }
    // Owned by the caller.
    virtual QWidget* getTitleBarWidget() { return nullptr; }
    virtual bool shouldBeCollapsedByDefault() const;

    // The clip the viewer shows, found from the widget's parent upwards; null outside a main window.
    static boost::shared_ptr<TOVA::Clip> getActiveClip(QWidget const* widget);

public slots:
    virtual void onDecodeModeChanged(int mode);

signals:
    void effectChanged();
    void editingStarted();
    void editingFinished();
    void scheduleDecodeRequested();
    void batchUpdateRequested();

private:
    boost::shared_ptr<ZarnImageEffect> m_effect;
};
