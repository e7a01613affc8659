// The session of one media job and the chain that writes its pushed samples: one OP-Atom MXF file per
// track, in a folder the chain makes itself beside the asset's path and locks while it lives; a later chain
// for the same asset removes such a folder that no process holds.
#pragma once

#include "platform/avid/JobDefinition.h"

#include <atomic>
#include <string>

namespace MediaProcessor {

class MediaSession
{
public:
    explicit MediaSession(JobDefinition& job) : m_job(job) {}
    JobDefinition& job() { return m_job; }

private:
    JobDefinition& m_job;
};

// Removes the folders in `folder` whose names begin with the asset's name that a chain made and no process
// holds any more: what killed exports left. A folder without a chain's lock file is not ours and stays.
// Returns how many it removed.
int removeStaleMediaFolders(std::string const& folder, std::string const& asset);
// Whether a running chain writes the asset in `folder`: a folder of the asset's name, or of its name with a
// number, whose lock another holder keeps.
bool mediaFolderHeld(std::string const& folder, std::string const& asset);

namespace ChainProcessing {

class ChainManager
{
public:
    ChainManager(Core::SharedPtr<MediaSession> session, std::wstring name);
    ~ChainManager();
    ChainManager(ChainManager const&) = delete;
    ChainManager& operator=(ChainManager const&) = delete;

    void registerEventNotifier(IEventNotifier* notifier, std::int64_t progressInterval,
                               std::int64_t stateInterval);
    // Blocks until every track has ended and its file is complete, or until stop(); throws `Exception`
    // when a file cannot be made or written.
    void processing();
    void stop();

    // The folder the media went into; empty before processing made it.
    std::string mediaFolder() const;
    std::wstring const& name() const { return m_name; }

private:
    struct Muxer;

    void notifyState(ProcessingState::StateId state);

    Core::SharedPtr<MediaSession> m_session;
    std::wstring m_name;
    IEventNotifier* m_notifier = nullptr;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_folderMutex;
    std::string m_folder;
    // Held until the chain goes, so a later export can tell a killed one's folder from a running one's.
    int m_folderLock = -1;
};

} // namespace ChainProcessing

class IOFactory
{
public:
    static IOFactory& getInstance();
    Core::SharedPtr<MediaSession> createMediaSession(JobDefinition& job);
    Core::SharedPtr<ChainProcessing::ChainManager> createChainManager(Core::SharedPtr<MediaSession> session,
                                                                      std::wstring const& name);
};

} // namespace MediaProcessor
