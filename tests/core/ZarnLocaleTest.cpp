#include "core/ZarnLocale.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <sstream>

namespace {

TEST(ZarnLocaleTest, NumbersUseTheCLocaleEverywhere)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ZarnLocale::InitWithCLocale();

    EXPECT_EQ(QLocale().language(), QLocale::C);
    EXPECT_EQ(QLocale().toString(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(std::locale().name(), "C");
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    std::ostringstream out;
    out << 1234.5;
    EXPECT_EQ(out.str(), "1234.5");
}

} // namespace
