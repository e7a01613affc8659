#pragma once

#include <map>
#include <string>
#include <vector>

struct KeyStoreStruct
{
    std::string publicKey;
    std::string privateKey;
};

struct KeyStoreEntry
{
    std::string name;
    std::string publicKey;
    std::string privateKey;
};

// Named key pairs carried from the loaded project to the saved one; nothing else reads them.
class KeyStore
{
public:
    bool getKey(std::string const& name, KeyStoreStruct& key) const;
    // In bytewise ascending name order.
    std::vector<KeyStoreEntry> getAllKeys() const;
    void addKey(std::string const& name, KeyStoreStruct const& key);

private:
    std::map<std::string, KeyStoreStruct> m_keys;
};
