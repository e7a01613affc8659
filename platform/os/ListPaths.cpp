/*
 * Lists regular files by extension, for one folder or for several. The two wider overloads call
 * the next narrower one and join its results, so files come grouped by extension first and by
 * folder within that. Inside a folder the order is the directory's own, and a folder named twice
 * gives its files twice.
 */
#include "platform/os/ListPaths.h"

#include <boost/filesystem/operations.hpp>
#include <locale>

namespace zarn::os {
namespace {

// Unless the case must match, upper-case forms are compared one char at a time: ".MOV" equals
// ".mov", while "mov" without its dot already fails on length.
bool sameExtension(std::string const& a, std::string const& b, bool exactCase)
{
    if (exactCase)
        return a == b;
    if (a.size() != b.size())
        return false;
    std::locale const locale;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(a[i], locale) != std::toupper(b[i], locale))
            return false;
    }
    return true;
}

} // namespace

std::vector<boost::filesystem::path> listPaths(std::string const& folder, std::string const& extension,
                                               bool exactCase)
{
    namespace fs = boost::filesystem;
    std::vector<fs::path> result;
    boost::system::error_code error;
    // The error code keeps the status call from throwing, so a missing folder ends here; the
    // iterator below is given none and throws.
    if (!fs::exists(fs::status(folder, error)))
        return result;
    for (fs::directory_iterator it(folder), end; it != end; ++it) {
        fs::path const& path = it->path();
        // Status follows links: a link to a regular file is listed, a dangling one is skipped.
        if (fs::is_regular_file(fs::status(path, error)) &&
            sameExtension(path.extension().string(), extension, exactCase))
            result.push_back(path);
    }
    return result;
}

std::vector<boost::filesystem::path> listPaths(std::vector<std::string> const& folders,
                                               std::string const& extension, bool exactCase)
{
    std::vector<boost::filesystem::path> result;
    for (std::string const& folder : folders) {
        auto const part = listPaths(folder, extension, exactCase);
        result.insert(result.end(), part.begin(), part.end());
    }
    return result;
}

std::vector<boost::filesystem::path> listPaths(std::vector<std::string> const& folders,
                                               std::vector<std::string> const& extensions, bool exactCase)
{
    std::vector<boost::filesystem::path> result;
    for (std::string const& extension : extensions) {
        auto const part = listPaths(folders, extension, exactCase);
        result.insert(result.end(), part.begin(), part.end());
    }
    return result;
}

} // namespace zarn::os
