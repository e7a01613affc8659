// A temporary folder that lives as long as the object; HOME and the XDG folders can be pointed into it.
#pragma once

#include <string>

namespace pellix::test {

class TempDir
{
public:
    TempDir();
    // Below `parent` instead of the system's temporary folder.
    explicit TempDir(const std::string& parent);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Points HOME and XDG_{CONFIG,CACHE,DATA,RUNTIME}_HOME below this folder (restored on destruction).
    void redirectHome();
    // For a folder whose owner is never destroyed (a benchmark's fixture kept to the end of the process):
    // the folder goes when the process exits normally.
    void removeAtExit() const;

private:
    std::string path_;
    struct Saved;
    Saved* saved_ = nullptr;
};

} // namespace pellix::test
