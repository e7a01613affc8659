#pragma once

#include "effects/ZarnImageEffectBase.h"

#include <boost/make_shared.hpp>

// Marks a look as restricted to the SMPTE legal range; it has no settings and adds no component.
class ZarnImageSMPTERestrictedValuesEffect : public ZarnImageEffectBase
{
public:
    static constexpr char const* ClassId = "com.zarn.effect.smpte";
    static constexpr char const* Name = "SMPTE";

    ZarnImageSMPTERestrictedValuesEffect() : ZarnImageEffectBase(ClassId, Name, QStringLiteral("smpte")) {}

    boost::shared_ptr<ZarnImageEffect> create() const override
    {
        return boost::make_shared<ZarnImageSMPTERestrictedValuesEffect>();
    }
    AvailableEffects getEffectId() const override { return SMPTERestrictedValues; }
    bool supportsThumbnails() const override { return true; }
    bool hasOCLImplementation() const override { return true; }
    bool hasValidSettings() const override { return true; }
};
