/*
 * Checks that the effect factory turns a class id string into the right effect object. A table
 * pairs known ids with the class, name, numeric kind and session data they must produce, and one
 * loop runs each row through the factory. Ids that match no entry, whether by letter case, origin,
 * length or non-ASCII characters, must still yield a usable placeholder object. That placeholder
 * has to carry its id and session data unchanged through copying and through lookup in an effect
 * stack, apart from the cut applied to overlong ids.
 */
#include "effects/ZarnImageEffectFactory.h"

#include "core/CapturedLog.h"
#include "effects/ZarnImage1DLutEffect.h"
#include "effects/ZarnImage3DLutEffect.h"
#include "effects/ZarnImageAlchemyGroupEffect.h"
#include "effects/ZarnImageCDLEffect.h"
#include "effects/ZarnImageEffectStack.h"
#include "effects/ZarnImageFilmGrainEffect.h"
#include "effects/ZarnImageHdrEffect.h"
#include "effects/ZarnImageHighPassEffect.h"
#include "effects/ZarnImageLevelsEffect.h"
#include "effects/ZarnImageSMPTERestrictedValuesEffect.h"
#include "effects/ZarnImageSaturationEffect.h"
#include "effects/ZarnImageUnsharpMaskEffect.h"
#include "effects/ZarnImageUnsupportedEffect.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct Row
{
    char const* classId;
    std::function<bool(ZarnImageEffect const&)> isClass;
    char const* name;
    // Compared as a prefix only, so it leaves the tag open and matches whether attributes,
    // children or a short close follow.
    char const* root;
    int kind;
};

// Wrapping the check in std::function lets rows for different classes share one array type. The
// cast works on a pointer, so a mismatch gives null instead of throwing; a class derived from T
// would pass too.
template <typename T> std::function<bool(ZarnImageEffect const&)> is()
{
    return [](ZarnImageEffect const& effect) { return dynamic_cast<T const*>(&effect) != nullptr; };
}

TEST(ZarnImageEffectFactoryTest, EveryClassIdMakesItsEffect)
{
    Row const rows[] = {
        {"com.zarn.effect.saturation", is<ZarnImageSaturationEffect>(), "Saturation", "<saturation", 1},
        {"com.zarn.effect.filmlook.v1", is<ZarnImageFilmGrainEffect>(), "Film Look", "<filmgrain", 3},
        {"com.zarn.effect.unsharpmask.v1", is<ZarnImageUnsharpMaskEffect>(), "Unsharp Mask", "<unsharpmask",
         2},
        {"com.zarn.effect.alchemygroup", is<ZarnImageAlchemyGroupEffect>(), "Alchemy Group", "<alchemy", 0},
        {"com.zarn.effect.highpass.v1", is<ZarnImageHighPassEffect>(), "High Pass Sharpen", "<highpass", 11},
        {"com.zarn.effect.levels.v1", is<ZarnImageLevelsEffect>(), "Levels", "<levels", 14},
        {"com.zarn.hdr", is<ZarnImageHdrEffect>(), "HDR", "<blend_type", 8},
        {"com.zarn.effect.cdl", is<ZarnImageCDLEffect>(), "CDL", "<cdl", 16},
        {"com.zarn.effect.lut1d", is<ZarnImage1DLutEffect>(), "1D LUT", "<lut1d", 17},
        {"com.zarn.effect.lut3d", is<ZarnImage3DLutEffect>(), "3D LUT Effect", "<lut3d", 15},
        {"com.zarn.effect.smpte", is<ZarnImageSMPTERestrictedValuesEffect>(), "SMPTE", "<smpte", 9},
    };
    // Ties the table to the factory's map: an id registered without a row here, or a row dropped
    // here, fails on the count before any row is tried.
    EXPECT_EQ(ZarnImageEffectFactory::createEffectMap().size(), std::size(rows));
    for (Row const& row : rows) {
        SCOPED_TRACE(row.classId);
        ZarnImageEffectPtr const effect =
            ZarnImageEffectFactory::createImageEffect(QString::fromLatin1(row.classId));
        // Must be fatal, because the lines below dereference the pointer.
        ASSERT_TRUE(effect);
        EXPECT_TRUE(row.isClass(*effect));
        EXPECT_STREQ(effect->getClassID().c_str(), row.classId);
        EXPECT_STREQ(effect->getName().c_str(), row.name);
        EXPECT_EQ(int(effect->getEffectId()), row.kind);
        EXPECT_TRUE(effect->getSessionData().startsWith(row.root)) << effect->getSessionData().constData();
        EXPECT_TRUE(effect->isImplemented());
    }
}

