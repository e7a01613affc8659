#pragma once
// The simulated camera's side of file transfers: in-memory files, the camera's answers, and the faults a
// scenario asks for. Packets go out through the reply function the simulator gives.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct CameraSimPacket;

struct CameraSimTransferScenario
{
    std::map<std::string, std::string> files; // path -> contents
    std::string mediaFolder;                  // when set, its files are served as "/<relative path>" and
                                              // stores and deletes reach it
    int offer = 3072;                         // fragment size the camera offers for a store, in characters
    int storeError = 0;                       // answer code for every store request
    bool pauseFirstStore = false;             // pause and resume after the first stored fragment
    bool oversizedFragment = false;           // a retrieve sends one byte more than it announced
    bool negativeSize = false;                // a retrieve announces a size of -5
    long long statedSize = -1;                // when set, the size a retrieve announces, whatever it holds
    bool tetheredData = false;                // a tethered retrieve also sends a data fragment
    std::set<std::string> silentRetrieves;    // paths whose retrieve is answered, then no data ever comes
    int fragmentDelayMs = 0;                  // pause before each retrieve fragment, as a slow link
    std::map<std::string, int> entryFlags;    // listing flags by path (1 folder, 2 readable, 4 writable);
                                              // others list as readable and writable
    std::map<std::string, std::string> listings; // folder path -> listing text answered as it stands
};

class CameraSimTransfers
{
public:
    using Reply = std::function<void(const std::string&, const std::string&, const std::vector<std::string>&)>;

    CameraSimTransfers(CameraSimTransferScenario scenario, Reply reply);

    // True when the packet belonged to a transfer.
    bool handle(const CameraSimPacket& packet);
    std::string file(const std::string& path) const;

    static std::string base64Encode(const std::string& bytes);
    static bool base64Decode(const std::string& text, std::string& out);

private:
    struct Transfer
    {
        std::string path;
        std::string data;
        size_t expected = 0;
        size_t nextFragment = 0;
        bool tethered = false;
    };
    void sendRetrieveFragment(const std::string& id, Transfer& t);
    void loadMediaFolder();
    // The folder's listing as an encoded value list of flags and names; called under the lock.
    std::string listing(const std::string& folder) const;
    void storeInMediaFolder(const std::string& path, const std::string& data) const;
    void removeFromMediaFolder(const std::string& path) const;

    CameraSimTransferScenario m_scenario;
    Reply m_reply;
    mutable std::mutex m_mutex;
    std::map<std::string, Transfer> m_stores;
    std::map<std::string, Transfer> m_retrieves;
};
