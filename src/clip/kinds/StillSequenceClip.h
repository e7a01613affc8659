#pragma once

#include "clip/FrameRefusal.h"
#include "clip/kinds/ClipBase.h"
#include "clip/kinds/StillSequenceCmd.h"
#include "clip/kinds/StillSequenceDiscovery.h"
#include "clip/kinds/StillSequenceFileMap.h"
#include "clip/kinds/StillSequenceSidecar.h"
#include "frames/Frame.h"
#include "frames/FrameRequest.h"
#include "look/ClipLookTypes.h"

#include <QStringList>

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class StillSequenceClipLookSettings;
namespace ZarnImageProcessing {
class StillImageFile;
}

namespace TOVA {

class TovaZarnImage;

// The clip of a numbered sequence of TIFF or DPX stills in one folder, one file a frame, opened from the
// path of any one of its files. The file map can be edited by commands, kept in a history for the sidecar.
class StillSequenceClip : public ClipBase
{
public:
    using File = StillSequenceFile;
    using FileMap = StillSequenceFileMap;
    using Changed = StillSequenceChanged;
    using Deleted = StillSequenceDeleted;
    using Inserted = StillSequenceInserted;
    using Moved = StillSequenceMoved;
    using Reversed = StillSequenceReversed;

    // A handle for the still-sequence editor; it owns nothing.
    struct FileMapTransaction
    {
        StillSequenceClip* clip = nullptr;
        bool committed = false;
        bool modified = false;
    };

    // The const file map with the file-map lock held for as long as the holder lives.
    class LockedFileMap
    {
    public:
        LockedFileMap(FileMap const& map, std::mutex& mutex) : m_map(map), m_lock(mutex) {}
        FileMap const& map() const { return m_map; }

    private:
        FileMap const& m_map;
        std::unique_lock<std::mutex> m_lock;
    };

    boost::signals2::signal<void(StillSequenceChange const&)> fileMapSignal;

    explicit StillSequenceClip(QString const& path);
    ~StillSequenceClip() override;
    int getClipType() const override { return 10; }

    // The extensions, with their dot, that the editor's file dialog offers for a sequence.
    static QStringList supportedExtensions();
    // Ends with "tiff", "tif" or "dpx", in any case (no dot needed).
    static bool isStillSequencePath(QString const& path);
    // Splits a sequence file name (or path) into the name ahead of the frame identifier (folders included),
    // the identifier and the extension; false, with the outputs untouched, when it does not match.
    static bool parseFilename(QString const& path, QString* name, zarn::FrameIdent* frame, QString* extension,
                              void* grammar);
    static bool findSequenceFiles(std::string const& folder, std::string const& name,
                                  zarn::FrameIdent const& ident, std::string const& extension,
                                  std::vector<std::string>& result);
    static std::string getHostImageCacheKey(std::string const& path, std::uint32_t pixelType);
    // Serialises the loading of file lists of every still-sequence clip.
    static std::mutex& m_mtxParser();

    // A new clip over the same path that opens the sequence again, with this clip's edits, looks, markers
    // and framing.
    boost::shared_ptr<Clip> copy(bool withSettings, bool) override;
    void copyMetadata(boost::shared_ptr<Clip> other) override;
    // The sidecar routes read and write through the sidecar's view of the clip.
    bool loadVmk() override;
    bool loadVmk(QString const& path) override;
    bool loadVmk(QByteArray const& data) override;
    bool saveToVmk() override;
    bool saveToVmk(QString const& path) override;
    bool saveToVmk(QByteArray& data) override;
    // Why the last save failed.
    QString getVmkErrorMessage() const override { return m_vmkErrorMessage; }
    // Its own sidecar in the master folder and beside it; while neither is there, also a file under the
    // name sequences and stills of its name shared before, where no other clip of its folder claims it.
    QStringList getVmkPaths() const override;
    // The files under the shared name in the master folder (when one is given) and beside the clip, while
    // the clip has no sidecar of its own in either.
    std::vector<StillSidecar::SharedSidecar> sharedSidecars(QString const& master) const;
    QList<boost::shared_ptr<Clip>> getMarkedFramesAsClips() override;
    QString name() const override { return m_name.isEmpty() ? m_baseName : m_name; }
    void setName(QString const& name) override { m_name = name; }
    long getHandleInSize() const override { return long(m_handleIn); }
    long getHandleOutSize() const override { return long(m_handleOut); }
    void setHandleInSize(unsigned long size) override { m_handleIn = size; }
    void setHandleOutSize(unsigned long size) override { m_handleOut = size; }
    void setPosterFrame(long frame) override;
    long getPosterFrame() const override { return long(m_posterFrame); }
    // The base key followed by "gamma:colour space" of the active look, whatever look is passed.
    std::string getKey(unsigned long const& frame, boost::shared_ptr<ClipLookSettings> const& look,
                       boost::shared_ptr<HdrBlendSettings> const& hdr,
                       boost::shared_ptr<ClipFramingSettings> const& framing) override;
    using ClipBase::getKey;
    bool getPreferredTimeCode(::TimeCode& code, long frame) const override;
    bool getAbsoluteTimeCode(::TimeCode& code, long frame) const override;
    bool getEdgeTimeCode(::TimeCode& code, long frame) const override;

