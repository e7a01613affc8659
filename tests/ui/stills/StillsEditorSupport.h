// Generated DPX sequences and a user's mouse and keys on the still-sequence editor.
#pragma once

#include "clip/kinds/StillSequenceClip.h"
#include "support/StillSequenceFixture.h"
#include "support/TempDir.h"
#include "ui/stills/Editor.h"
#include "ui/stills/View.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <boost/make_shared.hpp>

#include <filesystem>
#include <memory>
#include <string>

namespace stillstest {

// A 16-bit DPX sequence of n frames named shot.0000000.dpx on; long ones share one file through hard
// links, which the sequence's listing cannot tell apart.
struct Sequence
{
    explicit Sequence(int n, int w = 16, int h = 8)
    {
        for (int i = 0; i < n; ++i) {
            std::string const path = name(i);
            if (n > 64 && i > 0)
                std::filesystem::create_hard_link(name(0), path);
            else
                pellix::test::writeStill(path, w, h, i);
        }
        clip = boost::make_shared<TOVA::StillSequenceClip>(QString::fromStdString(name(0)));
    }
    std::string name(int i) const
    {
        return dir.file("shot." + std::to_string(10000000 + i).substr(1) + ".dpx");
    }
    QString fileName(int i) const
    {
        return QString::fromStdString(std::filesystem::path(name(i)).filename().string());
    }
    // The file names in the clip's order.
    QStringList names() const
    {
        QStringList out;
        auto const locked = clip->acquireFileMapLock();
        for (auto const& file : locked.map().get<TOVA::ByPos>())
            out << file.fileName;
        return out;
    }
    // The names of the original frames, in the order given.
    QStringList namesOf(std::vector<int> const& frames) const
    {
        QStringList out;
        for (int i : frames)
            out << fileName(i);
        return out;
    }

    pellix::test::TempDir dir;
    boost::shared_ptr<TOVA::StillSequenceClip> clip;
};

// The editor over a sequence inside an open transaction, shown offscreen.
struct EditorHarness
{
    explicit EditorHarness(boost::shared_ptr<TOVA::StillSequenceClip> const& clip, QSize size = {700, 600})
        : transaction(
              boost::make_shared<TOVA::StillSequenceClip::FileMapTransaction>(clip->getFileMapTransaction())),
          editor(std::make_unique<plx::still_sequence::Editor>(clip, transaction))
    {
        editor->resize(size);
        editor->show();
        // The first layout moves the rows into place over 200 ms; a press before that can miss them on a
        // loaded machine.
        static_cast<void>(QTest::qWaitForWindowExposed(editor.get()));
        settle(260);
    }
    ~EditorHarness()
    {
        editor.reset();
        if (transaction->clip && !transaction->committed)
            transaction->clip->revertFileMapTransaction();
    }

    plx::still_sequence::View* view() const { return editor->view(); }

    // Lets the load pass and the row labels run.
    static void settle(int ms = 60) { QTest::qWait(ms); }

    QPoint at(int displayRow) const
    {
        int const pitch = view()->thumbnailH() + 6;
        return view()->mapFromScene(QPointF(-200, displayRow * pitch + pitch / 2));
    }
    void mouse(QEvent::Type type, int displayRow, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = {})
    {
        QPoint const p = at(displayRow);
        Qt::MouseButtons const held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, p, view()->viewport()->mapToGlobal(p), button, held, modifiers);
        QApplication::sendEvent(view()->viewport(), &event);
    }
    void press(int displayRow, Qt::KeyboardModifiers modifiers = {})
    {
        mouse(QEvent::MouseButtonPress, displayRow, Qt::LeftButton, modifiers);
    }
    void rightClick(int displayRow)
    {
        mouse(QEvent::MouseButtonPress, displayRow, Qt::RightButton);
        editor->menu()->hide();
    }
    void moveTo(int displayRow)
    {
        QPoint const p = at(displayRow);
        QMouseEvent event(QEvent::MouseMove, p, view()->viewport()->mapToGlobal(p), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view()->viewport(), &event);
    }
    void drop(int displayRow)
    {
        moveTo(displayRow);
        mouse(QEvent::MouseButtonRelease, displayRow, Qt::LeftButton);
    }
    // A press on the first row and a Shift press on the last: the selection a user builds.
    void select(int firstDisplayRow, int lastDisplayRow)
    {
        press(firstDisplayRow);
        if (lastDisplayRow != firstDisplayRow)
            press(lastDisplayRow, Qt::ShiftModifier);
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(view(), key, modifiers);
    }
    QStringList rowTexts() const
    {
        QStringList out;
        for (int row = 0; row < int(editor->items().size()); ++row)
            out << editor->getRowText(row);
        return out;
    }

    boost::shared_ptr<TOVA::StillSequenceClip::FileMapTransaction> transaction;
    std::unique_ptr<plx::still_sequence::Editor> editor;
};

} // namespace stillstest
