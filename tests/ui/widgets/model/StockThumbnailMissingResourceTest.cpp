// A program of its own: no stock picture may have been built before the resources go missing.
#include "ModelWidgetsTestSupport.h"

#include "clip/kinds/AudioClip.h"
#include "core/CapturedLog.h"
#include "frames/TovaZarnImage.h"
#include "ui/widgets/model/StockThumbnailFactory.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

// Declared at global scope because rcc defines them there; inside the unnamed namespace these
// lines would declare different functions that nothing defines.
int qInitResources_model_widgets();
int qCleanupResources_model_widgets();

namespace {

TEST(StockThumbnailMissingResourceTest, MissingPictureIsNullLoggedAndTriedAgain)
{
    ASSERT_NE(modelWidgetsApp(), nullptr);
    // Must run before the first factory call: a picture that has loaded is kept, as the cacheKey
    // check below shows, and would hide the missing resource.
    qCleanupResources_model_widgets();
    std::function<QImage()> const loaded[] = {
        &StockThumbnailFactory::createWavImage, &StockThumbnailFactory::createFolderImage,
        &StockThumbnailFactory::createSequenceImage, &StockThumbnailFactory::createProjectImage,
        &StockThumbnailFactory::createGenericFileImage};

    boost::shared_ptr<TOVA::TovaZarnImage> const before = TOVA::AudioClip::displayImage();
    {
        CapturedLog log;
        Logger::Instance().setLogLevel(8);
        for (auto const& make : loaded)
            EXPECT_TRUE(make().isNull());
        EXPECT_TRUE(log.contains("Failed to load audio image"));
        StockThumbnailFactory::init();
        StockThumbnailFactory::initMusicImage();
        // A failed load leaves the clip's display image as it was instead of replacing it with an
        // empty one.
        EXPECT_EQ(TOVA::AudioClip::displayImage(), before);
        // Drawn pictures need no resource.
        EXPECT_FALSE(StockThumbnailFactory::createBadClipImage().isNull());
    }

    qInitResources_model_widgets();
    for (auto const& make : loaded) {
        QImage const image = make();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.text("disable_caching"), "1");
        // Equal cache keys mean the second call returned a copy sharing the first one's pixel
        // data, not a fresh load.
        EXPECT_EQ(make().cacheKey(), image.cacheKey());
    }
    StockThumbnailFactory::initMusicImage();
    ASSERT_NE(TOVA::AudioClip::displayImage(), before);
    EXPECT_EQ(TOVA::AudioClip::displayImage()->getImageWidth(), 940);
}

} // namespace
