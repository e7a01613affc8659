#pragma once

#include "effects/ShortString.h"
#include "effects/ZarnEffectProperty.h"

#include <QByteArray>
#include <QList>

#include <boost/shared_ptr.hpp>

// One optional processing step of a clip's look. The rest of the system identifies an effect by its class
// id and kind, edits it through its properties, stores it as session XML beside its enabled flag, and keys
// caches by its key bytes; the clip's graph builders pick a component by the kind.
class ZarnImageEffect
{
public:
    // Fixed numbers; the gaps belong to no effect.
    enum AvailableEffects : int
    {
        AlchemyGroup = 0,
        Saturation = 1,
        UnsharpMask = 2,
        FilmGrain = 3,
        Hdr = 8,
        SMPTERestrictedValues = 9,
        HighPass = 11,
        Levels = 14,
        Lut3D = 15,
        CDL = 16,
        Lut1D = 17,
    };

    // What the unsupported effect reports: no kind.
    static constexpr int NoEffectKind = 65535;

    virtual ~ZarnImageEffect() = default;

    virtual boost::shared_ptr<ZarnImageEffect> copy() const = 0;
    virtual ShortString getName() const = 0;
    virtual ShortString getClassID() const = 0;
    virtual AvailableEffects getEffectId() const = 0;
    virtual QByteArray getSessionData() const = 0;
    virtual void setSessionData(QByteArray const& data) = 0;
    // What of the session data is there but would not read as its kind (a word where a number stands), in
    // words that name the value and what holds it; empty when all of it reads.
    virtual QString unreadableValue(QByteArray const& data) const
    {
        (void)data;
        return {};
    }
    virtual QByteArray getKey() const = 0;
    virtual bool supportsThumbnails() const = 0;
    virtual bool hasOCLImplementation() const = 0;
    // An effect without valid settings gets no processing component.
    virtual bool hasValidSettings() const = 0;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isImplemented() const { return true; }
    virtual bool isAvailableInQlm2() const { return true; }
    // Whether the effect counts for its stack's key.
    virtual bool isKeyEnabled() const { return isEnabled(); }
    virtual bool supportsPresets() const { return false; }
    virtual QList<boost::shared_ptr<ZarnEffectProperty>> getProperties() const { return {}; }
    virtual QList<int> getTemporalFrameNumberOffsets() const { return {}; }
    // Tracks of a multi-track clip whose frames the effect needs as further input.
    virtual QList<int> getFrameNumberTracks() const { return {}; }
    virtual bool canBeReordered() const { return true; }
};

using ZarnImageEffectPtr = boost::shared_ptr<ZarnImageEffect>;
