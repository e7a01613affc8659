#pragma once

#include <boost/signals2/signal.hpp>
#include <boost/type_traits/function_traits.hpp>

#include <atomic>
#include <cstddef>
#include <type_traits>
#include <utility>

// A boost signal that is made when its first slot connects. A long cut holds a clip and slugs per event,
// each with a score of signals of which most are never listened to; a made signal costs a few hundred
// bytes even with no slot. Until a slot connects, emitting answers what the empty signal answers (for a
// combiner, its answer over no slots) without making it. Connecting and emitting are as safe from several
// threads as the signal's own are.
template <typename Signature,
          typename Combiner =
              boost::signals2::optional_last_value<typename boost::function_traits<Signature>::result_type>>
class LazySignal
{
public:
    using signal_type = boost::signals2::signal<Signature, Combiner>;
    using result_type = typename signal_type::result_type;
    using slot_type = typename signal_type::slot_type;

    LazySignal() = default;
    ~LazySignal() { delete m_signal.load(std::memory_order_acquire); }
    LazySignal(LazySignal const&) = delete;
    LazySignal& operator=(LazySignal const&) = delete;

    template <typename... Arguments> boost::signals2::connection connect(Arguments&&... arguments)
    {
        return made().connect(std::forward<Arguments>(arguments)...);
    }

    template <typename... Arguments> result_type operator()(Arguments&&... arguments) const
    {
        if (signal_type* const signal = m_signal.load(std::memory_order_acquire))
            return (*signal)(std::forward<Arguments>(arguments)...);
        return unheard();
    }

    std::size_t num_slots() const
    {
        signal_type const* const signal = m_signal.load(std::memory_order_acquire);
        return signal ? signal->num_slots() : 0;
    }
    bool empty() const
    {
        signal_type const* const signal = m_signal.load(std::memory_order_acquire);
        return !signal || signal->empty();
    }
    void disconnect_all_slots()
    {
        if (signal_type* const signal = m_signal.load(std::memory_order_acquire))
            signal->disconnect_all_slots();
    }
    // The signal itself, made if it is not yet: for what only a signal does (a slot that is a signal).
    signal_type& made()
    {
        signal_type* signal = m_signal.load(std::memory_order_acquire);
        if (signal)
            return *signal;
        auto* const fresh = new signal_type;
        if (m_signal.compare_exchange_strong(signal, fresh, std::memory_order_acq_rel))
            return *fresh;
        // Another thread made it first.
        delete fresh;
        return *signal;
    }

private:
    using SlotResult = typename boost::function_traits<Signature>::result_type;

    static result_type unheard()
    {
        if constexpr (std::is_void_v<result_type>) {
            return;
        } else {
            // The combiner over no slots: an empty range of what slots answer.
            using Answer = std::conditional_t<std::is_void_v<SlotResult>, int, SlotResult>;
            Answer const* const none = nullptr;
            return Combiner()(none, none);
        }
    }

    std::atomic<signal_type*> m_signal{nullptr};
};
