/*
 * Builds one timeline tab and wires its three parts: the audio layout selector, the track headers
 * and the track view. A choice in the selector goes to headers and view, and a preset dropped by
 * the headers goes back to the selector and on to the view. Vertical scrolling runs one way, from
 * the view to the headers.
 */
#include "ui/timeline/TimelineMasterView.h"

#include "ui/timeline/TimelineControlView.h"
#include "ui/timeline/TimelineToolDropDown.h"
#include "ui/timeline/TimelineView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

// The widgets are made without a parent; the layouts set on this widget make them its children,
// which then go with it.
TimelineMasterView::TimelineMasterView(ThumbnailRenderQueue* queue,
                                       boost::shared_ptr<TimelineGuiSettings> const& settings,
                                       QSlider* widthSlider, QSlider* heightSlider, QWidget* parent)
    : QWidget(parent), m_view(new TimelineView(settings, queue, widthSlider, heightSlider)),
      m_controls(new TimelineControlView)
{
    // The headers follow the tracks, not the other way round.
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, m_controls->verticalScrollBar(),
            &QScrollBar::setValue);
    TimelineAudioDropDown* const layouts = new TimelineAudioDropDown;
    // The numbers are the indexes TimelineControlView::onAudioLayoutChanged() tells apart, so both
    // places must change together.
    layouts->addTool(QStringLiteral("Custom"), 0);
    layouts->addTool(QStringLiteral("Stereo"), 1);
    layouts->addTool(QStringLiteral("5.1 Channel"), 2);
    layouts->addTool(QStringLiteral("7.1 Channel"), 3);
    // Direct slots run in the order they were connected, so the headers handle a new layout before
    // the view hears of it.
    connect(layouts, &TimelineAudioDropDown::toolChanged, m_controls,
            &TimelineControlView::onAudioLayoutChanged);
    connect(layouts, &TimelineAudioDropDown::toolChanged, m_view, &TimelineView::onAudioLayoutChanged);

    QFrame* const strip = new QFrame;
    strip->setFixedHeight(38);
    QHBoxLayout* const stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(10, 0, 10, 0);
    stripLayout->setSpacing(0);
    stripLayout->addWidget(layouts);

    QVBoxLayout* const column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(strip);
    column->addWidget(m_controls);
    QHBoxLayout* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(column);
    layout->addWidget(m_view);

    // The way back: the headers emit 0 when tracks are changed by hand, which selects "Custom"
    // here.
    connect(m_controls, &TimelineControlView::setAudioChannelsBoxIndex, layouts,
            &TimelineAudioDropDown::useTool);
    connect(m_controls, &TimelineControlView::setAudioChannelsBoxIndex, m_view,
            &TimelineView::onAudioLayoutChanged);
    connect(m_view, &TimelineView::loadAudioLayoutDropDown, layouts, &TimelineAudioDropDown::useTool);
}

void TimelineMasterView::setSequence(boost::shared_ptr<TIMELINE::TimeLine_Core> const& sequence)
{
    m_view->setTimeLine(sequence);
    m_controls->setTimeline(sequence);
}

boost::shared_ptr<TIMELINE::TimeLine_Core> TimelineMasterView::getSequence() const
{
    return m_view->getTimeLine();
}
