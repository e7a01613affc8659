// A seeded run of what an editor does with the mouse on a shown timeline view: presses, drags and releases
// on the trim handles under Select, Roll and Ripple, nudge keys, splits at the scrubber, deletes, moves,
// zoom steps, groups made and undone from the slugs' menu, undo and redo, over a video track, an audio track
// linked to it and a free audio track. After every step it checks the rules every edit keeps; the suite runs
// a few seeds, the stress program many. Nothing here needs GoogleTest: a run answers the first broken rule,
// or nothing.
#pragma once

#include "prefs/TimelineGuiSettings.h"
#include "tests/timeline/TimelineTestSupport.h"
#include "timeline/Slug.h"
#include "timeline/SlugGroup.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/TimelineLock.h"
#include "timeline/Track.h"
#include "ui/timeline/ScrubberItem.h"
#include "ui/timeline/SizerItem.h"
#include "ui/timeline/SlugItem.h"
#include "ui/timeline/TimelineTypes.h"
#include "ui/timeline/TimelineView.h"
#include "ui/timeline/TrackItem.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace pellix::test {

class TrimGestureRun
{
public:
    // What one track shows: every slug's start, in and out, in start order.
    using TrackState = std::vector<std::tuple<unsigned long, unsigned long, unsigned long>>;
    using State = std::vector<TrackState>;

    // A video track, an audio track whose slugs are linked to the video slugs, and a free audio track.
    static boost::shared_ptr<TIMELINE::TimeLine_Core> makeSequence(unsigned seed)
    {
        std::mt19937 random(seed);
        boost::shared_ptr<TIMELINE::TimeLine_Core> const timeline(new TIMELINE::TimeLine_Core(false));
        boost::shared_ptr<TIMELINE::TimelineLock> const lock(new TIMELINE::TimelineLock);
        TIMELINE::Track_Type const types[] = {TIMELINE::TrackVideo, TIMELINE::TrackAudio,
                                              TIMELINE::TrackAudio};
        for (int i = 0; i < 3; ++i)
            timeline->InternalAddTrack(TIMELINE::TrackPtr(new TIMELINE::Track(lock, types[i])), i, false);
        QList<TIMELINE::TrackPtr> const tracks = timeline->getTracks();
        auto const add = [](TIMELINE::TrackPtr const& track, unsigned long start, long in, long out,
                            long frames) {
            TestClipPtr const clip = makeClip(frames);
            clip->setInAndOut(in, out);
            TIMELINE::SlugPtr const slug(new TIMELINE::Slug(clip, start, 0, 0));
            track->Add(TIMELINE::SlugList() << slug, boost::shared_ptr<TIMELINE::TrackUndoState>());
        };
        for (int track : {0, 2}) {
            unsigned long start = random() % 3;
            int const count = 5 + int(random() % 6);
            for (int i = 0; i < count && start < 400; ++i) {
                long const length = 1 + long(random() % (random() % 4 == 0 ? 4 : 40));
                long const frames = length + long(random() % 60);
                long const in = long(random() % (frames - length + 1));
                add(tracks.at(track), start, in, in + length - 1, frames);
                // The linked audio has the same shape over a source of its own.
                if (track == 0)
                    add(tracks.at(1), start, in, in + length - 1, frames);
                start += static_cast<unsigned long>(length) + (random() % 3 == 0 ? random() % 5 : 0);
            }
        }
        return timeline;
    }

    // `view` shows `makeSequence(seed)`; its edits go onto `stack`.
    TrimGestureRun(TimelineView& view, QUndoStack& stack, TimelineGuiSettings& settings, unsigned seed)
        : m_view(view), m_stack(stack), m_settings(settings), m_random(seed), m_seed(seed)
    {
    }

    // Links each video slug to the audio slug beside it, with the view's Group action, and forgets the
    // undo steps of the set-up.
    void linkTracks()
    {
        QList<TIMELINE::TrackPtr> const tracks = m_view.getTimeLine()->getTracks();
        QList<TIMELINE::SlugPtr> const video = tracks.at(0)->getSortedSlugs();
        QList<TIMELINE::SlugPtr> const audio = tracks.at(1)->getSortedSlugs();
        for (int i = 0; i < video.size() && i < audio.size(); ++i) {
            m_view.scene()->clearSelection();
            itemOf(video.at(i))->setSelected(true);
            itemOf(audio.at(i))->setSelected(true);
            m_view.groupSlugs();
        }
        m_view.scene()->clearSelection();
        m_stack.clear();
    }

