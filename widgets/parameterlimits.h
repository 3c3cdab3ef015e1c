#pragma once
// The range check of the image buttons and the state display: a control that writes a fixed
// value of its own (an on value, a radio value, a value given by a form) writes it only when
// the parameter can hold it, so that a misconfigured control never sends an invalid value.

#include "imemapi.h"

namespace NS_Utilities {

// Whether value lies within the minimum and maximum of the proxy's parameter. False without
// a memory API.
inline bool withinParameterLimits(IMemAPI* memory, const IMemAPI::TSingleAddress& address,
                                  int value)
{
    if (!memory)
        return false;
    const int minimum =
        memory->MAPI_getIndParamMin(address.element, address.param, address.channel, nullptr);
    const int maximum =
        memory->MAPI_getIndParamMax(address.element, address.param, address.channel, nullptr);
    return value >= minimum && value <= maximum;
}

} // namespace NS_Utilities
