/*
 * Keeps the viewer, the framing tool, the presets and the grading in step with the framing of the
 * clip in the viewer. m_viewerClip is that clip and m_currentFraming the settings object obtained
 * from it, which most edits change in place through setFrom. Live edits and previews stop there
 * and send signals. Edits meant for the undo history also go through execute, whose command comes
 * back into updateCurrentClipFraming while the clip is still shown. connectTo must run first,
 * since everything arrives and leaves by signals.
 */
#include "ui/tools/framing/FramingSynchronizer.h"

#include "clip/Clip.h"
#include "clip/kinds/Clip3d.h"
#include "core/Application.h"
#include "decode/ClipFramingSettings.h"
#include "ui/tools/framing/FramingSettingsCommand.h"

#include <QMetaMethod>
#include <QSize>

#include <boost/make_shared.hpp>

namespace {

constexpr int Clip3dType = 3;

// A null clip counts as not 3D, so callers need no test of their own.
bool is3d(Clipptr_t const& clip)
{
    return clip && clip->getClipType() == Clip3dType;
}

} // namespace

FramingSynchronizer::FramingSynchronizer(QObject* parent) : QObject(parent)
{
    FramingTypes::registerMetaTypes();
}

FramingSynchronizer::~FramingSynchronizer() = default;

void FramingSynchronizer::connectTo(QObject*, QObject* viewer, QObject* tool, QObject* presets, QObject* stereo,
                                    QObject* grading, QObject* imageTesting)
{
    connect(viewer, SIGNAL(sigDisplayChangedFramingTool(const Clipptr_t&)), this,
            SLOT(onDisplayChanged(const Clipptr_t&)));
    connect(this, SIGNAL(updateToolActions(bool, bool, bool)), tool, SLOT(updateActions(bool, bool, bool)));
    connect(this, SIGNAL(updateTool(ClipFramingSettingsPtr, bool)), tool,
            SLOT(update(ClipFramingSettingsPtr, bool)));
    connect(this, SIGNAL(updateToolCrop(ClipFramingSettingsPtr)), tool, SLOT(updateCrop(ClipFramingSettingsPtr)));
    connect(tool,
            SIGNAL(framingDelta(const QString&, ClipFramingSettingsPtr, ClipFramingSettingsPtr, bool, bool)),
            this,
            SLOT(onFramingDelta(const QString&, ClipFramingSettingsPtr, ClipFramingSettingsPtr, bool, bool)));
    connect(tool, SIGNAL(setFramingToUserAction()), this, SLOT(setFramingToUserAction()));
    connect(tool, SIGNAL(setFramingToUserTitle()), this, SLOT(setFramingToUserTitle()));
    connect(tool, SIGNAL(setFramingToFrameGuide()), this, SLOT(setFramingToFrameGuide()));
    connect(this, SIGNAL(updateToolEnabled(bool)), tool, SLOT(setEnabled(bool)));
    connect(presets, SIGNAL(applyToViewerRequested(const ClipFramingSettingsPtr&)), this,
            SLOT(loadFraming(const ClipFramingSettingsPtr&)));
    connect(presets, SIGNAL(previewFramingInViewer(const ClipFramingSettingsPtr&)), this,
            SLOT(previewFraming(const ClipFramingSettingsPtr&)));
    connect(presets, SIGNAL(requestPushFraming()), this, SLOT(pushFraming()));
    connect(presets, SIGNAL(requestPopFraming()), this, SLOT(popFraming()));
    // The image testing object is optional. When present it is wired like the tool: it sends
    // framing deltas and receives the same updates.
    if (imageTesting) {
        connect(imageTesting,
                SIGNAL(framingDelta(const QString&, ClipFramingSettingsPtr, ClipFramingSettingsPtr, bool, bool)),
                this,
                SLOT(onFramingDelta(const QString&, ClipFramingSettingsPtr, ClipFramingSettingsPtr, bool, bool)));
        connect(this, SIGNAL(updateToolActions(bool, bool, bool)), imageTesting,
                SLOT(updateActions(bool, bool, bool)));
        connect(this, SIGNAL(updateTool(ClipFramingSettingsPtr, bool)), imageTesting,
                SLOT(update(ClipFramingSettingsPtr, bool)));
        connect(this, SIGNAL(updateToolCrop(ClipFramingSettingsPtr)), imageTesting,
                SLOT(updateCrop(ClipFramingSettingsPtr)));
        connect(imageTesting, SIGNAL(applyToViewerRequested(const ClipFramingSettingsPtr&)), this,
                SLOT(loadFraming(const ClipFramingSettingsPtr&)));
        // Spelt as the viewer spells its frame type: a connection by name compares the text.
        connect(viewer, SIGNAL(stillImageTesting(bool, bool, int, TOVA::FrameList, QSize)), imageTesting,
                SLOT(setStillImageTesting(bool, bool, int, TOVA::FrameList, QSize)));
    }
    // The viewer's slot is looked up at run time because its parameter type may be spelt in either
    // of two ways.
    connectFramingSlot(viewer, "onFramingChanged");
    connect(viewer, SIGNAL(framingChanged(int, int, int, int, bool)), this,
            SLOT(onUpdateFromVideoWindow(int, int, int, int, bool)));
    connect(stereo, SIGNAL(convergenceChanged()), this, SLOT(onConvergenceChanged()));
    connect(this, SIGNAL(framingChanged()), grading, SLOT(performBatchUpdate()));
    // Sent after the connections so that the tool receives it; with no clip shown yet the tool
    // starts disabled.
    emit updateToolEnabled(bool(m_viewerClip));
}

