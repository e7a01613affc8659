/*
 * Holds key pairs in a map sorted by name, where adding a name again replaces its pair.
 */
#include "project/KeyStore.h"

// An unknown name leaves `key` as the caller passed it.
bool KeyStore::getKey(std::string const& name, KeyStoreStruct& key) const
{
    auto const found = m_keys.find(name);
    if (found == m_keys.end())
        return false;
    key = found->second;
    return true;
}

std::vector<KeyStoreEntry> KeyStore::getAllKeys() const
{
    std::vector<KeyStoreEntry> entries;
    entries.reserve(m_keys.size());
    for (auto const& [name, key] : m_keys)
        entries.push_back({name, key.publicKey, key.privateKey});
    return entries;
}

void KeyStore::addKey(std::string const& name, KeyStoreStruct const& key)
{
    m_keys[name] = key;
}
