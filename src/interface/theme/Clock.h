#pragma once

#include <string>

// The two ways the interface writes a number of seconds. Plain functions of a number, without Qt,
// so they are tested on their own.
namespace Clock {

// A clock text: 0:05, 1:05, 59:59, 1:00:00, 25:01:01. Seconds are rounded half away from zero
// and anything below zero reads 0:00. Hours have no upper limit.
std::string shortText(double seconds);

// A duration in words: 0 minutes, 1 minute, 2 minutes, 1 h 0 min, 2 h 5 min, from the number of
// whole minutes (rounded half away from zero).
std::string longText(double seconds);

}