    // Source size, frames, timing.
    QSize frame_size(Mode) const override { return m_sourceSize; }
    long frame_count() const override { return long(m_frameCount); }
    framerate_t frame_rate() const override { return m_frameRate; }
    framerate_t frame_rate_ex() const override { return m_frameRate; }
    framerate_t timecode_frame_rate() const override { return m_frameRate; }
    void set_frame_rate(framerate_t rate) override;
    long getTransientId() const override { return long(m_transientId); }
    long getIn() const override { return long(m_in); }
    long getOut() const override { return long(m_out); }
    void setIn(unsigned long frame) override;
    void setOut(unsigned long frame) override;
    void setInAndOut(long in, long out) override;
    // The saved cut is kept past the last file of a sequence that holds fewer files now; those frames show
    // black, and later edits may reach as far as the cut or the files, the longer.
    void setSavedInAndOut(long in, long out) override;
    bool fileHoldsFrame(long frame) const override;
    long getFirstFrame() const override { return long(m_firstFrame); }
    long getLastFrame() const override { return long(m_lastFrame); }

    // Looks: only still-sequence looks are taken.
    boost::shared_ptr<ClipLookSettings> getMetaLookSettings() const override { return m_metaLook; }
    boost::shared_ptr<ClipLookSettings> getLookSettings() const override { return m_activeLook; }
    void setLookSettings(boost::shared_ptr<ClipLookSettings> const& look) override;
    boost::shared_ptr<ClipLookSettings> getLookById(QString id) override;
    boost::shared_ptr<ClipLookSettings> addNewLook(bool) override;
    void addLook(boost::shared_ptr<ClipLookSettings> const& look) override;
    void removeLook(boost::shared_ptr<ClipLookSettings> const& look) override;
    void setActiveLook(boost::shared_ptr<ClipLookSettings> const& look) override;
    QList<boost::shared_ptr<ClipLookSettings>> getLooks() const override { return m_looks; }
    void setLooks(QList<boost::shared_ptr<ClipLookSettings>> const& looks) override;
    ClipLookTypes::ColorSpaceType colorSpace() const;
    void setColorSpace(ClipLookTypes::ColorSpaceType space);
    ClipLookTypes::GammaCurveType gammaCurve() const;
    void setGammaCurve(ClipLookTypes::GammaCurveType curve);
    // The colour maths' space of a look's colour space and gamma; NONE for a part it has no curve or gamut
    // of.
    static pixel::ColorSpace pixelColorSpace(ClipLookTypes::ColorSpaceType space,
                                             ClipLookTypes::GammaCurveType curve);

    // File map and editing.
    FileMap& fileMap() { return m_fileMap; }
    FileMap const& fileMap() const { return m_fileMap; }
    LockedFileMap acquireFileMapLock() const { return LockedFileMap(m_fileMap, m_fileMapLock); }
    std::mutex& fileMapMutex() const { return m_fileMapLock; }
    // Empty when no file stands at the frame.
    QString getFilenameForFrame(std::int64_t frame) const;
    void setFileMap(FileMap const& map);
    FileMapTransaction getFileMapTransaction();
    void revertFileMapTransaction();
    void commitFileMapTransaction();
    bool isFileMapTransactionOpen() const { return m_transactionOpen; }
    // True when applied (and recorded). An integrity check that fails throws std::runtime_error.
    bool applyCmd(StillSequenceCmd const& cmd);
    // Replays a stored history in order; stops at the first step that is refused or throws. Gives the
    // number of commands applied.
    std::size_t replayCmds(std::vector<StillSequenceCmd> const& cmds);
    std::vector<StillSequenceCmd> const& commandHistory() const { return m_history; }
    void announce(StillSequenceChange const& change) { fileMapSignal(change); }

