#pragma once

#include <boost/filesystem/path.hpp>
#include <string>
#include <vector>

namespace zarn::os {

// The regular files directly inside a folder whose extension (with its dot) matches; a missing folder
// gives an empty list, a folder that exists but cannot be listed throws the file-system error.
std::vector<boost::filesystem::path> listPaths(std::string const& folder, std::string const& extension,
                                               bool exactCase);
std::vector<boost::filesystem::path> listPaths(std::vector<std::string> const& folders,
                                               std::string const& extension, bool exactCase);
std::vector<boost::filesystem::path> listPaths(std::vector<std::string> const& folders,
                                               std::vector<std::string> const& extensions, bool exactCase);

} // namespace zarn::os
