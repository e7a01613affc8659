#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace ClipMetadata {

// Stand-in until the clip kinds are built: the metadata keys the clip core reads.
enum Key : std::int32_t
{
    ResolutionFormatName = 121
};

} // namespace ClipMetadata

struct MetadataStoreItem
{
    QString name;
    QVariant value;
};

// A typed store of metadata items by key.
template <typename KeyType> class MetadataStore
{
public:
    virtual ~MetadataStore() = default;

    // A copy of the item, or an item with an empty name and an invalid value.
    MetadataStoreItem getItem(KeyType key) const { return items.value(key); }

    QHash<KeyType, MetadataStoreItem> items;
};

// The camera metadata items of a clip.
class ClipMetadataStore : public MetadataStore<ClipMetadata::Key>
{
};
