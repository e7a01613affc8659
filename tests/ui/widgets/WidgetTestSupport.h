#pragma once

#include "core/WidgetApplication.h"
#include "core/ZarnResources.h"
#include "ui/widgets/TovaApplicationStyle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

// The suite's application object, with the compiled-in pictures registered and the programs' style, so
// every case sees the controls as a user does, whichever ran first.
inline QApplication* widgetsApp()
{
    QApplication* app = testapplication::shared<QApplication>("test_ui_widgets");
    static bool const resources = [] {
        ZarnResourcesInit();
        TovaApplicationStyle::ensureApplied();
        return true;
    }();
    (void)resources;
    return app;
}

// How many opaque pixels of an arrow picture a grabbed button does not show in the arrow's grey. The
// picture starts inside the button's frame (an offset of up to 3 pixels is searched); antialiased edges
// (partly transparent) are not compared.
inline int arrowMisses(QImage const& grabbed, QImage const& arrow)
{
    QImage const shown = grabbed.convertToFormat(QImage::Format_ARGB32);
    int best = arrow.width() * arrow.height();
    for (int dy = 0; dy <= 3; ++dy) {
        for (int dx = 0; dx <= 3; ++dx) {
            int misses = 0;
            for (int y = 0; y + dy < shown.height() && y < arrow.height(); ++y) {
                for (int x = 0; x + dx < shown.width() && x < arrow.width(); ++x) {
                    if (qAlpha(arrow.pixel(x, y)) == 255 && std::abs(qRed(shown.pixel(x + dx, y + dy)) - 190) > 4)
                        ++misses;
                }
            }
            best = std::min(best, misses);
        }
    }
    return best;
}

// The application exists before any widget member of a fixture is made.
class WidgetsTest : public ::testing::Test
{
protected:
    WidgetsTest() { widgetsApp(); }
    void SetUp() override { ASSERT_NE(widgetsApp(), nullptr); }
};

// Sends a wheel event and tells whether the widget took it. One left unaccepted is what the toolkit hands
// on to the parent widgets (the window system's path, which a test cannot drive without private headers).
inline bool sendWheel(QWidget* widget, QPoint const& angleDelta, QPoint pos = QPoint(-1, -1))
{
    if (pos.x() < 0) {
        pos = widget->rect().center();
    }
    QWheelEvent event(QPointF(pos), QPointF(widget->mapToGlobal(pos)), QPoint(), angleDelta, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// A pointer move without a button held.
inline void hover(QWidget* widget, QPoint const& pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// A tall scroll area holding one control at its top, below a line edit that holds the focus at first.
struct ScrollHost
{
    explicit ScrollHost(QWidget* control);
    int scrolled() const;
    void rewind();

    QScrollArea area;
};

inline QPoint wheelUp()
{
    return {0, 120};
}

inline QPoint wheelRight()
{
    return {-120, 0};
}

// A left-button drag in steps, as mouse events with the button held.
inline void drag(QWidget* widget, QPoint const& from, QPoint const& to, int steps = 5,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mousePress(widget, Qt::LeftButton, modifiers, from);
    for (int i = 1; i <= steps; ++i) {
        QPoint const at = from + (to - from) * i / steps;
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         modifiers);
        QApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, modifiers, to);
}

// Runs action once the given dialog is the active modal window (for keys sent into exec()). The dialog is
// rejected after 10 s if that never happens, so a failing test cannot hang.
inline void whenActiveModal(QWidget* dialog, std::function<void(QWidget*)> action)
{
    QPointer<QWidget> target(dialog);
    auto* poll = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(poll, &QTimer::timeout, [poll, clock, target, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (target && modal == target && QApplication::activeWindow() != target) {
            // The offscreen platform does not activate a window shown again that it still counts as
            // focused, so the widget side is told directly.
            target->activateWindow();
            QApplication::setActiveWindow(target);
        }
        bool const ready = target && modal == target && QApplication::activeWindow() == target;
        if (ready || clock->elapsed() > 10000 || !target) {
            poll->stop();
            poll->deleteLater();
            delete clock;
            if (ready) {
                action(target);
            } else if (target && target->isVisible()) {
                QWidget* modal = QApplication::activeModalWidget();
                QWidget* active = QApplication::activeWindow();
                ADD_FAILURE() << "dialog never became the active modal window: modal "
                              << (modal ? modal->metaObject()->className() : "none") << ", active "
                              << (active ? active->metaObject()->className() : "none") << ", visible "
                              << target->isVisible();
                QMetaObject::invokeMethod(target, "reject");
            }
        }
    });
    poll->start(5);
}

// Counts pixels whose channels differ from the reference by more than the tolerance.
inline int differingPixels(QImage const& actual, QImage const& reference, int tolerance)
{
    QImage const a = actual.convertToFormat(QImage::Format_ARGB32);
    QImage const b = reference.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size()) {
        return a.width() * a.height() + 1;
    }
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            QRgb const p = a.pixel(x, y);
            QRgb const q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance || std::abs(qAlpha(p) - qAlpha(q)) > tolerance) {
                ++count;
            }
        }
    }
    return count;
}

inline ScrollHost::ScrollHost(QWidget* control)
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* first = new QLineEdit;
    layout->addWidget(first);
    layout->addWidget(control);
    layout->addSpacing(2000);
    area.setWidget(content);
    area.resize(250, 200);
    area.show();
    area.activateWindow();
    first->setFocus();
}

inline int ScrollHost::scrolled() const
{
    return area.verticalScrollBar()->value();
}

inline void ScrollHost::rewind()
{
    area.verticalScrollBar()->setValue(0);
}
