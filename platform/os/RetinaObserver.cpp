/*
 * Keeps callbacks per window in one shared map and runs them when the pixel ratio changes. The
 * window pointer serves only as a key and is never dereferenced.
 */
#include "platform/os/RetinaObserver.h"

RetinaObserver& RetinaObserver::shared()
{
    static RetinaObserver observer;
    return observer;
}

void RetinaObserver::observe(QWindow* window, QObject const* view, boost::function<void()> function)
{
    m_actions[window].push_back({view, std::move(function)});
}

void RetinaObserver::stopObserving(QWindow* window, QObject const* view)
{
    // For an unknown window this makes an empty list, which the erase below removes again, as
    // isObserving() counts a bare key as observed.
    auto& list = m_actions[window];
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->view == view) {
            list.erase(it);
            // One entry goes per call: a view registered twice must stop twice.
            break;
        }
    }
    if (list.empty())
        m_actions.erase(window);
}

void RetinaObserver::didChangeRetina(QWindow* window, double oldFactor, double newFactor)
{
    if (oldFactor == newFactor)
        return;
    auto const it = m_actions.find(window);
    if (it == m_actions.end())
        return;
    // A copy: a callback may stop observing.
    std::vector<ViewAction> const actions = it->second;
    for (ViewAction const& action : actions)
        action.function();
}