TEST(ZarnImageEffectFactoryTest, LookupIsExactAndCaseSensitive)
{
    auto const cdl = boost::dynamic_pointer_cast<ZarnImageCDLEffect>(
        ZarnImageEffectFactory::createImageEffect(QStringLiteral("com.zarn.effect.cdl")));
    ASSERT_TRUE(cdl);
    EXPECT_EQ(cdl->slope(), (std::vector<float>{1.0f, 1.0f, 1.0f}));
    // The id differs from the one above only in letter case, yet the result is the placeholder
    // rather than a null pointer or the CDL effect.
    EXPECT_TRUE(boost::dynamic_pointer_cast<ZarnImageUnsupportedEffect>(
        ZarnImageEffectFactory::createImageEffect(QStringLiteral("com.zarn.effect.CDL"))));
}

TEST(ZarnImageEffectFactoryTest, AnUnknownIdGivesAPlaceholderThatKeepsItsData)
{
    QString const id = QStringLiteral("com.elsewhere.effect.glow");
    ZarnImageEffectPtr const effect = ZarnImageEffectFactory::createImageEffect(id);
    ASSERT_TRUE(boost::dynamic_pointer_cast<ZarnImageUnsupportedEffect>(effect));
    EXPECT_STREQ(effect->getName().c_str(), "Unknown : com.elsewhere.effect.glow");
    EXPECT_STREQ(effect->getClassID().c_str(), "com.elsewhere.effect.glow");
    EXPECT_EQ(int(effect->getEffectId()), 65535);
    EXPECT_TRUE(effect->getKey().isEmpty());
    // Switching the placeholder on has no effect: it still reports itself as disabled afterwards.
    effect->setEnabled(true);
    EXPECT_FALSE(effect->isEnabled());
    EXPECT_FALSE(effect->isKeyEnabled());
    EXPECT_FALSE(effect->hasValidSettings());

    // The length is given explicitly so that the terminating zero counts as the twentieth byte.
    // The data is then neither valid XML nor a plain C string, and must come back byte for byte.
    QByteArray const stored("not <xml> at all \x01\x02", 20);
    effect->setSessionData(stored);
    EXPECT_EQ(effect->getSessionData(), stored);
    ZarnImageEffectPtr const copy = effect->copy();
    EXPECT_STREQ(copy->getClassID().c_str(), "com.elsewhere.effect.glow");
    EXPECT_EQ(copy->getSessionData(), stored);
    // Changing the original after the copy was made shows that the two do not share their session
    // data.
    effect->setSessionData("changed");
    EXPECT_EQ(copy->getSessionData(), stored);

    QList<boost::shared_ptr<ZarnEffectProperty>> const properties = effect->getProperties();
    ASSERT_EQ(properties.size(), 1);
    EXPECT_EQ(properties[0]->getValue(), QVariant(QStringLiteral("This effect is not supported.")));
}

TEST(ZarnImageEffectFactoryTest, OverlongIdsFromFilesAreCutAndLogged)
{
    CapturedLog const log;
    // 14 characters plus 80 make 94, so the id is cut to 63, leaving 49 of the x's. The name
    // spends 10 characters on its prefix first and therefore keeps only 53 characters of the id.
    QString const id = QStringLiteral("com.elsewhere.") + QString(80, QLatin1Char('x'));
    ZarnImageEffectPtr effect;
    ASSERT_NO_THROW(effect = ZarnImageEffectFactory::createImageEffect(id));
    EXPECT_EQ(effect->getClassID().toQString(), id.left(63));
    EXPECT_EQ(effect->getName().toQString(), (QStringLiteral("Unknown : ") + id).left(63));
    EXPECT_TRUE(log.contains("is too long, cut to 63 bytes"));
}

TEST(ZarnImageEffectFactoryTest, AnUnknownIdBeyondAsciiKeepsEveryCharacter)
{
    // The endings cover UTF-8 sequences of two, three and four bytes. The last one is a surrogate
    // pair in a QString, so a conversion that goes through Latin-1 or handles single units would
    // lose it.
    for (char const* text :
         {"com.acme.caf\xc3\xa9", "com.acme.\xe6\x97\xa5\xe6\x9c\xac", "com.acme.glow\xf0\x9f\x94\xa5"}) {
        QString const id = QString::fromUtf8(text);
        ZarnImageEffectPtr const effect = ZarnImageEffectFactory::createImageEffect(id);
        ASSERT_TRUE(boost::dynamic_pointer_cast<ZarnImageUnsupportedEffect>(effect));
        EXPECT_EQ(effect->getClassID().toQString(), id);
        EXPECT_EQ(effect->getName().toQString(), QStringLiteral("Unknown : ") + id);
        effect->setSessionData("<fx a=\"1\"/>");
        ZarnImageEffectPtr const copy = effect->copy();
        EXPECT_EQ(copy->getClassID().toQString(), id);
        EXPECT_EQ(copy->getClassID(), effect->getClassID());
        EXPECT_EQ(copy->getSessionData(), QByteArray("<fx a=\"1\"/>"));

        ZarnImageEffectStack stack;
        // Another effect goes in first so that the lookup has to pass a non-matching entry before
        // it finds the copy.
        stack.addEffect(boost::make_shared<ZarnImageCDLEffect>());
        stack.addEffect(copy);
        EXPECT_EQ(stack.getEffectWithClassId(id), copy) << text;
    }
}

} // namespace
