#pragma once

#include "clip/kinds/ClipBase.h"

#include <memory>

namespace K7QSDK {
class Clip;
} // namespace K7QSDK

namespace TOVA {

// Stand-in until the clip kinds are built: a raw camera clip opened through the raw-clip SDK, with its
// frame size and count. A file that fails to open still gives a clip that is not loaded.
class K7QClip : public ClipBase
{
public:
    K7QClip(QString const& path, bool const& addCameraMarkers, int colorVersion, char const* sourceFile,
            int sourceLine);
    ~K7QClip() override;
    int getClipType() const override { return 2; }
    boost::shared_ptr<Clip> copy(bool, bool) override;

    K7QSDK::Clip* getClip() const { return m_sdkClip.get(); }

protected:
    bool hasSidecar() const override { return true; }

private:
    std::unique_ptr<K7QSDK::Clip> m_sdkClip;
};

} // namespace TOVA