    // Runs `steps` steps; empty when every rule held after each, else the rule, the state and the steps.
    std::string run(int steps)
    {
        // The view's timers fire at the next turn of the event loop, so each step meets what they do.
        for (QTimer* timer : m_view.findChildren<QTimer*>())
            timer->setInterval(0);
        settle();
        m_states.assign(1, state());
        m_stack.clear();
        if (std::string const broken = checkState(); !broken.empty())
            return report(broken);
        for (int step = 0; step < steps; ++step) {
            std::string const broken = randomStep();
            if (!broken.empty())
                return report(broken);
        }
        // Back through every recorded state and forward again.
        while (m_stack.canUndo())
            if (std::string const broken = undoRedo(true); !broken.empty())
                return report(broken);
        while (m_stack.canRedo())
            if (std::string const broken = undoRedo(false); !broken.empty())
                return report(broken);
        return std::string();
    }

    State state() const
    {
        State result;
        for (TIMELINE::TrackPtr const& track : m_view.getTimeLine()->getTracks()) {
            TrackState shown;
            for (TIMELINE::SlugPtr const& slug : track->getSortedSlugs())
                shown.emplace_back(slug->Start(), slug->ClipStart(), slug->ClipEnd());
            result.push_back(shown);
        }
        return result;
    }

private:
    // Where each slug was: its track, start, in and out.
    using Place = std::tuple<int, unsigned long, unsigned long, unsigned long>;
    using Places = std::map<TIMELINE::Slug const*, Place>;

    enum Tool
    {
        Select = TimelineTool::Select,
        Roll = TimelineTool::Roll,
        Ripple = TimelineTool::Ripple
    };

    // Which slugs are linked: every group is named by a number, in the order of the tracks.
    std::string groups() const
    {
        std::ostringstream out;
        std::vector<SlugGroup const*> seen;
        QList<TIMELINE::TrackPtr> const tracks = m_view.getTimeLine()->getTracks();
        for (int t = 0; t < tracks.size(); ++t) {
            out << "  groups of track " << t << ":";
            for (TIMELINE::SlugPtr const& slug : tracks.at(t)->getSortedSlugs()) {
                SlugGroup const* const group = slug->getSlugGroup();
                if (group == nullptr || group->getGroupSlugList().size() < 2) {
                    out << " -";
                    continue;
                }
                auto found = std::find(seen.begin(), seen.end(), group);
                if (found == seen.end())
                    found = seen.insert(seen.end(), group);
                out << " " << (found - seen.begin());
            }
            out << "\n";
        }
        return out.str();
    }

    static std::string describe(State const& state)
    {
        std::ostringstream out;
        for (std::size_t t = 0; t < state.size(); ++t) {
            out << "  track " << t << ":";
            for (auto const& [start, in, out_] : state[t])
                out << " " << start << ".." << start + out_ - in + 1 << "[" << in << "," << out_ << "]";
            out << "\n";
        }
        return out.str();
    }

    std::string report(std::string const& broken) const
    {
        std::ostringstream out;
        out << "seed " << m_seed << ": " << broken << "\nnow:\n"
            << describe(state()) << groups() << "last steps:\n";
        for (std::string const& step : m_steps)
            out << "  " << step << "\n";
        return out.str();
    }