void FramingSynchronizer::connectFramingSlot(QObject* receiver, char const* name)
{
    // Connections by name compare the spelling of the pointer's type; the viewer spells it out in full. The
    // receiver's own spelling is used for the call.
    QMetaObject const* meta = receiver ? receiver->metaObject() : nullptr;
    // Methods of a derived class have higher indexes than inherited ones, so counting down finds
    // the most derived match first. A null receiver starts at -1 and falls through to the warning.
    for (int i = meta ? meta->methodCount() - 1 : -1; i >= 0; --i) {
        QMetaMethod const method = meta->method(i);
        if (method.name() != name || method.parameterCount() != 1)
            continue;
        QByteArray const type = method.parameterTypes().value(0);
        if (type != "ClipFramingSettingsPtr" && type != "boost::shared_ptr<ClipFramingSettings>")
            continue;
        // The receiver is the context object, so Qt drops the connection when it is destroyed and
        // the captured pointer is not used after that.
        connect(this, QOverload<const ClipFramingSettingsPtr&>::of(&FramingSynchronizer::framingChanged), receiver,
                [receiver, method, type](const ClipFramingSettingsPtr& settings) {
                    // The argument is the address of a reference valid only during this call,
                    // hence the direct call rather than a queued one.
                    method.invoke(receiver, Qt::DirectConnection, QGenericArgument(type.constData(), &settings));
                });
        return;
    }
    qWarning("FramingSynchronizer: %s has no framing slot %s", meta ? meta->className() : "null", name);
}

// Ties the edit to the clip now in the viewer, so undo still reaches that clip after another one
// is shown. Without an Application the command is discarded and does not run.
void FramingSynchronizer::execute(QString const& text, ClipFramingSettingsPtr const& oldSettings,
                                  ClipFramingSettingsPtr const& newSettings)
{
    QUndoCommand* command =
        UndoCommand::makeFramingSettingsCommand(text, m_viewerClip, this, oldSettings, newSettings);
    if (Application* app = Application::get())
        app->executeCommand(command);
    else
        delete command;
}

