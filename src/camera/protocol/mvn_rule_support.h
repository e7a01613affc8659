#pragma once
// Small readers of a connection's cached values that the display-text and status rules share.
#include "camera/protocol/mvn_creators.h"
#include "camera/protocol/mvn_internal.h"

namespace mvn {

inline bool supported(mvn_camera_connection_t* c, uint32_t id)
{
    return mvn_get_is_supported(c, id, nullptr) != 0;
}

// The number a parameter holds; text parameters hold none.
inline int32_t number(const mvn_camera_connection_t* c, uint32_t id)
{
    return mvn_param_def[id].value_type == 4 ? 0 : c->param[id].value.number;
}

inline bool received(const mvn_camera_connection_t* c, uint32_t id)
{
    return (c->param[id].flags & MVN_FLAG_VALUE_VALID) != 0;
}

// The text value of a text parameter, "" before one arrived.
inline const char* textOf(const mvn_camera_connection_t* c, uint32_t id)
{
    if (mvn_param_def[id].value_type != 4 || !c->param[id].value.text)
        return "";
    return c->param[id].value.text;
}

inline bool protocol650(const mvn_camera_connection_t* c)
{
    return _mvn_protocol_at_least(c, 6, 50) != 0;
}

// Entries of a parameter's received list; 0 when none arrived or it cannot be read.
size_t listLength(mvn_camera_connection_t* c, uint32_t id);

// The monitor's mode parameter (monitors 0 to 9), its enable parameter (HDSDI outputs) and its
// flip/mirror-supported parameter; MVN_PARAM_COUNT where there is none.
uint32_t monitorModeParam(uint32_t monitor);
uint32_t monitorEnableParam(uint32_t monitor);
uint32_t monitorFlipSupportedParam(uint32_t monitor);

// A get for the parameter's target value, once until it arrives.
void requestTarget(mvn_camera_connection_t* c, uint32_t id);

} // namespace mvn
