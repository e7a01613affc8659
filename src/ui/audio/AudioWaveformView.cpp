/*
 * Draws two audio tracks of a clip around the current frame and turns a scrubber position into a
 * sample offset. The view hands clip, frame and frame count to the header and to the waveform
 * item, which passes them on to its tracks. A track's setters store the value and ask for a
 * delayed redraw; doRender then stops the renderer and sets it up again from the stored fields,
 * and tiles and peaks come back as signals. Scrubber offsets climb by signal from track to item to
 * view. Sizes arrive through resizeEvent, and a track without a width does not start its renderer.
 */
#include "ui/audio/AudioWaveformView.h"

#include "audio/ClipBaseAudio.h"
#include "clip/Clip.h"
#include "core/BoostConnectionList.h"
#include "playback/AudioWaveformRenderer.h"

#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsSimpleTextItem>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

namespace {

QColor const kGrey(100, 100, 100);

} // namespace

// ---- scrubber

AudioWaveformScrubber::AudioWaveformScrubber(QGraphicsItem* parent) : QGraphicsItem(parent) {}

void AudioWaveformScrubber::setHeight(double height)
{
    // Has to come before m_height changes: boundingRect is computed from it, and the scene must
    // still see the old area to repaint it.
    prepareGeometryChange();
    m_height = height;
}

void AudioWaveformScrubber::paint(QPainter* painter, QStyleOptionGraphicsItem const*, QWidget*)
{
    painter->setPen(QColor(255, 255, 255, 80));
    painter->drawLine(QPointF(0, 0), QPointF(0, m_height));
}

// ---- header

AudioWaveformHeaderItem::AudioWaveformHeaderItem(QGraphicsItem* parent)
    : QGraphicsObject(parent), m_frameText(new QGraphicsSimpleTextItem(this)),
      m_leftText(new QGraphicsSimpleTextItem(this)), m_rightText(new QGraphicsSimpleTextItem(this)),
      m_connections(new BoostConnectionList)
{
    QFont font = m_frameText->font();
    font.setPointSize(12);
    for (QGraphicsSimpleTextItem* text : {m_frameText, m_leftText, m_rightText})
        text->setFont(font);
    m_leftText->setBrush(kGrey);
    m_rightText->setBrush(kGrey);
    m_leftText->setPos(2, 0);
}

AudioWaveformHeaderItem::~AudioWaveformHeaderItem() = default;

void AudioWaveformHeaderItem::setSize(QSizeF const& size)
{
    prepareGeometryChange();
    m_size = size;
    positionGuides();
}

void AudioWaveformHeaderItem::positionGuides()
{
    // Keeps the right edge of the text 5 units inside the header, so it depends on the text's own
    // width and is worked out again after a change of text or size. At width 800 a label 30 wide
    // starts at 765.
    m_rightText->setPos(m_size.width() - m_rightText->boundingRect().width() - 5, 0);
}

void AudioWaveformHeaderItem::setFrameCount(int64_t count)
{
    // Whole-number halving, as in the zoom list: a count of 25 shows -12 and +12.
    m_leftText->setText(QStringLiteral("-%1").arg(count / 2));
    m_rightText->setText(QStringLiteral("+%1").arg(count / 2));
    positionGuides();
}

void AudioWaveformHeaderItem::setFrame(int64_t frame)
{
    m_frame = frame;
    m_frameText->setText(QString::number(frame));
    centerFrameNumber();
    updateTextColor();
}

// Centres the number on the marker. With the marker at x 384 and 32 wide, a number 20 wide goes to
// 384 + 16 - 10 = 390. Needed after a new number as well as after a new marker, since both widths
// enter the sum.
void AudioWaveformHeaderItem::centerFrameNumber()
{
    m_frameText->setPos(
        m_markerRect.x() + m_markerRect.width() * 0.5 - m_frameText->boundingRect().width() * 0.5, 0);
}

// Red marks the frame that the clip's base audio holds as its slate frame; with no clip or no base
// audio the number stays grey. The answer depends on frame, clip and slate, so a change of any of
// the three has to lead here.
void AudioWaveformHeaderItem::updateTextColor()
{
    boost::shared_ptr<ClipBaseAudio> const audio = m_clip ? m_clip->getBaseAudio() : nullptr;
    m_frameText->setBrush(audio && audio->getVideoSlateFrame() == m_frame ? QColor(255, 0, 0) : kGrey);
}

void AudioWaveformHeaderItem::setClip(boost::shared_ptr<TOVA::Clip> const& clip)
{
    m_clip = clip;
    updateTextColor();
    // The old clip's connections go first; otherwise a slate change in a clip no longer shown
    // would still call into this header.
    m_connections->removeAll();
    if (boost::shared_ptr<ClipBaseAudio> const audio = m_clip ? m_clip->getBaseAudio() : nullptr)
        m_connections->add(audio->videoSlateChanged.connect([this] { updateTextColor(); }));
}

