#pragma once
// The saved settings of one SDI output device: its kind, serial, whether it is the chosen board, and a
// map of typed values that readers take by key and by the type they expect.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>

class DeviceSettings
{
public:
    enum DeviceType : int32_t
    {
        DeviceUnknown = 0,
        DeviceThrumm = 1,
        DeviceBlackMagic = 2,
        DeviceKona = 3,
    };

    using Value = std::variant<std::string, int32_t, bool>;
    using ValueMap = std::map<std::string, Value>;

    // A value that is missing or holds another type than the reader expects.
    class ValueError : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    // The value of the key as T; throws ValueError when there is none of that type.
    template <typename T> T const& get(std::string const& key) const
    {
        auto const it = values.find(key);
        if (it == values.end()) {
            throw ValueError("no value for \"" + key + "\"");
        }
        if (T const* value = std::get_if<T>(&it->second)) {
            return *value;
        }
        throw ValueError("the value of \"" + key + "\" has another type");
    }

    DeviceType type = DeviceUnknown;
    std::string serialNumber;
    bool selected = false;
    ValueMap values;
};
