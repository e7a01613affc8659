#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace OpenCL {

// One row of the built-in source table: the bytes are scrambled with the store key already.
struct Entry
{
    const char* name;
    const unsigned char* data;
    std::int32_t length;
};

// The named OpenCL C sources of a context: the built-in table, then ".cl" files of the source folders
// (a file replaces the built-in text of its name), then texts that generators add. Texts are held
// scrambled; only get hands out plain text.
class CLStore
{
public:
    explicit CLStore(std::uint8_t key);
    CLStore(std::uint8_t key, const std::string& folder, const std::string& extension);
    CLStore(std::uint8_t key, const std::vector<std::string>& folders, const std::string& extension);

    // Empty when the name is absent.
    std::string get(const std::string& name);
    // scramble true: the text is plain; false: it is scrambled already.
    void add(const std::string& name, const std::string& text, bool scramble);
    // Unlocked and never scrambles; for use while no other thread holds the store.
    void insert(const std::string& name, const std::string& text, bool replace);
    void getKernelNames(std::vector<std::string>& names) const;

    std::uint8_t encrypt(std::uint8_t byte) const { return byte ^ scrambleKey; }
    std::uint8_t decrypt(std::uint8_t byte) const { return byte ^ scrambleKey; }
    std::uint8_t key() const { return scrambleKey; }

    void loadCLFilesFromHeaders();
    void loadCLFilesFromDisk();

    // The built-in table, scrambled with the given key.
    static const std::vector<Entry>& builtinEntries(std::uint8_t key);

private:
    std::string scrambled(const std::string& text) const;

    std::uint8_t scrambleKey;
    std::vector<std::string> sourceFolders;
    std::map<std::string, std::string> sources;
    std::string fileExtension;
    std::mutex storeMutex;
};

} // namespace OpenCL