void AudioWaveformHeaderItem::onFrameMarkerRectChanged(QRectF rect)
{
    m_markerRect = rect;
    centerFrameNumber();
}

// ---- track

AudioWaveformTrackItem::AudioWaveformTrackItem(int trackIndex, QGraphicsItem* parent)
    : QGraphicsObject(parent), m_tileSet(new AudioWaveformTileSet(this)),
      m_renderer(new AudioWaveformRenderer(this)), m_stream(new AudioWaveformStream),
      m_scrubber(new AudioWaveformScrubber(this)), m_trackIndex(trackIndex),
      m_connections(new BoostConnectionList)
{
    m_scrubber->setZValue(2);
    m_scrubber->hide();
    m_timer.setSingleShot(true);
    connect(m_renderer, &AudioWaveformRenderer::tileReady, m_tileSet, &AudioWaveformTileSet::addTile);
    connect(m_tileSet, &AudioWaveformTileSet::tileAdded, this, &AudioWaveformTrackItem::onTileAdded);
    connect(m_renderer, &AudioWaveformRenderer::peaksCalculated, this,
            &AudioWaveformTrackItem::onPeaksCalculated);
    connect(&m_timer, &QTimer::timeout, this, &AudioWaveformTrackItem::doRender);
}

AudioWaveformTrackItem::~AudioWaveformTrackItem()
{
    // The renderer is a child object and is deleted only by the QObject base, after the members of
    // this class are gone, so it is told to stop while they still exist.
    m_renderer->stopRender();
}

// Gathers requests. A running timer is not restarted, so requests at 0, 30 and 60 ms give one
// redraw at 80 ms with the latest values, and a steady stream of changes cannot put the redraw off
// for ever.
void AudioWaveformTrackItem::render()
{
    if (!m_timer.isActive())
        m_timer.start(RenderDelayMs);
}

void AudioWaveformTrackItem::setSize(QSizeF const& size)
{
    prepareGeometryChange();
    m_size = size;
    m_tileSet->setWidth(size.width());
    m_scrubber->setHeight(size.height());
    render();
}

void AudioWaveformTrackItem::setClip(boost::shared_ptr<TOVA::Clip> const& clip)
{
    m_clip = clip;
    m_connections->removeAll();
    // A clip without base audio is handled like no clip: the old tiles are cleared at once, with
    // no render request.
    if (boost::shared_ptr<ClipBaseAudio> const audio = m_clip ? m_clip->getBaseAudio() : nullptr) {
        m_connections->add(audio->audioChanged.connect([this] { render(); }));
        render();
    } else {
        m_tileSet->clear();
        update();
    }
}

void AudioWaveformTrackItem::setFrame(int64_t frame)
{
    // The line marks a place in the old window; around another frame the same x stands for another
    // sample.
    m_scrubber->hide();
    m_frame = frame;
    render();
}

void AudioWaveformTrackItem::setFrameCount(int64_t count)
{
    m_frameCount = count;
    render();
}

void AudioWaveformTrackItem::setAudioSource(AudioWaveformSourcePtr const& source)
{
    m_source = source;
    render();
}

void AudioWaveformTrackItem::doRender()
{
    // Stops the running render before its tiles and settings are replaced below.
    m_renderer->stopRender();
    m_tileSet->render();
    // The size starts at -1 and the frame count at 0, so this also catches a track that has not
    // been laid out or configured yet. The repaint shows the state of the tile set without a new
    // render.
    if (!m_clip || !m_source || m_size.width() <= 0 || m_frameCount <= 0) {
        update();
        return;
    }
    // The window starts half a count before the current frame: frame 100 with count 25 starts at
    // 88 and ends at 112. Near the start of a clip the first frame can be negative, as frame 5
    // gives -7, so it is passed as a signed value while the count is unsigned.
    m_renderer->setup(m_clip, m_stream, m_source, m_frame - m_frameCount / 2, uint64_t(m_frameCount),
                      int32_t(m_size.width()), int32_t(m_size.height()), m_lowScale, m_highScale);
    m_renderer->start(QThread::IdlePriority);
}

void AudioWaveformTrackItem::onTileAdded(AudioWaveformTilePtr tile)
{
    // Repaints just the area of the new tile, so the track fills in as tiles arrive.
    update(tile->getRect());
}

void AudioWaveformTrackItem::onPeaksCalculated()
{
    // New peaks can mean another sample under an unmoved scrubber, so its offset is worked out
    // again. This also serves a click made before there were peaks to read.
    calculateScrubberPeak();
}

