/*
 * Parses the embedded table text once, in the constructor, into rows and two indexes of row
 * positions, which the lookups turn into pointers into m_rows.
 */
#include "CameraSimTableRows.h"

#include <sstream>

extern const char* const cameraSimTableText;

CameraSimTableRows::CameraSimTableRows()
{
    std::istringstream in(cameraSimTableText);
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and lines starting with '#' are no rows.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        CameraSimRow row;
        words >> row.id >> row.name;
        std::string word;
        while (words >> word) {
            // Splits at the first '=', so a value may itself hold one; words without any are
            // skipped.
            size_t eq = word.find('=');
            if (eq != std::string::npos)
                row.fields[word.substr(0, eq)] = word.substr(eq + 1);
        }
        if (!row.field("idx").empty())
            row.index = std::stoi(row.field("idx"));
        // The size before push_back is the position this row will get. For a repeated name the
        // last row wins here.
        m_byName[row.name] = m_rows.size();
        for (const auto& [key, value] : row.fields)
            m_byToken[key + "=" + value].push_back(m_rows.size());
        m_rows.push_back(row);
    }
}

const CameraSimRow* CameraSimTableRows::byName(const std::string& name) const
{
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : &m_rows[it->second];
}

std::vector<const CameraSimRow*> CameraSimTableRows::withToken(const std::string& key, const std::string& token) const
{
    std::vector<const CameraSimRow*> out;
    auto it = m_byToken.find(key + "=" + token);
    if (it != m_byToken.end())
        for (size_t i : it->second)
            out.push_back(&m_rows[i]);
    return out;
}
