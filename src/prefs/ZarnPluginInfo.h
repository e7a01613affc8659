/*
 * Answers the whole plug-in interface from values handed over at construction, so a plug-in can be
 * described without an object from its library. The constructor moves the texts into the fields,
 * the getters return copies, and no setter changes them later.
 */
#pragma once

#include "prefs/ZarnPluginInterface.h"

// A plug-in described by stored values: an entry of the catalogue of downloadable plug-ins.
class ZarnPluginInfo : public ZARN::IZARNPlugin
{
public:
    // Five texts of the same type come first, with the description ahead of the name, so the
    // compiler accepts swapped arguments; keep to the order id, description, name, author, notes.
    ZarnPluginInfo(std::string id, std::string description, std::string name, std::string author,
                   std::string additionalNotes, ZARN::PluginType type, ZARN::PluginVersion version,
                   ZARN::PluginVersion minAPIVersion)
        : m_id(std::move(id)), m_description(std::move(description)), m_name(std::move(name)),
          m_author(std::move(author)), m_additionalNotes(std::move(additionalNotes)), m_type(type),
          m_version(version), m_minAPIVersion(minAPIVersion)
    {
    }

    ZARN::PluginVersion getVersion() const override { return m_version; }
    ZARN::PluginVersion getMinAPIVersion() const override { return m_minAPIVersion; }
    std::string getId() const override { return m_id; }
    std::string getDescription() const override { return m_description; }
    std::string getName() const override { return m_name; }
    std::string getAuthor() const override { return m_author; }
    std::string getAdditionalNotes() const override { return m_additionalNotes; }
    ZARN::PluginType getType() const override { return m_type; }

private:
    std::string m_id;
    std::string m_description;
    std::string m_name;
    std::string m_author;
    std::string m_additionalNotes;
    ZARN::PluginType m_type;
    ZARN::PluginVersion m_version;
    ZARN::PluginVersion m_minAPIVersion;
};
