#pragma once

#include "ui/tools/framing/FramingTypes.h"

#include <QList>
#include <QObject>
#include <QString>

#include <boost/weak_ptr.hpp>

// Keeps the framing of the clip in the viewer, the framing tool, the presets panel, the stereo tool and the
// viewer's overlay in step; every edit of the viewer clip's framing becomes one undo entry.
class FramingSynchronizer : public QObject
{
    Q_OBJECT
public:
    explicit FramingSynchronizer(QObject* parent = nullptr);
    ~FramingSynchronizer() override;

    // The first object is not used; imageTesting may be null.
    void connectTo(QObject* unused, QObject* viewer, QObject* tool, QObject* presets, QObject* stereo,
                   QObject* grading, QObject* imageTesting);

    Clipptr_t getCurrentClip() const { return m_viewerClip; }
    // True when the crop, moved by the eyes' convergence, stays inside the active eye's picture.
    bool validate3dClipFraming(Clipptr_t clip, ClipFramingSettingsPtr framing) const;

signals:
    void updateToolActions(bool userAction, bool userTitle, bool frameGuide);
    void updateTool(ClipFramingSettingsPtr settings, bool notifyObservers);
    void updateToolCrop(ClipFramingSettingsPtr settings);
    void framingChanged(const ClipFramingSettingsPtr& settings);
    void framingChanged();
    // The tools can edit only while the viewer shows a clip.
    void updateToolEnabled(bool enabled);

public slots:
    void updateCurrentClipFraming(ClipFramingSettingsPtr settings);
    void onFramingChanged(ClipFramingSettingsPtr settings);
    void updateTool(ClipFramingSettingsPtr settings);
    void onConvergenceChanged();
    void onDisplayChanged(const Clipptr_t& clip);
    void onUpdateFromVideoWindow(int x, int y, int width, int height, bool moved);
    void updateFraming(const Clipptr_t& clip);
    void loadFraming(const ClipFramingSettingsPtr& preset);
    void previewFraming(const ClipFramingSettingsPtr& preset);
    void pushFraming();
    void popFraming();
    void resetFramingToMeta();
    void resetFramingToDefault();
    void setFramingToUserAction();
    void setFramingToUserTitle();
    void setFramingToFrameGuide();
    void onFramingDelta(const QString& name, ClipFramingSettingsPtr oldSettings,
                        ClipFramingSettingsPtr newSettings, bool notify, bool undoredo);

private:
    // A saved framing and the framing object it was taken from, so that it only ever goes back there.
    struct StackEntry
    {
        ClipFramingSettingsPtr copy;
        boost::weak_ptr<ClipFramingSettings> origin;
    };

    void setFramingSettings(const ClipFramingSettingsPtr& settings);
    void connectFramingSlot(QObject* receiver, char const* name);
    void execute(QString const& text, ClipFramingSettingsPtr const& oldSettings,
                 ClipFramingSettingsPtr const& newSettings);
    using GuideTest = bool (TOVA::Clip::*)() const;
    using GuideGetter = ClipFramingSettingsPtr (TOVA::Clip::*)() const;
    void setFramingToGuide(GuideTest available, GuideGetter guide, QString const& text);

    Clipptr_t m_viewerClip;
    ClipFramingSettingsPtr m_currentFraming;
    ClipFramingSettingsPtr m_defaultFraming;
    QList<StackEntry> m_framingStack;
};