// Goes from x to a block and from the block to its peak. The renderer's peak offset counts from
// the start of its window, so the window's sample index is added: index 48000 and offset 120 give
// 48120. An x outside the blocks gives a default peak, which callers must test with isInvalid.
AudioWaveformPeak AudioWaveformTrackItem::getPeakAt(double x) const
{
    int32_t const block = m_renderer->getBlockFromX(int32_t(x));
    if (block < 0)
        return AudioWaveformPeak();
    AudioWaveformPeak const high = m_renderer->getWaveformPeak(block);
    if (high.isInvalid())
        return AudioWaveformPeak();
    AudioWaveformPeak peak;
    peak.offset = m_renderer->getSampleIndex() + high.offset;
    peak.value = high.value;
    return peak;
}

void AudioWaveformTrackItem::calculateScrubberPeak()
{
    AudioWaveformPeak const peak = getPeakAt(m_scrubber->x());
    // Nothing is sent for an invalid peak, so a listener keeps the offset it had.
    if (!peak.isInvalid())
        emit scrubberOffsetChanged(m_trackIndex, qint32(peak.offset));
}

// Shared by dragging and by the slate search, so both show the line and report its offset in the
// same way.
void AudioWaveformTrackItem::placeScrubber(double x)
{
    m_scrubber->setPos(x, 0);
    m_scrubber->show();
    m_scrubber->update();
    calculateScrubberPeak();
}

void AudioWaveformTrackItem::moveScrubber(double x)
{
    placeScrubber(x);
}

// Puts the scrubber on the loudest block among those the renderer holds, which are the ones of the
// current window and not of the whole clip. The comparison is strict and starts from 0: values 0,
// 7, 9, 9 pick the third block, the first of the equals, and a window of silence picks none and
// leaves the scrubber alone.
void AudioWaveformTrackItem::findSlatePoint()
{
    int32_t const blocks = m_renderer->getWaveformBlockCount();
    int32_t best = -1;
    int32_t bestValue = 0;
    for (int32_t block = 0; block < blocks; ++block) {
        AudioWaveformPeak const peak = m_renderer->getWaveformPeak(block);
        if (!peak.isInvalid() && peak.value > bestValue) {
            best = block;
            bestValue = peak.value;
        }
    }
    if (best < 0)
        return;
    int32_t const x = m_renderer->getXFromBlock(best);
    if (x < 0)
        return;
    placeScrubber(x);
}

void AudioWaveformTrackItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_mousePressed = true;
    moveScrubber(event->pos().x());
}

void AudioWaveformTrackItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_mousePressed)
        moveScrubber(event->pos().x());
}

void AudioWaveformTrackItem::mouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
    m_mousePressed = false;
}

void AudioWaveformTrackItem::wheelEvent(QGraphicsSceneWheelEvent* event)
{
    // Steps of a tenth; the sums drift just above 0.2, so the trace zooms down to about 0.1.
    if (event->delta() > 0) {
        if (m_zoom > 0.2)
            m_zoom -= 0.1;
    } else if (m_zoom < 0.9) {
        m_zoom += 0.1;
    }
    // The range is computed from the factor each time and not scaled step by step. At 0.5 it runs
    // from -1073741824 to 1073741823. The factor does not pass 1.0, which keeps both products
    // within 32 bits; the two constants differ because the negative side reaches one further.
    m_lowScale = int32_t(-2147483648.0 * m_zoom);
    m_highScale = int32_t(m_zoom * 2147483647.0);
    render();
}

void AudioWaveformTrackItem::paint(QPainter* painter, QStyleOptionGraphicsItem const*, QWidget*)
{
    m_tileSet->paint(painter);
}

// ---- waveform item

AudioWaveformItem::AudioWaveformItem(QGraphicsItem* parent)
    : QGraphicsObject(parent), m_marker(new QGraphicsRectItem(this))
{
    // Above the tracks, which keep the default 0; the brush is translucent, so the waveform shows
    // through.
    m_marker->setZValue(1);
    m_marker->setPen(Qt::NoPen);
    m_marker->setBrush(QColor(100, 100, 100, 64));
    // The loop index becomes the track index carried by the signal, which lets one relayed signal
    // serve both tracks.
    for (int i = 0; i < 2; ++i) {
        auto* track = new AudioWaveformTrackItem(i, this);
        connect(track, &AudioWaveformTrackItem::scrubberOffsetChanged, this,
                &AudioWaveformItem::scrubberOffsetChanged);
        m_tracks.append(track);
    }
}

