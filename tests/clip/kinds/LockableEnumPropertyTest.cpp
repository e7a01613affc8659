/*
 * Checks the lockable enum property, which reads and writes a caller's variable through pointers,
 * conversion functions and an optional lock. The first three tests use a bare property over local
 * variables, with conversions that leave the number as it is, so the stored values can be compared
 * directly. The last goes through the look settings of a still sequence, where several threads
 * write at once.
 */
#include "clip/kinds/StillSequenceClipLookSettings.h"

#include <gtest/gtest.h>

#include <QReadWriteLock>

#include <thread>

using namespace ClipLookTypes;
using DetailProperty = ClipLookProperty::LockableEnumProperty<DetailType, DetailType>;

TEST(LockableEnumPropertyTest, IdentityConversionsShowTheStoredNumbers)
{
    // The property keeps pointers to these two and to the lock, so they are declared before it and
    // outlive it.
    DetailType value = DetailMedium;
    DetailType meta = DetailLow;
    QReadWriteLock lock;
    // A default outside lowest and highest is still what setToDefault stores.
    DetailProperty property(&value, &meta, DetailType(7), DetailLow, DetailHigh, &noopImageDetailCopy,
                            &noopImageDetailCopy, "Detail", &lock);
    EXPECT_EQ(property.getDefault(), DetailType(7));
    EXPECT_EQ(property.min(), DetailLow);
    EXPECT_EQ(property.max(), DetailHigh);
    EXPECT_EQ(property.getMeta(), DetailLow);
    EXPECT_EQ(property.getNativeMeta(), DetailLow);
    property.setToDefault();
    EXPECT_EQ(value, DetailType(7));
    // The limits are only reported, not enforced: with a highest value of DetailHigh, 12 is still
    // stored and read back.
    property.set(DetailType(12));
    EXPECT_EQ(property.get(), DetailType(12));
    EXPECT_EQ(property.getAsLong(), 12);
    property.setToMeta();
    EXPECT_EQ(value, DetailLow);
    // A variant arrives as a plain number, here 1, which is DetailMedium.
    property.setFromVariant(QVariant(qlonglong(1)));
    EXPECT_EQ(property.get(), DetailMedium);
}

// Value and meta share one variable, so a set overwrites the meta value too and setToMeta has
// nothing older to bring back: DetailLow stays. The null lock shows that a property works without
// one.
TEST(LockableEnumPropertyTest, MetaOnTheValueFollowsEverySet)
{
    DetailType value = DetailHigh;
    DetailProperty property(&value, &value, DetailHigh, DetailLow, DetailHigh, &noopImageDetailCopy,
                            &noopImageDetailCopy, "Detail", nullptr);
    property.set(DetailLow);
    EXPECT_EQ(property.getMeta(), DetailLow);
    property.setToMeta();
    EXPECT_EQ(property.get(), DetailLow);
}

TEST(LockableEnumPropertyTest, NamesUpTo63CharactersAndEmptyConversions)
{
    DetailType value = DetailHigh;
    // 63 characters is the longest name that fits; one more throws and is not cut short.
    std::string const longest(63, 'n');
    DetailProperty fits(&value, &value, DetailHigh, DetailLow, DetailHigh, &noopImageDetailCopy,
                        &noopImageDetailCopy, longest.c_str(), nullptr);
    EXPECT_EQ(std::string(fits.name().c_str()), longest);
    std::string const tooLong(64, 'n');
    try {
        DetailProperty({&value, &value, DetailHigh, DetailLow, DetailHigh, &noopImageDetailCopy,
                        &noopImageDetailCopy, tooLong.c_str(), nullptr});
        ADD_FAILURE() << "a 64-character name was taken";
    } catch (std::length_error const& error) {
        EXPECT_STREQ(error.what(), "ShortString overflow");
    }

    QReadWriteLock lock;
    DetailProperty empty(&value, &value, DetailHigh, DetailLow, DetailHigh, {}, {}, "Detail", &lock);
    // Calling an empty boost::function throws. All three calls go through a conversion, and set
    // does so before it stores anything, which is why the value is still DetailHigh below.
    EXPECT_THROW(empty.get(), boost::bad_function_call);
    EXPECT_THROW(empty.set(DetailLow), boost::bad_function_call);
    EXPECT_THROW(empty.getDefault(), boost::bad_function_call);
    EXPECT_EQ(value, DetailHigh);
    // The lock was given back on the way out.
    EXPECT_TRUE(lock.tryLockForWrite());
    // A QReadWriteLock must not be destroyed while locked, so the lock just taken is given back.
    lock.unlock();
}

TEST(LockableEnumPropertyTest, SharedLockSerialisesWriters)
{
    StillSequenceClipLookSettings look;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&look, t] {
            for (int i = 0; i < 2000; ++i) {
                // Set and get lock separately, so another thread may write in between. The value
                // read need not be t; it only has to be one of the four written, 0 to 3.
                look.ColorSpace().set(ColorSpaceType(t));
                ColorSpaceType const read = look.ColorSpace().get();
                EXPECT_TRUE(read >= 0 && read < 4);
            }
        });
    for (auto& thread : threads)
        thread.join();
}
