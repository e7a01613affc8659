/*
 * Makes a uniquely named folder and removes it with its contents when the object goes.
 * redirectHome points the home and XDG variables into it, and the destructor puts the old values
 * back before removing the folder. removeAtExit adds a second removal at the end of the process.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace pellix::test {

namespace fs = std::filesystem;

struct TempDir::Saved
{
    // An empty optional marks a variable that was not set, as distinct from one set to an empty
    // string.
    std::map<std::string, std::optional<std::string>> values;
};

TempDir::TempDir() : TempDir(fs::temp_directory_path().string()) {}

TempDir::TempDir(const std::string& parent)
{
    // mkdtemp replaces the six X's in this string, which then holds the real path.
    std::string templ = (fs::path(parent) / "pellix-test-XXXXXX").string();
    if (!mkdtemp(templ.data())) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = templ;
}

TempDir::~TempDir()
{
    if (saved_) {
        for (const auto& [name, value] : saved_->values) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        delete saved_;
    }
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

namespace {

std::vector<std::string>& foldersToRemoveAtExit()
{
    // Never deleted, so the list still exists whenever the exit handler runs.
    static auto* const folders = new std::vector<std::string>;
    return *folders;
}

void removeFoldersAtExit()
{
    for (std::string const& folder : foldersToRemoveAtExit()) {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
}

} // namespace

void TempDir::removeAtExit() const
{
    // Only the first folder registers the handler, so this check must precede the push.
    if (foldersToRemoveAtExit().empty())
        std::atexit(&removeFoldersAtExit);
    foldersToRemoveAtExit().push_back(path_);
}

void TempDir::redirectHome()
{
    if (!saved_) {
        saved_ = new Saved;
    }
    const std::pair<const char*, const char*> vars[] = {{"HOME", "home"},
                                                        {"XDG_CONFIG_HOME", "home/.config"},
                                                        {"XDG_CACHE_HOME", "home/.cache"},
                                                        {"XDG_DATA_HOME", "home/.local/share"},
                                                        {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& [name, sub] : vars) {
        const char* old = std::getenv(name);
        // emplace keeps an existing entry, so a second call does not replace the original values
        // with redirected ones.
        saved_->values.emplace(name, old ? std::optional<std::string>(old) : std::nullopt);
        const std::string dir = path_ + "/" + sub;
        fs::create_directories(dir);
        ::chmod(dir.c_str(), 0700);
        setenv(name, dir.c_str(), 1);
    }
}

} // namespace pellix::test
