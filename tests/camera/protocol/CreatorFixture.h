/*
 * Lets a test put values, targets, texts and lists straight into the connection's parameter
 * entries and then call the table's functions on them. The setters store the data together with
 * the flag that marks it valid, because a creator's result depends on both. The display and label
 * methods go through mvn_param_def and mvn_get_label, while the status methods read the records
 * the base class has gathered. Rows are named by string, and id turns that name into the table
 * index.
 */
#pragma once
// A connected camera whose cache the tests fill directly, to drive the table's creators and rules.
#include "CameraHost.h"
#include "camera/protocol/host/mvn_hooks.h"
#include "camera/protocol/mvn_creators.h"
#include "camera/protocol/mvn_internal.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using Values = std::vector<std::pair<const char*, int32_t>>;

// What one call of a row's text creator gives back. The status starts at 0, so a creator that
// leaves it alone reads as 0.
struct Texts
{
    std::string text, shortText;
    int32_t status = 0;
};

class CreatorCamera : public CameraHost
{
public:
    explicit CreatorCamera(unsigned major = 6, unsigned minor = 50, bool reports = false)
        : CameraHost(true, major, minor, reports)
    {
    }

    static uint32_t id(const char* name)
    {
        // The lookup works without a connection. An unknown name fails the test but the index is
        // still returned, since a gtest ASSERT cannot be used in a function with a return value,
        // so callers must pass names the table has.
        uint32_t const i = mvn_get_id(nullptr, name);
        EXPECT_LT(i, uint32_t(MVN_PARAM_COUNT)) << name;
        return i;
    }
    mvn_param_entry_t& entry(const char* name) { return connection->param[id(name)]; }
    void set(const char* name, int32_t value)
    {
        mvn_param_entry_t& e = entry(name);
        e.value.number = value;
        // The flag is added with OR so that a target or list set earlier on the same row stays
        // valid.
        e.flags |= MVN_FLAG_VALUE_VALID;
    }
    void set(const Values& values)
    {
        for (const auto& [name, value] : values)
            set(name, value);
    }
    void setTarget(const char* name, int32_t value)
    {
        entry(name).target_value = value;
        entry(name).flags |= MVN_FLAG_TARGET_VALID;
    }
    void setText(const char* name, const char* text)
    {
        mvn_param_entry_t& e = entry(name);
        // The old string is freed before its pointer is overwritten, so setting the same row twice
        // does not leak.
        mvn_free(e.value.text);
        e.value.text = _mvn_copy_string(text);
        e.flags |= MVN_FLAG_VALUE_VALID;
    }
    void setList(const char* name, const char* text)
    {
        mvn_param_entry_t& e = entry(name);
        mvn_free(e.list_text);
        e.list_text = _mvn_copy_string(text);
        e.flags |= MVN_FLAG_LIST_VALID;
    }
    Texts display(const char* name)
    {
        uint32_t const i = id(name);
        Texts t;
        // Both buffers start zeroed, so a creator that writes nothing yields two empty strings.
        char text[100] = {}, shortText[100] = {};
        // A row without a creator fails here, and the check below then skips the call instead of
        // calling through a null pointer.
        EXPECT_NE(mvn_param_def[i].display_string_fn, nullptr) << name;
        if (mvn_param_def[i].display_string_fn)
            mvn_param_def[i].display_string_fn(connection, i, text, sizeof text, shortText, sizeof shortText, &t.status);
        t.text = text;
        t.shortText = shortText;
        return t;
    }
    std::string label(const char* name)
    {
        const char* l = mvn_get_label(connection, id(name));
        // A std::string must not be built from a null pointer, so a null label reads as empty and
        // tests cannot tell the two apart.
        return l ? l : "";
    }
    // The last status delivered for a parameter: -1 none, else its enabled flag.
    int lastStatus(const char* name) const
    {
        uint32_t const i = id(name);
        // Walks from the newest record back, so the first match is the latest one.
        for (auto it = statuses.rbegin(); it != statuses.rend(); ++it)
            if (it->id == i)
                return it->enabled;
        return -1;
    }
    size_t statusCount(const char* name) const
    {
        size_t n = 0;
        // The comparison adds 1 or 0, which counts the matching records.
        for (const mvn_cur_status_cb_data_t& s : statuses)
            n += s.id == id(name);
        return n;
    }
};
