// A QLM2 look whose effect stack holds effects that colour version does not offer (saturation, CDL), in
// the assembled window: an edit of another control leaves them as they were, in the look and in the
// sidecar it saves, which a fresh clip object reads back from disk.
#include "MainWindowClips.h"

#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "effects/ZarnImageEffectFactory.h"
#include "effects/ZarnImageEffectStack.h"
#include "effects/ZarnImageSaturationEffect.h"
#include "grading/ColorCorrection.h"
#include "look/ClipLookSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace mainwindowtest;

using MainWindowQlm2EffectsTest = MainWindowClipsTest;

boost::shared_ptr<ZarnImageSaturationEffect> saturationOf(TOVA::Clip& clip)
{
    auto const stack = clip.getLookSettings() ? clip.getLookSettings()->getEffectStack() : nullptr;
    return stack ? boost::dynamic_pointer_cast<ZarnImageSaturationEffect>(
                       stack->getEffectWithClassId(QStringLiteral("com.zarn.effect.saturation")))
                 : nullptr;
}

TEST_F(MainWindowQlm2EffectsTest, AnEditOfAnotherControlKeepsAnEffectTheColourVersionDoesNotOffer)
{
    QString const path = rawClip(QStringLiteral("qlm2"));
    QString sidecar;
    {
        // The sidecar as an earlier session saved it: saturation 1.4, switched on.
        boost::shared_ptr<TOVA::Clip> const made = ClipFactory::clip(path, 0);
        ASSERT_TRUE(made && made->is_loaded());
        ASSERT_EQ(made->getLookSettings()->ColorVersion().get(), ClipLookTypes::ColorVersionQlm2);
        auto saturation = saturationOf(*made);
        if (!saturation) {
            saturation = boost::dynamic_pointer_cast<ZarnImageSaturationEffect>(
                ZarnImageEffectFactory::createImageEffect(QStringLiteral("com.zarn.effect.saturation")));
            ASSERT_TRUE(saturation);
            made->getLookSettings()->getEffectStack()->addEffect(saturation);
        }
        saturation->setValue(1.4f);
        saturation->setEnabled(true);
        ASSERT_TRUE(made->saveToVmk());
        sidecar = made->getVmkPath(QString());
        ASSERT_TRUE(QFileInfo::exists(sidecar));
    }
    QDateTime const saved = QFileInfo(sidecar).lastModified();

    WiredWindow w;
    ASSERT_TRUE(w.startShownActive());
    TovaMainWindow& window = *w.window;
    openFromFileBrowser(w, path);
    if (HasFatalFailure())
        return;
    Clipptr_t const clip = w.viewer->getCurrentClip();
    ColorCorrection* const grading = Access::colorCorrection(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grading->getCurrentClip() == clip; }, 60000));
    auto const shown = saturationOf(*clip);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isEnabled()) << "showing the look switched its saturation off";

    // The exposure, as the grading controls change it.
    ClipLookSettings& look = *clip->getLookSettings();
    grading->onExposureAdjustDelta(look.ExposureAdjust().get(), -0.5);
    EXPECT_TRUE(shown->isEnabled()) << "the exposure edit switched the saturation off";
    EXPECT_FLOAT_EQ(shown->value(), 1.4f);

    // The sidecar the edit saves, read back by a clip object of its own.
    QElapsedTimer waited;
    waited.start();
    while (QFileInfo(sidecar).lastModified() == saved && waited.elapsed() < 60000)
        QTest::qWait(50);
    ASSERT_NE(QFileInfo(sidecar).lastModified(), saved) << "the edit saved no sidecar";
    boost::shared_ptr<TOVA::Clip> const reopened = ClipFactory::clip(path, 0);
    ASSERT_TRUE(reopened && reopened->is_loaded());
    EXPECT_FLOAT_EQ(reopened->getLookSettings()->ExposureAdjust().get(), look.ExposureAdjust().get());
    auto const read = saturationOf(*reopened);
    ASSERT_TRUE(read) << "the sidecar lost the saturation effect";
    EXPECT_TRUE(read->isEnabled()) << "the sidecar holds the saturation switched off";
    EXPECT_FLOAT_EQ(read->value(), 1.4f);
}

} // namespace
