#pragma once
// The limits of a control's parameter, read in one place for every control: the image buttons
// and the state display write a fixed value of their own (an on value, a radio value, a value
// given by a form) only when the parameter can hold it, and the value lists of the pop-up and
// the pull-down menu offer only the values inside them, so that a misconfigured control never
// sends an invalid value.

#include "memproxy.h"

#include <optional>

namespace NS_Utilities {

struct TParameterLimits {
    int minimum = 0;
    int maximum = 0;

    bool contains(int value) const { return value >= minimum && value <= maximum; }
};

// The minimum and maximum of the proxy's parameter; none while the proxy is not bound.
inline std::optional<TParameterLimits> parameterLimits(const TMemProxy& proxy)
{
    IMemAPI* memory = proxy.memAPI();
    if (!proxy.memAPIReady() || !memory)
        return std::nullopt;
    return TParameterLimits{
        memory->MAPI_getIndParamMin(proxy.element, proxy.param, proxy.channel, nullptr),
        memory->MAPI_getIndParamMax(proxy.element, proxy.param, proxy.channel, nullptr)};
}

// Whether value lies within the limits of the proxy's parameter. False while it is not bound.
inline bool withinParameterLimits(const TMemProxy& proxy, int value)
{
    const std::optional<TParameterLimits> limits = parameterLimits(proxy);
    return limits && limits->contains(value);
}

} // namespace NS_Utilities
