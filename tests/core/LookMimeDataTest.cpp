#include "core/LookMimeData.h"

#include <QMimeData>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <memory>

// The look model lives above the core; a stand-in type is enough to carry through the payload.
class ClipLookPreset
{
};

namespace {

TEST(LookMimeDataTest, CarriesTheLookUnderItsFormat)
{
    auto mime = std::make_unique<LookMimeData>();
    EXPECT_EQ(mime->formats(), QStringList{QStringLiteral("application/tova/look")});
    EXPECT_TRUE(mime->hasFormat(QStringLiteral("application/tova/look")));
    EXPECT_TRUE(mime->data(QStringLiteral("application/tova/look")).isEmpty());
    EXPECT_EQ(mime->getLook(), nullptr);

    auto look = boost::make_shared<ClipLookPreset>();
    mime->setLook(look);
    // Drop targets see a plain QMimeData and recover the payload by its type.
    QMimeData const* dropped = mime.get();
    auto const* asLook = qobject_cast<LookMimeData const*>(dropped);
    ASSERT_NE(asLook, nullptr);
    EXPECT_EQ(asLook->getLook(), look);
}

} // namespace
