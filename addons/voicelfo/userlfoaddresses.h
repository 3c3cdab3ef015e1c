#pragma once
// The user wave of a normal voice's common LFO, relative to the server channel: the step-count
// index (0 to 6 select 2, 3, 4, 6, 8, 12 or 16 steps), the slope mode and the level of each step.

#include <QString>

namespace NS_UserLFOAddresses {

inline constexpr const char* kTotalStep = "FEkNormalCommonLFO/kNrmComUserWaveTotalStep";
inline constexpr const char* kSlope = "FEkNormalCommonLFO/kNrmComUserWaveSlope";

// The level of step 1 to 16.
inline QString step(int n)
{
    return QStringLiteral("FEkNormalCommonLFO/kNrmComUserWaveStepValue%1").arg(n);
}

} // namespace NS_UserLFOAddresses
