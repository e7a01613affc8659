/*
 * Switches the C, C++ and Qt defaults separately, since Qt keeps its own.
 */
#include "core/ZarnLocale.h"

#include <QLocale>
#include <clocale>
#include <locale>

void ZarnLocale::InitWithCLocale()
{
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
    QLocale::setDefault(QLocale(QLocale::C, QLocale::AnyCountry));
}
