/*
 * Clamps a requested rate into the engine's range, with NaN treated as normal speed.
 */
#include "platform/AudioEngine.h"

#include <algorithm>
#include <cmath>

double AudioEngine::clampedRate(double rate)
{
    if (std::isnan(rate))
        return 1;
    return std::clamp(rate, minimumRate, maximumRate);
}
