#pragma once

#include <boost/signals2/connection.hpp>
#include <vector>

// Connections an object drops together: all are disconnected, in order, when the list goes.
class BoostConnectionList
{
public:
    BoostConnectionList() = default;
    ~BoostConnectionList() { removeAll(); }
    BoostConnectionList(BoostConnectionList const&) = delete;
    BoostConnectionList& operator=(BoostConnectionList const&) = delete;

    void add(boost::signals2::connection const& connection) { m_connections.push_back(connection); }

    void removeAll()
    {
        for (auto& connection : m_connections)
            connection.disconnect();
        m_connections.clear();
    }

    std::size_t size() const { return m_connections.size(); }

private:
    std::vector<boost::signals2::connection> m_connections;
};
