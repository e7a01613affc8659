#pragma once
// The simulated camera's side of file transfers: in-memory files, the camera's answers, and the faults a
// scenario asks for. Packets go out through the reply function the simulator gives.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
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
    // A tethered retrieve's file goes through the host's stream server on this port, from `pushFrom`, and
    // the camera says it is sent once the push is acknowledged; 0: the camera only says so.
    int pushPort = 0;
    std::string pushFrom = "127.0.0.1";
    int64_t pushFragment = 65536;
    std::map<std::string, long long> pushedBytes;     // path -> its push states and sends only these bytes
    std::map<std::string, std::string> pushedInstead; // path -> the camera file pushed in its place
    std::set<std::string> latePushes; // paths whose retrieve stays silent and whose file is pushed in place
                                      // of the next tethered retrieve's
    int pushFragmentDelayMs = 0;      // pause before each fragment of a push, as a camera busy recording
    bool pushesWhileRecording = false; // a push asked for while the camera records is sent at once, the
                                       // recording's stream notwithstanding
};

class CameraSimTransfers
{
public:
    using Reply = std::function<void(const std::string&, const std::string&, const std::vector<std::string>&)>;

    CameraSimTransfers(CameraSimTransferScenario scenario, Reply reply);
    ~CameraSimTransfers();
    CameraSimTransfers(const CameraSimTransfers&) = delete;
    CameraSimTransfers& operator=(const CameraSimTransfers&) = delete;

    // The host's stream port for the pushes of tethered retrieves, once it is known.
    void setPushPort(int port) { m_pushPort = port; }
    // Ends the pushes: the one under way is given up at its next step, the queued ones are dropped.
    void stopPushing();
    // The camera has one stream. A recording takes it: the push under way is broken off (it has stopped
    // sending when this returns) and the queued ones wait until the stream is released.
    void takeStream();
    void releaseStream();

    // True when the packet belonged to a transfer.
    bool handle(const CameraSimPacket& packet);
    std::string file(const std::string& path) const;
    void putFile(const std::string& path, const std::string& data);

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
    struct Push
    {
        std::string id; // the retrieve it answers
        std::string name;
        std::string data;
    };
    void sendRetrieveFragment(const std::string& id, Transfer& t);
    // Called under the lock: the file the retrieve of `t` pushes, as the scenario's faults say.
    void queuePush(const std::string& id, const Transfer& t);
    void pushLoop();
    void push(const Push& p);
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

    std::atomic<int> m_pushPort{0};
    std::mutex m_pushMutex;
    std::condition_variable m_pushWake;
    std::deque<Push> m_pushes;
    std::set<std::string> m_aborted; // retrieves the host aborted, under the push lock
    std::string m_heldPush;          // a late push's camera path, under the lock
    bool m_stopPushing = false;
    bool m_streamTaken = false; // a recording has the stream, under the push lock
    bool m_pushing = false;     // a push is sending, under the push lock
    std::thread m_pusher;
};
