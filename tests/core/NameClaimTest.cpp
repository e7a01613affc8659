#include "core/NameClaim.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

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

// A name the file system takes can be claimed whatever its length, and a sequence's range after it too;
// two long names that differ only at the end hold claims of their own.
TEST(NameClaimTest, ALongNameIsClaimedWithinTheLongestFileName)
{
    pellix::test::TempDir dir;
    QString const folder = QString::fromStdString(dir.path());
    int const max = int(::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX));
    ASSERT_GT(max, 20);
    for (int shorter : {0, 5, 20}) {
        for (QString const& range : {QString(), QStringLiteral(".86400-172799")}) {
            SCOPED_TRACE(std::to_string(shorter) + range.toStdString());
            QString const stem = QString(max - shorter - 4, QLatin1Char('n'));
            QString const path = folder + QLatin1Char('/') + stem + QStringLiteral(".dpx") + range;
            QString const twin = folder + QLatin1Char('/') + stem + QStringLiteral(".dpy") + range;
            NameClaim::Outcome outcome = NameClaim::Outcome::Failed;
            auto const claim = NameClaim::take(path, outcome);
            ASSERT_TRUE(claim);
            EXPECT_EQ(outcome, NameClaim::Outcome::Claimed);
            EXPECT_LE(QFile::encodeName(QFileInfo(NameClaim::claimFile(path)).fileName()).size(), max);
            NameClaim::Outcome again = NameClaim::Outcome::Claimed;
            EXPECT_FALSE(NameClaim::take(path, again));
            EXPECT_EQ(again, NameClaim::Outcome::Held);
            EXPECT_TRUE(NameClaim::take(twin, again));
            EXPECT_EQ(again, NameClaim::Outcome::Claimed);
        }
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}
