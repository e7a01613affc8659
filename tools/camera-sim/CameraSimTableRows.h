#pragma once
// The simulator's reading of the parameter table: which tokens the camera answers and with what.
#include <map>
#include <string>
#include <vector>

struct CameraSimRow
{
    int id = 0;
    std::string name;
    std::map<std::string, std::string> fields;
    int index = -1; // entry of a list parameter, -1 for plain rows

    std::string field(const std::string& key) const
    {
        auto it = fields.find(key);
        return it == fields.end() ? std::string() : it->second;
    }
};

class CameraSimTableRows
{
public:
    CameraSimTableRows();

    const std::vector<CameraSimRow>& rows() const { return m_rows; }
    const CameraSimRow* byName(const std::string& name) const;
    // Rows whose column `key` holds `token`, in id order.
    std::vector<const CameraSimRow*> withToken(const std::string& key, const std::string& token) const;

private:
    std::vector<CameraSimRow> m_rows;
    std::map<std::string, size_t> m_byName;
    std::map<std::string, std::vector<size_t>> m_byToken;
};
