#pragma once

#include <functional>

// Waiting in a test for what the event loop brings about. A deadline is the longest a test waits
// before it fails, and it stretches in a slower, checked build (support/TestTime.h); a pause is
// time the code under test is given to act, and never stretches.

// Runs the event loop, deferred deletions included, until `condition` holds or `seconds` (more in
// a slower, checked build) pass on a monotonic clock; true when it held.
bool waitUntil(const std::function<bool()>& condition, double seconds = 10);

// Runs the event loop for exactly `seconds`, in any build: for a timer of the code's own, or for
// what must not happen meanwhile.
void letPass(double seconds);