void FramingSynchronizer::onDisplayChanged(const Clipptr_t& clip)
{
    if (!clip) {
        m_viewerClip.reset();
        emit framingChanged(ClipFramingSettingsPtr());
        emit updateToolEnabled(false);
        return;
    }
    // Compares the settings objects, not their values: the same clip with a replaced settings
    // object still goes on and refreshes the tools.
    if (clip == m_viewerClip && clip->getFramingSettings() == m_currentFraming)
        return;
    // Must be set before the next call, which reads the clip's guide flags and gives up when there
    // is no viewer clip.
    m_viewerClip = clip;
    setFramingSettings(clip->getFramingSettings());
    emit updateToolEnabled(true);
}

void FramingSynchronizer::setFramingSettings(const ClipFramingSettingsPtr& settings)
{
    if (!settings || !m_viewerClip) {
        emit framingChanged(ClipFramingSettingsPtr());
        return;
    }
    emit updateToolActions(m_viewerClip->getMetaUserActionFramingSettingsEnabled(),
                           m_viewerClip->getMetaUserTitleFramingSettingsEnabled(),
                           m_viewerClip->getMetaFrameGuideFramingSettingsEnabled());
    emit updateTool(settings, false);
    emit framingChanged(settings);
    // From here on this is the very object the caller passed, for a shown clip the one its
    // getFramingSettings() returned. Every later setFrom on it therefore edits that object without
    // replacing it.
    m_currentFraming = settings;
}

void FramingSynchronizer::updateFraming(const Clipptr_t& clip)
{
    if (!clip)
        return;
    // A 3D clip passes even when it is not the viewer clip; any other clip clears the framing held
    // by the listeners.
    if (clip == m_viewerClip || is3d(clip))
        setFramingSettings(clip->getFramingSettings());
    else
        emit framingChanged(ClipFramingSettingsPtr());
}

// Takes an edit from the tool, from image testing or from loadFraming. With undoredo false the
// edit is only shown; with true it also becomes an undo entry. oldSettings has to be a snapshot,
// because the current framing is overwritten before the command is made.
void FramingSynchronizer::onFramingDelta(const QString& name, ClipFramingSettingsPtr oldSettings,
                                         ClipFramingSettingsPtr newSettings, bool, bool undoredo)
{
    // Without a clip in the viewer the current framing belongs to the clip shown last: leave it alone.
    if (!m_viewerClip || !newSettings)
        return;
    if (newSettings->getUseClipSourceSize()) {
        QSize const size = m_viewerClip->source_size();
        newSettings->setCropSourceWidth(size.width());
        newSettings->setCropSourceHeight(size.height());
    }
    // A crop that would leave the active eye's picture is refused before anything is stored, and
    // the tool is set back to the old values.
    if (is3d(m_viewerClip) && !validate3dClipFraming(m_viewerClip, newSettings)) {
        emit updateTool(oldSettings, false);
        return;
    }
    if (!m_currentFraming)
        return;
    // For an undoable edit the command's redo writes the same values once more, which changes
    // nothing further but sends the full set of signals.
    m_currentFraming->setFrom(newSettings);
    if (!undoredo) {
        emit framingChanged(m_currentFraming);
        return;
    }
    execute(name, oldSettings, newSettings);
}

// Entry point for undo and redo on the shown clip. Writing into the existing object rather than
// replacing it keeps pushed stack entries and the comparison in onDisplayChanged valid.
void FramingSynchronizer::updateCurrentClipFraming(ClipFramingSettingsPtr settings)
{
    if (!m_currentFraming || !settings)
        return;
    m_currentFraming->setFrom(settings);
    // The signal without an argument is the one grading listens to. Live edits send only the other
    // form, so dragging does not start its batch update.
    emit framingChanged();
    emit framingChanged(m_currentFraming);
    emit updateTool(m_currentFraming, false);
}

