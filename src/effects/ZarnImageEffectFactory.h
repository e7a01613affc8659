#pragma once

#include "effects/ZarnImageEffect.h"

#include <QString>

#include <boost/function.hpp>
#include <boost/make_shared.hpp>

#include <map>

// Makes effects again from their stored class ids; an id it does not know gives a placeholder that keeps
// the stored data.
class ZarnImageEffectFactory
{
public:
    using Creator = boost::function<boost::shared_ptr<ZarnImageEffect>()>;
    using EffectMap = std::map<QString, Creator>;

    template <typename T> struct MakeEffect
    {
        boost::shared_ptr<ZarnImageEffect> operator()() const { return boost::make_shared<T>(); }
    };

    // A new effect with its initial settings. An unknown id gives a ZarnImageUnsupportedEffect; one of 64
    // bytes of UTF-8 or more is cut to 63 and logged, since it comes from a file.
    static boost::shared_ptr<ZarnImageEffect> createImageEffect(QString const& classId);

    static EffectMap createEffectMap();

private:
    template <typename T> static void insert(EffectMap& map)
    {
        map[QString::fromLatin1(T::ClassId)] = MakeEffect<T>();
    }

    // Filled once during static initialisation and only read afterwards.
    static EffectMap const s_map;
};
