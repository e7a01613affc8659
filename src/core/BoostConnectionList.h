#pragma once

#include <boost/signals2/connection.hpp>

#include <vector>

// The connections a follower holds to the object it follows, dropped together: all are disconnected, in
// the order added, by removeAll or when the list goes. Not locked: one thread at a time changes it.
class BoostConnectionList
{
public:
    BoostConnectionList() = default;
    ~BoostConnectionList() { disconnectAll(); }
    BoostConnectionList(BoostConnectionList const&) = delete;
    BoostConnectionList& operator=(BoostConnectionList const&) = delete;

    void add(boost::signals2::connection const& connection) { m_connections.push_back(connection); }

    // A copy of the connection at index; an empty connection for an index out of range.
    boost::signals2::connection get(int index) const
    {
        if (index < 0 || index >= count())
            return boost::signals2::connection();
        return m_connections[std::size_t(index)];
    }

    int count() const { return int(m_connections.size()); }

    void removeAll()
    {
        disconnectAll();
        m_connections.clear();
    }

private:
    void disconnectAll()
    {
        for (boost::signals2::connection connection : m_connections)
            connection.disconnect();
    }

    std::vector<boost::signals2::connection> m_connections;
};