// Tells whether the crop, moved by the convergence of the active eye, still lies inside that eye's
// source. Take a 1920 wide source, a centred crop 1900 wide, a horizontal convergence of 10 and
// the left eye active: x = -10 + 10 = 0, which fits. A crop 1920 wide gives x = -10 and is
// refused. A clip that is not a Clip3d, or has no active eye, fails as well.
bool FramingSynchronizer::validate3dClipFraming(Clipptr_t clip, ClipFramingSettingsPtr framing) const
{
    auto const stereo = boost::dynamic_pointer_cast<TOVA::Clip3d>(clip);
    if (!stereo || !framing)
        return false;
    Clipptr_t const eye = stereo->getActiveClip();
    if (!eye)
        return false;
    QSize const size = eye->source_size();
    int const sw = size.width(), sh = size.height();
    int const cw = framing->getCropWidth(), ch = framing->getCropHeight();
    // The same convergence moves the left eye one way and the right eye the other.
    int const sign = stereo->isLeftActive() ? -1 : 1;
    int const dx = sign * stereo->getHorizontalConvergence();
    int const dy = sign * stereo->getVerticalConvergence();
    int x = 0, y = 0;
    switch (framing->getCropSetting()) {
    case ClipFramingSettings::CenterCrop:
        x = dx + (sw - cw) / 2;
        y = dy + (sh - ch) / 2;
        break;
    // Left and right crops sit at the top of the picture, so only the convergence moves them
    // vertically.
    case ClipFramingSettings::RightCrop:
        x = dx + sw - cw;
        y = dy;
        break;
    case ClipFramingSettings::LeftCrop:
        x = dx;
        y = dy;
        break;
    default:
        x = framing->getCropOriginX() + dx;
        y = framing->getCropOriginY() + dy;
        break;
    }
    // Touching the edge is allowed: x = 20 with a width of 1900 ends exactly at 1920.
    return x >= 0 && x + cw <= sw && y >= 0 && y + ch <= sh;
}

void FramingSynchronizer::onConvergenceChanged()
{
    if (!m_currentFraming)
        return;
    // A centred crop becomes a custom one at the place it already had, so its position is now held
    // by explicit origins. A 1600 wide crop in a 1920 wide source gets origin (1920 - 1600) / 2 =
    // 160.
    if (m_currentFraming->getCropSetting() == ClipFramingSettings::CenterCrop) {
        m_currentFraming->setCropSetting(ClipFramingSettings::CustomCrop);
        m_currentFraming->setCropOriginX(
            (m_currentFraming->getCropSourceWidth() - m_currentFraming->getCropWidth()) / 2);
        m_currentFraming->setCropOriginY(
            (m_currentFraming->getCropSourceHeight() - m_currentFraming->getCropHeight()) / 2);
        emit updateTool(m_currentFraming, false);
    }
    // Sent for every crop setting, since the convergence has changed even where the framing has
    // not.
    emit framingChanged(m_currentFraming);
}

// Takes over the rectangle drawn in the viewer. Only the tool's crop is updated: framingChanged is
// not sent back to the viewer the values came from, and no undo entry is made.
void FramingSynchronizer::onUpdateFromVideoWindow(int x, int y, int width, int height, bool moved)
{
    if (!m_currentFraming || !m_viewerClip)
        return;
    // Once moved by hand, the rectangle no longer follows a centre, left or right rule. This has
    // to precede the test below, so that x and y are then used.
    if (moved)
        m_currentFraming->setCropSetting(ClipFramingSettings::CustomCrop);
    if (m_currentFraming->getCropSetting() == ClipFramingSettings::CenterCrop) {
        // A centred crop ignores the x and y passed in. A 1280 by 720 rectangle in a 1920 by 1080
        // source gets origin 320, 180.
        m_currentFraming->setCropOriginX((m_currentFraming->getCropSourceWidth() - width) / 2);
        m_currentFraming->setCropOriginY((m_currentFraming->getCropSourceHeight() - height) / 2);
    } else {
        m_currentFraming->setCropOriginX(x);
        m_currentFraming->setCropOriginY(y);
    }
    m_currentFraming->setCropWidth(width);
    m_currentFraming->setCropHeight(height);
    emit updateToolCrop(m_currentFraming);
}

