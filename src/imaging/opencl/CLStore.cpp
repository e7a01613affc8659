/*
 * Holds OpenCL C texts in a map by name, each XORed with the store's one-byte key. Construction
 * loads the built-in texts first and the folders' files second, so a later text overwrites an
 * earlier one of the same name. The scrambled built-in table is static and shared by stores with
 * the same key, under its own mutex, while add and get lock the mutex of their store.
 */
#include "imaging/opencl/CLStore.h"

#include "imaging/opencl/BuiltinSources.h"
#include "platform/os/ListPaths.h"

#include <fstream>
#include <iterator>
#include <memory>

namespace OpenCL {

CLStore::CLStore(std::uint8_t key) : scrambleKey(key)
{
    loadCLFilesFromHeaders();
}

CLStore::CLStore(std::uint8_t key, const std::string& folder, const std::string& extension)
    : CLStore(key, std::vector<std::string>{folder}, extension)
{
}

CLStore::CLStore(std::uint8_t key, const std::vector<std::string>& folders, const std::string& extension)
    : scrambleKey(key), sourceFolders(folders), fileExtension(extension)
{
    loadCLFilesFromHeaders();
    loadCLFilesFromDisk();
}

std::string CLStore::scrambled(const std::string& text) const
{
    // XOR with the same key is its own inverse, so this both hides and restores: with key 0x5A,
    // 0x6B becomes 0x31 and then 0x6B again.
    std::string out(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(static_cast<std::uint8_t>(text[i]) ^ scrambleKey);
    return out;
}

std::string CLStore::get(const std::string& name)
{
    std::lock_guard<std::mutex> lock(storeMutex);
    auto it = sources.find(name);
    if (it == sources.end())
        return std::string();
    return scrambled(it->second);
}

void CLStore::add(const std::string& name, const std::string& text, bool scramble)
{
    // Scrambled before the lock is taken, which keeps the locked part down to the map assignment.
    std::string stored = scramble ? scrambled(text) : text;
    std::lock_guard<std::mutex> lock(storeMutex);
    sources[name] = std::move(stored);
}

void CLStore::insert(const std::string& name, const std::string& text, bool replace)
{
    auto it = sources.find(name);
    if (it != sources.end()) {
        if (!replace)
            return;
        // emplace leaves an existing key alone, so the old entry has to go first.
        sources.erase(it);
    }
    sources.emplace(name, text);
}

void CLStore::getKernelNames(std::vector<std::string>& names) const
{
    for (const auto& entry : sources)
        names.push_back(entry.first);
}

const std::vector<Entry>& CLStore::builtinEntries(std::uint8_t key)
{
    // Scrambled once per key on first use; the table lives for the process.
    struct Table
    {
        std::vector<std::unique_ptr<unsigned char[]>> bytes;
        std::vector<Entry> entries;
    };
    static std::mutex mutex;
    static std::map<std::uint8_t, Table> tables;
    // Held while the table is built, so a second caller cannot see it half filled. References into
    // a std::map survive later insertions, so the returned one stays valid.
    std::lock_guard<std::mutex> lock(mutex);
    auto found = tables.find(key);
    if (found != tables.end())
        return found->second.entries;
    Table& table = tables[key];
    for (const BuiltinSource& source : builtinSources()) {
        const std::string& text = source.text;
        auto data = std::make_unique<unsigned char[]>(text.size() + 1);
        for (std::size_t i = 0; i < text.size(); ++i)
            data[i] = static_cast<unsigned char>(text[i]) ^ key;
        // The name points into the list of builtinSources(), which must therefore outlive the
        // table. The data pointer stays good after the move below, since moving a unique_ptr keeps
        // the address.
        table.entries.push_back(
            Entry{source.name.c_str(), data.get(), static_cast<std::int32_t>(text.size())});
        table.bytes.push_back(std::move(data));
    }
    return table.entries;
}

void CLStore::loadCLFilesFromHeaders()
{
    // The length is passed because a byte equal to the key scrambles to zero and would end a C
    // string early.
    for (const Entry& entry : builtinEntries(scrambleKey))
        add(entry.name, std::string(reinterpret_cast<const char*>(entry.data), entry.length), false);
}

void CLStore::loadCLFilesFromDisk()
{
    std::vector<boost::filesystem::path> paths;
    for (const std::string& folder : sourceFolders) {
        try {
            auto found = zarn::os::listPaths(folder, fileExtension, true);
            paths.insert(paths.end(), found.begin(), found.end());
        } catch (const std::exception&) {
            // A path that is no folder, or cannot be listed, loads nothing.
        }
    }
    for (const auto& path : paths) {
        std::ifstream file(path.string(), std::ios::binary);
        if (!file)
            continue;
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (file.bad())
            continue;
        // The key is the file name without folder and extension: "a/blur.cl" is stored as "blur".
        add(path.stem().string(), text, true);
    }
}

} // namespace OpenCL
