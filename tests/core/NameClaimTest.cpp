#include "core/NameClaim.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// A claim holds the name against every other taker until it goes, and leaves no file then; a claim file
// that no one holds (its holder was killed) is taken over.
TEST(NameClaimTest, AHeldNameIsRefusedAndALeftClaimIsTakenOver)
{
    pellix::test::TempDir dir;
    QString const path = QString::fromStdString(dir.file("A001.mov"));
    auto files = [&] {
        return QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden);
    };
    NameClaim::Outcome outcome = NameClaim::Outcome::Failed;
    {
        auto const held = NameClaim::take(path, outcome);
        ASSERT_TRUE(held);
        EXPECT_EQ(outcome, NameClaim::Outcome::Claimed);
        EXPECT_EQ(files(), QStringList{".A001.mov.claim"});
        NameClaim::Outcome second = NameClaim::Outcome::Claimed;
        EXPECT_FALSE(NameClaim::take(path, second));
        EXPECT_EQ(second, NameClaim::Outcome::Held);
    }
    EXPECT_EQ(files(), QStringList());
    EXPECT_TRUE(NameClaim::take(path, outcome));
    EXPECT_EQ(outcome, NameClaim::Outcome::Claimed);

    // As a killed holder leaves it: its number in the file, and no lock.
    QFile left(NameClaim::claimFile(path));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("4242\n");
    left.close();
    {
        auto const taken = NameClaim::take(path, outcome);
        ASSERT_TRUE(taken);
        EXPECT_EQ(outcome, NameClaim::Outcome::TakenOver);
    }
    EXPECT_EQ(files(), QStringList());

    // A folder that cannot hold the claim file says so.
    EXPECT_FALSE(NameClaim::take(QString::fromStdString(dir.file("missing/A001.mov")), outcome));
    EXPECT_EQ(outcome, NameClaim::Outcome::Failed);
}
