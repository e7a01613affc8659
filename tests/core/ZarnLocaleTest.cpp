/*
 * Checks that one call sets the Qt, C++ and C locales to "C", starting from a German Qt default
 * whose decimal comma would show up in the results.
 */
#include "core/ZarnLocale.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <sstream>
#include <string>

namespace {

// Qt's default locale, the C++ global locale and the C locale are process-wide: put all three back.
class ScopedLocales
{
public:
    // With a null argument setlocale only reports the current name. It is copied because a later
    // call may overwrite the returned text.
    ScopedLocales() : m_c(std::setlocale(LC_ALL, nullptr)) {}
    ~ScopedLocales()
    {
        // Setting a named C++ locale also changes the C locale, so the saved C locale has to be
        // restored after it.
        std::locale::global(m_cpp);
        std::setlocale(LC_ALL, m_c.c_str());
        QLocale::setDefault(m_qt);
    }

    ScopedLocales(ScopedLocales const&) = delete;
    ScopedLocales& operator=(ScopedLocales const&) = delete;

private:
    QLocale const m_qt;
    std::locale const m_cpp;
    std::string const m_c;
};

TEST(ZarnLocaleTest, NumbersUseTheCLocaleEverywhere)
{
    ScopedLocales const restore;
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