// Fits the preset to the viewer clip and applies it as an undoable edit. The fitting writes into
// the object passed in, which then serves as the command's new framing.
void FramingSynchronizer::loadFraming(const ClipFramingSettingsPtr& preset)
{
    if (!preset || !m_viewerClip)
        return;
    QSize const size = m_viewerClip->source_size();
    int const sw = size.width(), sh = size.height();
    preset->setCropSourceWidth(sw);
    preset->setCropSourceHeight(sh);
    QString const text = QStringLiteral("Apply framing \"%1\" to the clip in the viewer").arg(preset->getName());
    switch (preset->getCropSetting()) {
    case ClipFramingSettings::CenterCrop:
    case ClipFramingSettings::LeftCrop:
    case ClipFramingSettings::RightCrop:
        // The position of these crops follows from their size, so limiting the size to the source
        // is enough.
        if (preset->getCropWidth() > sw)
            preset->setCropWidth(sw);
        if (preset->getCropHeight() > sh)
            preset->setCropHeight(sh);
        break;
    default:
        // The crop is first slid back inside, and shrunk only if that fails. In a 1920 wide
        // source, origin 400 with width 1600 ends at 2000, so the origin becomes 320. With width
        // 2000 the origin would be -80, so the crop becomes the full 1920 at 0.
        if (preset->getCropOriginX() + preset->getCropWidth() > sw) {
            preset->setCropOriginX(sw - preset->getCropWidth());
            if (preset->getCropOriginX() < 0) {
                preset->setCropWidth(sw);
                preset->setCropOriginX(0);
            }
        }
        // The same rule for the height: in a 1080 high source, origin 200 with height 900 becomes
        // origin 180.
        if (preset->getCropOriginY() + preset->getCropHeight() > sh) {
            preset->setCropOriginY(sh - preset->getCropHeight());
            if (preset->getCropOriginY() < 0) {
                preset->setCropHeight(sh);
                preset->setCropOriginY(0);
            }
        }
        break;
    }
    // The old framing is copied because onFramingDelta overwrites the current one in place; the
    // last argument asks for an undo entry.
    onFramingDelta(text, m_currentFraming ? m_currentFraming->copy() : ClipFramingSettingsPtr(), preset, false,
                   true);
}

// Shows a preset by overwriting the current framing, with no undo entry. To get the earlier
// framing back, pushFraming must be called before this and popFraming afterwards.
void FramingSynchronizer::previewFraming(const ClipFramingSettingsPtr& preset)
{
    if (!preset || !m_viewerClip)
        return;
    QSize const size = m_viewerClip->source_size();
    preset->setCropSourceWidth(size.width());
    preset->setCropSourceHeight(size.height());
    preset->recalculate();
    if (m_currentFraming) {
        m_currentFraming->setFrom(preset);
        emit framingChanged(preset);
    }
    emit updateTool(preset, false);
}

void FramingSynchronizer::pushFraming()
{
    if (!m_currentFraming)
        return;
    // The entry holds the values as they are now, plus a weak link to the object they came from,
    // so the stack does not keep a framing alive.
    m_framingStack.append(StackEntry{m_currentFraming->copy(), m_currentFraming});
}

void FramingSynchronizer::popFraming()
{
    if (m_framingStack.isEmpty())
        return;
    // The entry leaves the stack even when its framing no longer exists, so each pop still answers
    // one push.
    StackEntry const entry = m_framingStack.takeLast();
    if (!entry.copy)
        return;
    // Only the framing the entry was taken from gets it back, and only while it is shown are the tools told.
    ClipFramingSettingsPtr const origin = entry.origin.lock();
    if (!origin)
        return;
    origin->setFrom(entry.copy);
    if (origin != m_currentFraming)
        return;
    emit framingChanged(entry.copy);
    emit updateTool(entry.copy, false);
}

void FramingSynchronizer::resetFramingToMeta()
{
    if (!m_viewerClip || !m_currentFraming || !m_viewerClip->getMetaFramingSettingsEnabled()) {
        resetFramingToDefault();
        return;
    }
    // The current framing is not touched here; the command writes the new values when it runs.
    execute(QStringLiteral("Reset Framing Meta"), m_currentFraming->copy(), m_viewerClip->getMetaFramingSettings());
}

