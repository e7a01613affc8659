#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// Packs small images of 4 bytes per pixel into one larger image, shelf by shelf, tallest first.
class TextureAtlas
{
public:
    struct RectF
    {
        float x = 0, y = 0, width = 0, height = 0;
    };

    TextureAtlas() = default;
    virtual ~TextureAtlas() = default;

    // Copies width × height × 4 bytes and fills in the new id; an empty image adds nothing.
    bool add(unsigned char const* pixels, unsigned long width, unsigned long height, unsigned long& id);
    bool changed() const { return m_changed; }
    // The caller clears the buffer. True when every item was placed completely.
    bool buildAtlas(unsigned char* buffer, unsigned long width, unsigned long height,
                    std::map<unsigned long, RectF>& rects);

private:
    struct AtlasItem
    {
        uint64_t id = 0;
        uint64_t width = 0;
        uint64_t height = 0;
        uint64_t rowsCopied = 0;
        uint64_t x = 0;
        RectF rectangle;
        std::vector<unsigned char> pixels;
    };

    std::vector<std::unique_ptr<AtlasItem>> m_items;
    bool m_changed = false;
    uint64_t m_lastId = 0;
};