    void note(std::string const& step)
    {
        m_steps.push_back(step);
        if (m_steps.size() > 12)
            m_steps.pop_front();
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    SlugItem* itemOf(TIMELINE::SlugPtr const& slug) const
    {
        for (TrackItem* track : m_view.getTrackItems())
            for (SlugItem* item : track->slugItems())
                if (item->getSlug() == slug)
                    return item;
        return nullptr;
    }

    template <typename T> T pick(std::vector<T> const& from) { return from.at(m_random() % from.size()); }

    Places places() const
    {
        Places result;
        QList<TIMELINE::TrackPtr> const tracks = m_view.getTimeLine()->getTracks();
        for (int t = 0; t < tracks.size(); ++t)
            for (TIMELINE::SlugPtr const& slug : tracks.at(t)->getSlugs())
                result[slug.get()] = Place(t, slug->Start(), slug->ClipStart(), slug->ClipEnd());
        return result;
    }

    // The slugs a trim of `slug` moves with it: its group's, itself included.
    static TIMELINE::SlugList linkedTo(TIMELINE::SlugPtr const& slug)
    {
        SlugGroup const* const group = slug->getSlugGroup();
        TIMELINE::SlugList members = group != nullptr ? group->getGroupSlugList() : TIMELINE::SlugList();
        if (!members.contains(slug))
            members.append(slug);
        return members;
    }

    // The slug that meets `slug`'s edge on its own track, if one does.
    TIMELINE::SlugPtr meeting(TIMELINE::SlugPtr const& slug, int track, bool left) const
    {
        TIMELINE::SlugList const sorted = m_view.getTimeLine()->getTracks().at(track)->getSortedSlugs();
        int const index = int(sorted.indexOf(slug));
        int const other = left ? index - 1 : index + 1;
        if (index < 0 || other < 0 || other >= sorted.size())
            return TIMELINE::SlugPtr();
        TIMELINE::SlugPtr const neighbour = sorted.at(other);
        return (left ? neighbour->End() == slug->Start() : neighbour->Start() == slug->End())
                   ? neighbour
                   : TIMELINE::SlugPtr();
    }

    // What a trim of one edge of `slug` may change, from the places before it. Select and Roll change only
    // the trimmed group and, under Roll, the slug that meets the edge and its group, each edge by the
    // frames the cut moves; Ripple shifts the other slugs whole.
    std::string checkTrim(int tool, TIMELINE::SlugPtr const& slug, int track, bool left,
                          TIMELINE::SlugPtr const& neighbour, Places const& before) const
    {
        TIMELINE::SlugList const side = linkedTo(slug);
        TIMELINE::SlugList const other =
            tool == Roll && neighbour ? linkedTo(neighbour) : TIMELINE::SlugList();
        Places const now = places();
        std::optional<long> moved;
        for (auto const& [key, was] : before) {
            auto const found = now.find(key);
            if (found == now.end())
                return "a trim removed a slug";
            Place const& is = found->second;
            if (is == was)
                continue;
            auto const member = [key = key](TIMELINE::SlugList const& list) {
                return std::any_of(list.begin(), list.end(), [&](auto const& s) { return s.get() == key; });
            };
            std::ostringstream where;
            where << "the trim of track " << track << "'s slug changed the slug of track " << std::get<0>(was)
                  << " at " << std::get<1>(was) << " [" << std::get<2>(was) << "," << std::get<3>(was)
                  << "], now at " << std::get<1>(is) << " [" << std::get<2>(is) << "," << std::get<3>(is)
                  << "]";
            bool const trimmedSide = member(side);
            if (tool == Ripple && !trimmedSide) {
                if (std::get<2>(is) != std::get<2>(was) || std::get<3>(is) != std::get<3>(was))
                    return where.str() + ": a ripple only shifts the slugs it does not trim";
                continue;
            }
            if (tool == Ripple)
                continue;
            if (!trimmedSide && !member(other))
                return where.str() + ", which is linked to neither side of the cut";
            // The edge that moved, in timeline frames: the trimmed side's edge, or the other side's facing
            // it.
            bool const head = trimmedSide ? left : !left;
            long const d = head ? long(std::get<1>(is)) - long(std::get<1>(was))
                                : long(std::get<3>(is)) - long(std::get<3>(was));
            bool const farKept =
                head ? std::get<3>(is) == std::get<3>(was)
                     : std::get<1>(is) == std::get<1>(was) && std::get<2>(is) == std::get<2>(was);
            bool const headInStep = !head || long(std::get<2>(is)) - long(std::get<2>(was)) == d;
            if (!farKept || !headInStep)
                return where.str() + ": it moved another edge than the one at the cut";
            // Select lets a linked slug stop at the end of its source; a roll moves every edge alike.
            if (tool != Roll)
                continue;
            if (moved && *moved != d)
                return where.str() + ": its edge moved " + std::to_string(d) + " frames, another's " +
                       std::to_string(*moved);
            moved = d;
        }
        return std::string();
    }

    // No overlap on any track, every slug inside its source, and the items where their slugs are.
    std::string checkState() const
    {
        QList<TIMELINE::TrackPtr> const tracks = m_view.getTimeLine()->getTracks();
        for (int t = 0; t < tracks.size(); ++t) {
            unsigned long end = 0;
            for (TIMELINE::SlugPtr const& slug : tracks.at(t)->getSortedSlugs()) {
                std::ostringstream where;
                where << "track " << t << ", slug at " << slug->Start() << ": ";
                if (slug->Start() < end)
                    return where.str() + "overlaps the slug before it, which ends at " + std::to_string(end);
                end = slug->End();
                long const frames = slug->getClip() ? slug->getClip()->frame_count() : 0;
                if (slug->ClipStart() > slug->ClipEnd() || long(slug->ClipEnd()) >= frames)
                    return where.str() + "lies outside its source of " + std::to_string(frames) + " frames";
                SlugItem const* const item = itemOf(slug);
                if (item == nullptr)
                    return where.str() + "has no item";
                if (item->isSelected() != slug->isSelected())
                    return where.str() + (slug->isSelected() ? "is selected under an item that is not"
                                                             : "is not selected under an item that is");
                double const x = m_view.getTrackItems().at(t)->mapToView(long(slug->Start()));
                double const width = m_view.getTrackItems().at(t)->mapToView(long(slug->Duration()));
                if (std::abs(item->scenePos().x() - x) > 0.01 ||
                    std::abs(item->boundingRect().width() - width) > 0.01)
                    return where.str() + "its item is not where the slug is";
            }
            if (m_view.getTrackItems().at(t)->slugItems().size() != tracks.at(t)->getSlugs().size())
                return "track " + std::to_string(t) + " shows another number of items than it has slugs";
            // The menu groups one slug a track; no edit puts a second of a track into a group.
            std::vector<SlugGroup const*> seen;
            for (TIMELINE::SlugPtr const& slug : tracks.at(t)->getSlugs()) {
                SlugGroup const* const group = slug->getSlugGroup();
                if (group == nullptr || group->getGroupSlugList().size() < 2)
                    continue;
                if (std::find(seen.begin(), seen.end(), group) != seen.end())
                    return "track " + std::to_string(t) + " holds two slugs of one group, one at " +
                           std::to_string(slug->Start());
                seen.push_back(group);
            }
        }
        return std::string();
    }

    // A step that changed the sequence made one undo entry, and the history now ends in the new state; a
    // step that changed nothing made none. A handle gesture's step always changed something.
    std::string recordStep(int indexBefore, bool gesture)
    {
        settle();
        if (std::string const broken = checkState(); !broken.empty())
            return broken;
        // A push after an undo drops the steps that could be redone.
        int const pushed = m_stack.index() - indexBefore;
        if (pushed == 0) {
            if (state() != m_states.at(std::size_t(m_stack.index())))
                return "the state changed without an undo step; it was:\n" +
                       describe(m_states.at(std::size_t(m_stack.index())));
            return std::string();
        }
        if (pushed != 1 || m_stack.index() != m_stack.count() || m_stack.count() > indexBefore + 1)
            return "the gesture made " + std::to_string(pushed) + " undo steps instead of one";
        if (gesture && state() == m_states.at(std::size_t(indexBefore)))
            return "the gesture made an undo step that changed nothing";
        m_states.resize(std::size_t(m_stack.index()));
        m_states.push_back(state());
        return std::string();
    }

    std::string undoRedo(bool undo)
    {
        note(undo ? "undo" : "redo");
        if (undo)
            m_stack.undo();
        else
            m_stack.redo();
        settle();
        if (std::string const broken = checkState(); !broken.empty())
            return broken;
        if (state() != m_states.at(std::size_t(m_stack.index())))
            return std::string(undo ? "undo" : "redo") + " did not give back the recorded state:\n" +
                   describe(m_states.at(std::size_t(m_stack.index())));
        return std::string();
    }

    QWindow* window() const { return m_view.window()->windowHandle(); }
    QPoint toWindow(QPointF const& scenePoint) const
    {
        return m_view.viewport()->mapTo(m_view.window(), m_view.mapFromScene(scenePoint));
    }

    void setTool(int tool)
    {
        m_settings.editTool = tool;
        m_view.onToolChanged(tool);
    }

    std::string randomStep()
    {
        unsigned const kind = m_random() % 100;
        if (kind < 55)
            return trimGesture();
        if (kind < 62)
            return nudgeHandle();
        if (kind < 68)
            return split();
        if (kind < 73)
            return remove();
        if (kind < 79)
            return move();
        if (kind < 82)
            return zoom();
        if (kind < 86)
            return ungroup();
        if (kind < 89)
            return group();
        if (!m_stack.canUndo() && !m_stack.canRedo())
            return std::string();
        return undoRedo(m_stack.canUndo() && (!m_stack.canRedo() || m_random() % 3 != 0));
    }

    // A slug item of any track, with its track index; null when the sequence is empty.
    SlugItem* randomItem(int& track)
    {
        std::vector<std::pair<int, SlugItem*>> items;
        QList<TrackItem*> const bands = m_view.getTrackItems();
        for (int t = 0; t < bands.size(); ++t)
            for (SlugItem* item : bands.at(t)->slugItems())
                items.emplace_back(t, item);
        if (items.empty())
            return nullptr;
        auto const [t, item] = pick(items);
        track = t;
        return item;
    }

    // The scene point of the pixel of the item `inset` whole pixels from one edge, brought into view: the
    // pixel covers x to x + 1.
    QPointF pixelOf(SlugItem* item, bool left, int inset)
    {
        QRectF const rect = item->sceneBoundingRect();
        double const x = left ? rect.left() + inset : rect.right() - 1 - inset;
        QPointF const point(std::floor(x), std::floor(rect.center().y()));
        m_view.ensureVisible(QRectF(point - QPointF(60, 1), QSizeF(120, 2)), 0, 0);
        settle();
        return point;
    }

    std::string trimGesture()
    {
        int track = 0;
        SlugItem* const item = randomItem(track);
        if (item == nullptr)
            return undoRedo(true);
        int const tool = pick<int>({Select, Roll, Ripple});
        setTool(tool);
        settings().snappingEnabled = m_random() % 4 == 0;
        bool const left = m_random() % 2 == 0;
        double const width = item->boundingRect().width();
        // A slug back at a pixel or more after a zoom out shows its handles again.
        if (!item->leftSizer()->isVisible() || !item->rightSizer()->isVisible())
            return "a slug a pixel wide or more shows no handles";
        // Whole pixels inside the item, within the 4 of a handle and nearer this edge than the other.
        int const room = std::max(0, std::min(3, int(std::ceil((width - 1.0) / 2.0)) - 1));
        int const inset = int(m_random() % unsigned(room + 1));
        QPointF const at = pixelOf(item, left, inset);
        // The scrubber line stands above the tracks and takes a press on it, as the user sees.
        if (ScrubberItem const* const scrubber = m_view.scrubber();
            scrubber != nullptr && scrubber->sceneBoundingRect().intersects(QRectF(at, QSizeF(1.0, 1.0))))
            return std::string();
        TIMELINE::SlugPtr const slug = item->getSlug();
        TIMELINE::SlugPtr const meetsLeft = meeting(slug, track, true);
        TIMELINE::SlugPtr const meetsRight = meeting(slug, track, false);
        Places const before = places();

        int const moves = 1 + int(m_random() % 3);
        std::vector<int> offsets;
        int offset = 0;
        for (int i = 0; i < moves; ++i) {
            offset += int(m_random() % 81) - 40;
            offsets.push_back(offset);
        }
        std::ostringstream step;
        static char const* const names[] = {"select", "", "", "roll", "ripple"};
        step << names[tool] << " " << (left ? "left" : "right") << " edge of track " << track << " slug "
             << slug->Start() << ".." << slug->End() << " pressed at x " << at.x() << ", dragged by";
        for (int o : offsets)
            step << " " << o;
        step << (settings().snappingEnabled ? " px, snapping" : " px");
        note(step.str());

        int const index = m_stack.index();
        QPoint const pressed = toWindow(at);
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, pressed);
        QGraphicsItem* const grabber = m_view.scene()->mouseGrabberItem();
        SizerItem* const wanted = left ? item->leftSizer() : item->rightSizer();
        SizerItem* const other = left ? item->rightSizer() : item->leftSizer();
        // A one-pixel slug has both its handles under the pixel: either belongs to it.
        bool const either = width <= 1.0;
        if (grabber != wanted->hotspot() && !(either && grabber == other->hotspot())) {
            QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, pressed);
            settle();
            (void)index;
            std::string owner = "nothing";
            if (grabber != nullptr && grabber->parentItem() != nullptr &&
                grabber->parentItem()->parentItem() != nullptr &&
                grabber->parentItem()->parentItem()->type() == SlugItem::Type) {
                auto const* const holder = static_cast<SlugItem const*>(grabber->parentItem()->parentItem());
                owner = std::string(grabber->parentItem() == holder->leftSizer() ? "the left" : "the right") +
                        " handle of the slug at " + std::to_string(holder->Start());
            } else if (grabber != nullptr) {
                owner = std::string("an item of type ") + typeid(*grabber).name() + " at " +
                        std::to_string(grabber->sceneBoundingRect().left()) + ".." +
                        std::to_string(grabber->sceneBoundingRect().right());
            }
            return "the press went to " + owner + ", not to the handle of the edge nearest the pointer";
        }
        for (int o : offsets) {
            QTest::mouseMove(window(), pressed + QPoint(o, 0));
            settle();
        }
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, pressed + QPoint(offsets.back(), 0));
        if (std::string const broken = recordStep(index, true); !broken.empty())
            return broken;
        bool const grabbedLeft = grabber == item->leftSizer()->hotspot();
        return checkTrim(tool, slug, track, grabbedLeft, grabbedLeft ? meetsLeft : meetsRight, before);
    }

    // A nudge key on a handle that has the focus: one gesture, one undo step when it moved the edge.
    std::string nudgeHandle()
    {
        int track = 0;
        SlugItem* const item = randomItem(track);
        if (item == nullptr)
            return undoRedo(true);
        int const tool = pick<int>({Select, Roll, Ripple});
        setTool(tool);
        bool const left = m_random() % 2 == 0;
        QString const key = pick<QString>(
            {QStringLiteral("["), QStringLiteral("]"), QStringLiteral("<"), QStringLiteral(">")});
        SizerItem* const sizer = left ? item->leftSizer() : item->rightSizer();
        note("nudge " + key.toStdString() + " on the " + (left ? "left" : "right") + " handle of track " +
             std::to_string(track) + " slug at " + std::to_string(item->getSlug()->Start()));
        TIMELINE::SlugPtr const slug = item->getSlug();
        TIMELINE::SlugPtr const neighbour = meeting(slug, track, left);
        Places const before = places();
        int const index = m_stack.index();
        m_view.scene()->setFocusItem(sizer->hotspot());
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QCoreApplication::sendEvent(m_view.scene(), &press);
        if (std::string const broken = recordStep(index, true); !broken.empty())
            return broken;
        return checkTrim(tool, slug, track, left, neighbour, before);
    }

    std::string split()
    {
        setTool(Select);
        unsigned long const frame = m_random() % (m_view.getTimeLine()->Total() + 2);
        note("split at " + std::to_string(frame));
        int const before = m_stack.index();
        m_view.setFrame(m_view.getTimeLine(), frame);
        settle();
        m_view.splitAtScrubber();
        return recordStep(before, false);
    }

    // A click on a slug selects it (and what is linked to it); Delete removes the selection.
    std::string remove()
    {
        setTool(Select);
        int track = 0;
        SlugItem* const item = randomItem(track);
        if (item == nullptr)
            return undoRedo(true);
        if (item->boundingRect().width() < 10.0)
            return std::string();
        note("delete track " + std::to_string(track) + " slug at " +
             std::to_string(item->getSlug()->Start()));
        int const before = m_stack.index();
        QPointF const at = pixelOf(item, true, int(item->boundingRect().width() / 2.0));
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, toWindow(at));
        settle();
        QTest::keyClick(&m_view, Qt::Key_Delete);
        return recordStep(before, false);
    }

    // A click on a slug, then its nudge keys move it under the Select tool.
    std::string move()
    {
        setTool(Select);
        int track = 0;
        SlugItem* const item = randomItem(track);
        if (item == nullptr)
            return undoRedo(true);
        if (item->boundingRect().width() < 10.0)
            return std::string();
        bool const later = m_random() % 2 == 0;
        note(std::string("move track ") + std::to_string(track) + " slug at " +
             std::to_string(item->getSlug()->Start()) + (later ? " later" : " earlier"));
        QPointF const at = pixelOf(item, true, int(item->boundingRect().width() / 2.0));
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, toWindow(at));
        settle();
        int const before = m_stack.index();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier,
                        later ? QStringLiteral("]") : QStringLiteral("["));
        QCoreApplication::sendEvent(m_view.scene(), &press);
        return recordStep(before, false);
    }

    // An entry of the slugs' menu, as a right click at `at` offers it; null when it is not offered.
    QAction* menuEntry(std::unique_ptr<QMenu> const& menu, QString const& text) const
    {
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // A click on a slug selects it and what is linked to it; Ungroup from its menu unlinks them all.
    std::string ungroup()
    {
        setTool(Select);
        int track = 0;
        SlugItem* const item = randomItem(track);
        if (item == nullptr || item->boundingRect().width() < 10.0)
            return std::string();
        note("ungroup track " + std::to_string(track) + " slug at " +
             std::to_string(item->getSlug()->Start()));
        QPointF const at = pixelOf(item, true, int(item->boundingRect().width() / 2.0));
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, toWindow(at));
        settle();
        // The scrubber line takes a click on it.
        if (!item->isSelected())
            return std::string();
        int const before = m_stack.index();
        std::unique_ptr<QMenu> const menu = m_view.makeContextMenu(at);
        QAction* const entry = menuEntry(menu, QStringLiteral("Ungroup..."));
        if (entry == nullptr)
            return "a selected slug's menu offers no Ungroup";
        entry->trigger();
        return recordStep(before, false);
    }

    // A click on a picture slug and a Ctrl+click on a slug of the free track, then Group from the menu,
    // when it is offered: a sound that sits apart from its picture.
    std::string group()
    {
        setTool(Select);
        QList<TrackItem*> const bands = m_view.getTrackItems();
        QList<SlugItem*> const pictures = bands.at(0)->slugItems();
        QList<SlugItem*> const sounds = bands.at(2)->slugItems();
        if (pictures.isEmpty() || sounds.isEmpty())
            return std::string();
        SlugItem* const picture = pictures.at(int(m_random() % unsigned(pictures.size())));
        SlugItem* const sound = sounds.at(int(m_random() % unsigned(sounds.size())));
        if (picture->boundingRect().width() < 10.0 || sound->boundingRect().width() < 10.0)
            return std::string();
        note("group track 0 slug at " + std::to_string(picture->getSlug()->Start()) +
             " with track 2 slug at " + std::to_string(sound->getSlug()->Start()));
        QPointF const first = pixelOf(picture, true, int(picture->boundingRect().width() / 2.0));
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, toWindow(first));
        settle();
        QPointF const second = pixelOf(sound, true, int(sound->boundingRect().width() / 2.0));
        QTest::mouseClick(window(), Qt::LeftButton, Qt::ControlModifier, toWindow(second));
        settle();
        if (!picture->isSelected() || !sound->isSelected())
            return std::string();
        int const before = m_stack.index();
        std::unique_ptr<QMenu> const menu = m_view.makeContextMenu(second);
        QAction* const entry = menuEntry(menu, QStringLiteral("Group..."));
        if (entry == nullptr)
            return "a selected slug's menu offers no Group";
        if (!entry->isEnabled())
            return std::string();
        entry->trigger();
        return recordStep(before, false);
    }

    std::string zoom()
    {
        // Now and then out to half a pixel a frame first, where a one-frame slug shows no handles, and back.
        if (m_random() % 3 == 0) {
            note("zoom to half a pixel a frame");
            m_view.scaleTrackWidth(0.5);
            settle();
            for (TrackItem* band : m_view.getTrackItems())
                for (SlugItem* item : band->slugItems())
                    if (item->boundingRect().width() < 1.0 && item->leftSizer()->isVisible() &&
                        !item->leftSizer()->hotspot()->hasFocus() &&
                        !item->rightSizer()->hotspot()->hasFocus())
                        return "a slug narrower than a pixel shows its handles";
        }
        int const scale = pick<int>({1, 2, 3});
        note("zoom to " + std::to_string(scale) + " px a frame");
        m_view.scaleTrackWidth(double(scale));
        settle();
        if (state() != m_states.at(std::size_t(m_stack.index())))
            return "the zoom changed the sequence";
        return checkState();
    }

    TimelineGuiSettings& settings() { return m_settings; }

    TimelineView& m_view;
    QUndoStack& m_stack;
    TimelineGuiSettings& m_settings;
    std::mt19937 m_random;
    unsigned m_seed;
    std::vector<State> m_states;
    std::deque<std::string> m_steps;
};

} // namespace pellix::test
