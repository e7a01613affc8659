#pragma once

#include <boost/function.hpp>
#include <map>
#include <vector>

class QObject;
class QWindow;

// One entry of a window's list: the view that registered and what to call.
struct ViewAction
{
    QObject const* view = nullptr;
    boost::function<void()> function;
};

// Keeps, per window, the actions to run when that window's device pixel ratio changes.
class RetinaObserver
{
public:
    static RetinaObserver& shared();

    void observe(QWindow* window, QObject const* view, boost::function<void()> function);
    void stopObserving(QWindow* window, QObject const* view);
    // Runs the window's actions, in order, when the two factors differ.
    void didChangeRetina(QWindow* window, double oldFactor, double newFactor);

    bool isObserving(QWindow* window) const { return m_actions.count(window) != 0; }

private:
    std::map<QWindow*, std::vector<ViewAction>> m_actions;
};