void FramingSynchronizer::resetFramingToDefault()
{
    if (!m_currentFraming || !m_viewerClip)
        return;
    // Built on first use and kept. Its values are only read through setFrom, so the crop set below
    // does not alter it.
    if (!m_defaultFraming)
        m_defaultFraming = boost::make_shared<ClipFramingSettings>();
    ClipFramingSettingsPtr const oldSettings = m_currentFraming->copy();
    m_currentFraming->setFrom(m_defaultFraming);
    QSize const size = m_viewerClip->source_size();
    // The crop is opened to the whole source: for 1920 by 1080 the origin is 0, 0 and the size
    // 1920 by 1080.
    m_currentFraming->setCropOriginX(0);
    m_currentFraming->setCropOriginY(0);
    m_currentFraming->setCropWidth(size.width());
    m_currentFraming->setCropHeight(size.height());
    m_currentFraming->setCropSourceWidth(size.width());
    m_currentFraming->setCropSourceHeight(size.height());
    // The new side is a copy, so later edits in place do not reach into the undo history.
    execute(QStringLiteral("Reset Framing Default"), oldSettings, m_currentFraming->copy());
}

// Shared by the three guide slots, which pass a test and a getter of the clip as member pointers;
// the two must name the same guide. When the test says no, the framing goes back to the default
// instead.
void FramingSynchronizer::setFramingToGuide(GuideTest available, GuideGetter guide, QString const& text)
{
    if (!m_viewerClip || !m_currentFraming || !((*m_viewerClip).*available)()) {
        resetFramingToDefault();
        return;
    }
    ClipFramingSettingsPtr const oldSettings = m_currentFraming->copy();
    ClipFramingSettingsPtr const settings = ((*m_viewerClip).*guide)();
    if (settings)
        m_currentFraming->setFrom(settings);
    // Flips, rotation and the aspect settings are carried over from before, so choosing a guide
    // does not undo them.
    m_currentFraming->setFlipHorizontally(oldSettings->getFlipHorizontally());
    m_currentFraming->setFlipVertically(oldSettings->getFlipVertically());
    m_currentFraming->setRotation(oldSettings->getRotation());
    m_currentFraming->setAspectLocked(oldSettings->getAspectLocked());
    m_currentFraming->setAspectRatio(oldSettings->getAspectRatio());
    execute(text, oldSettings, m_currentFraming->copy());
}

void FramingSynchronizer::setFramingToUserAction()
{
    setFramingToGuide(&TOVA::Clip::getMetaUserActionFramingSettingsEnabled,
                      &TOVA::Clip::getMetaUserActionFramingSettings, QStringLiteral("Framing User Action"));
}

void FramingSynchronizer::setFramingToUserTitle()
{
    setFramingToGuide(&TOVA::Clip::getMetaUserTitleFramingSettingsEnabled,
                      &TOVA::Clip::getMetaUserTitleFramingSettings, QStringLiteral("Framing User Title"));
}

void FramingSynchronizer::setFramingToFrameGuide()
{
    setFramingToGuide(&TOVA::Clip::getMetaFrameGuideFramingSettingsEnabled,
                      &TOVA::Clip::getMetaFrameGuideFramingSettings, QStringLiteral("Framing Frame Guide"));
}

// Takes over a framing from outside without an undo entry, and passes it on without updating the
// tool.
void FramingSynchronizer::onFramingChanged(ClipFramingSettingsPtr settings)
{
    if (!m_currentFraming || !settings)
        return;
    m_currentFraming->setFrom(settings);
    emit framingChanged(settings);
}

void FramingSynchronizer::updateTool(ClipFramingSettingsPtr settings)
{
    // The two-argument overload is the signal the tool is connected to; null settings are not
    // passed on.
    if (settings)
        emit updateTool(settings, false);
}