void AudioWaveformItem::setSize(QSizeF const& size)
{
    prepareGeometryChange();
    m_size = size;
    int const n = m_tracks.size();
    for (int i = 0; i < n; ++i) {
        // Track heights are cut to whole units while the positions are not: a height of 185 gives
        // two tracks 92 high, at 0 and 92.5.
        m_tracks[i]->setSize(QSizeF(size.width(), std::trunc(size.height() / n)));
        m_tracks[i]->setPos(0, i * size.height() / n);
    }
    updateFrameMarkerItem();
}

// The marker is one frame wide and centred: width 800 over 25 frames gives 32, placed at (800 -
// 32) / 2 = 384. It depends on both size and frame count, so both setters end here, and the signal
// lets the header follow. A count of 0 gives a marker of no width and avoids the division.
void AudioWaveformItem::updateFrameMarkerItem()
{
    double const width = m_size.width();
    double const m = m_frameCount > 0 ? width / double(m_frameCount) : 0.0;
    QRectF const rect((width - m) * 0.5, 0, m, m_size.height());
    m_marker->setRect(rect);
    emit frameMarkerRectChanged(rect);
}

void AudioWaveformItem::setClip(boost::shared_ptr<TOVA::Clip> const& clip)
{
    for (AudioWaveformTrackItem* track : m_tracks)
        track->setClip(clip);
}

void AudioWaveformItem::setFrame(int64_t frame)
{
    for (AudioWaveformTrackItem* track : m_tracks)
        track->setFrame(frame);
}

void AudioWaveformItem::setFrameCount(int64_t count)
{
    m_frameCount = count;
    for (AudioWaveformTrackItem* track : m_tracks)
        track->setFrameCount(count);
    updateFrameMarkerItem();
}

void AudioWaveformItem::setAudioSource(int index, AudioWaveformSourcePtr const& source)
{
    if (index >= 0 && index < m_tracks.size())
        m_tracks[index]->setAudioSource(source);
}

void AudioWaveformItem::findSlatePoint(int index)
{
    if (index >= 0 && index < m_tracks.size())
        m_tracks[index]->findSlatePoint();
}

// ---- scene and view

AudioWaveformScene::AudioWaveformScene(QObject* parent) : QGraphicsScene(parent)
{
    setBackgroundBrush(Qt::black);
    // The scene has a handful of items, so searching them all is cheap, and no index has to be
    // updated when they are resized.
    setItemIndexMethod(QGraphicsScene::NoIndex);
}

AudioWaveformView::AudioWaveformView(QWidget* parent)
    : QGraphicsView(parent), m_scene(new AudioWaveformScene(this)), m_header(new AudioWaveformHeaderItem),
      m_waveform(new AudioWaveformItem)
{
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setScene(m_scene);
    // addItem gives the scene ownership of both items, and the scene is a child of this view.
    m_scene->addItem(m_header);
    m_scene->addItem(m_waveform);
    m_header->setPos(0, 0);
    m_waveform->setPos(0, 20);
    connect(m_waveform, &AudioWaveformItem::scrubberOffsetChanged, this,
            &AudioWaveformView::scrubberOffsetChanged);
    connect(m_waveform, &AudioWaveformItem::frameMarkerRectChanged, m_header,
            &AudioWaveformHeaderItem::onFrameMarkerRectChanged);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both halves need the same count, or the labels would not match the frames drawn. The marker
    // connection is already made, so the header hears of the marker from the start; real positions
    // follow with the first resize.
    m_header->setFrameCount(25);
    m_waveform->setFrameCount(25);
}

void AudioWaveformView::setFrameCount(int64_t count)
{
    m_header->setFrameCount(count);
    m_waveform->setFrameCount(count);
}

void AudioWaveformView::setClip(boost::shared_ptr<TOVA::Clip> const& clip)
{
    m_waveform->setClip(clip);
    m_header->setClip(clip);
}

void AudioWaveformView::setFrame(int64_t frame)
{
    m_waveform->setFrame(frame);
    m_header->setFrame(frame);
}

void AudioWaveformView::setAudioSource(int trackIndex, AudioWaveformSourcePtr const& source)
{
    m_waveform->setAudioSource(trackIndex, source);
}

void AudioWaveformView::findSlatePoint(int trackIndex)
{
    m_waveform->findSlatePoint(trackIndex);
}

void AudioWaveformView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    int const w = event->size().width();
    int const h = event->size().height();
    // The header takes the top 20 units, which is where the constructor placed the waveform item;
    // it gets the rest, 180 for a view 200 high. The two numbers have to change together.
    m_header->setSize(QSizeF(w, 20));
    m_waveform->setSize(QSizeF(w, h - 20));
    m_scene->setSceneRect(m_waveform->boundingRect());
}
