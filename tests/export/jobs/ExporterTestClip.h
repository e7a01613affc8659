// A clip for the exporter base tests: a path, and time codes that differ between edge and absolute.
#pragma once

#include "clip/kinds/ClipBase.h"
#include "time/TimeCode.h"

#include <boost/shared_ptr.hpp>

class ExporterTestClip : public TOVA::ClipBase
{
public:
    explicit ExporterTestClip(QString const& path) : ClipBase(path) {}

    bool getAbsoluteTimeCode(TimeCode& code, long frame) const override
    {
        code.setFromFrameNum(24.0f, std::int32_t(10 * 3600 * 24 + frame));
        return true;
    }
    bool getEdgeTimeCode(TimeCode& code, long frame) const override
    {
        code.setFromFrameNum(24.0f, std::int32_t(3600 * 24 + frame));
        return true;
    }
    bool saveToVmk() override { return true; }
};

inline boost::shared_ptr<ExporterTestClip> exporterClip(QString const& path)
{
    return boost::shared_ptr<ExporterTestClip>(new ExporterTestClip(path));
}
