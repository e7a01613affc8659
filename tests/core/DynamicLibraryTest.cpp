/*
 * Checks that load() hands back an object even when the loader fails, so callers tell failure by a
 * null handle() and the error text. Lookup and unload must still work on that empty object, and a
 * real library goes through load, lookup, call and unload in that order.
 */
#include "core/DynamicLibrary.h"

#include <boost/shared_ptr.hpp>
#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(DynamicLibraryTest, MissingLibraryGivesAnEmptyObjectAndTheLoadersMessage)
{
    std::string error = "stale";
    boost::shared_ptr<DynamicLibrary> library = DynamicLibrary::load("/nonexistent/libnothing.so", error);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->handle(), nullptr);
    EXPECT_NE(error.find("libnothing.so"), std::string::npos) << error;

    std::string symbolError;
    EXPECT_EQ(library->getSymbol("cos", symbolError), nullptr);
    EXPECT_FALSE(symbolError.empty());

    std::string unloadError;
    library->unload(unloadError);
    EXPECT_TRUE(unloadError.empty());
}

TEST(DynamicLibraryTest, LoadsLooksUpAndUnloads)
{
    // Starts non-empty so that the check below proves load() clears the text on success.
    std::string error = "stale";
    auto library = DynamicLibrary::load("libm.so.6", error);
    ASSERT_NE(library->handle(), nullptr) << error;
    EXPECT_EQ(error, "");

    std::string symbolError;
    // The function lives in the loaded library, so it is called before unload().
    auto* cosine = reinterpret_cast<double (*)(double)>(library->getSymbol("cos", symbolError));
    ASSERT_NE(cosine, nullptr);
    EXPECT_TRUE(symbolError.empty());
    EXPECT_DOUBLE_EQ(cosine(0.5), std::cos(0.5));

    EXPECT_EQ(library->getSymbol("no_such_symbol_here", symbolError), nullptr);
    EXPECT_NE(symbolError.find("no_such_symbol_here"), std::string::npos) << symbolError;

    std::string unloadError;
    library->unload(unloadError);
    EXPECT_TRUE(unloadError.empty());
    EXPECT_EQ(library->handle(), nullptr);
}

} // namespace