    // Frames on request: the image is handed back at once and decoded on the decoder's thread.
    virtual boost::shared_ptr<TovaZarnImage> getFrame(CLIP::frame_t const& request);
    FrameList getFrameList(CLIP::frame_t const& request) override;
    Frame getFittedFrame(CLIP::frame_t const& request) override;

    // The frame's graph: file source, colour conversion, crop and fit, rotation, flip, effects. A clip that
    // is not held by a shared pointer throws boost::bad_weak_ptr when the colour conversion is built.
    NodePtr createDecodeGraph(Context* context, FrameContext const& request, std::string& key,
                              unsigned long& width, unsigned long& height) override;

    // The load error, else the colour conversion that the last graph refused.
    QString error_text() const override;
    QString frameError() const override;
    // Frame numbers held by two or more files (s_001.tif and s_0001.tif), and which one each frame takes.
    QString getWarningText() const override { return m_numberClashes; }
    // Whether a file written at the path would be one of the sequence's frames when it is opened again.
    bool wouldTake(QString const& path) const;
    // Records that frames cannot convert from `from` to `to` (named `toText` when given); true (and logged)
    // only the first time for that pair, so that a refused sequence does not log every frame it is asked for.
    bool refuseConversion(pixel::ColorSpace const& from, pixel::ColorSpace const& to,
                          QString const& toText = QString());
    // A graph that converts again ends the error (a refusal stays remembered, so it logs no more).
    void clearRefusedConversion();

    QSize source_size() const override { return m_sourceSize; }
    void setCustomSize(QSize const& size) override { m_customSize = size; }
    QSize customSize() const override { return m_customSize; }

protected:
    bool hasSidecar() const override { return true; }

private:
    bool loadFileList(QString const& path);
    void readOpenedFile(QString const& path);
    void readSequenceHeader(QString const& opened, ZarnImageProcessing::StillImageFile const& openedFile);
    // The frame count and last frame follow the map after a commit or an edit outside a transaction.
    void followFileMap();

    bool timeCodeFromMetadata(int key, ::TimeCode& code, long frame) const;
    void copyPlainFieldsTo(StillSequenceClip& other) const;

    QString m_vmkErrorMessage;
    std::uint64_t m_transientId = 0;
    std::uint64_t m_handleIn = 0;
    std::uint64_t m_handleOut = 0;
    std::int64_t m_posterFrame = 0;
    QString m_baseName;
    QString m_name;
    QSize m_sourceSize{-1, -1};
    QSize m_customSize;
    std::int64_t m_in = 0;
    std::int64_t m_out = 0;
    std::int64_t m_firstFrame = 0;
    std::int64_t m_lastFrame = 0;
    std::uint64_t m_frameCount = 0;
    // The last frame of a saved cut past the last file; 0 when the files hold the cut.
    std::int64_t m_savedLast = 0;
    // The last frame an edit may reach: the files' or the saved cut's.
    std::int64_t editLast() const;
    boost::shared_ptr<ClipLookSettings> m_activeLook;
    boost::shared_ptr<ClipLookSettings> m_metaLook;
    QList<boost::shared_ptr<ClipLookSettings>> m_looks;
    framerate_t m_frameRate{24000, 1001, 24000.0 / 1001.0};
    FileMap m_fileMap;
    FileMap m_savedFileMap;
    bool m_transactionOpen = false;
    std::vector<StillSequenceCmd> m_history;
    mutable std::mutex m_fileMapLock;
    // What the last graph refused: decode threads write it, the GUI reads it.
    FrameRefusal m_refusal;
    QString m_numberClashes;
    // How the sequence's files are written, found at opening: what a render may not write beside it.
    StillSequenceWriting m_writing;
};

} // namespace TOVA
