#pragma once

#include <string>

// Writes silent test recordings: WAVE files of 32-bit floating-point samples, one channel at
// 44,100 Hz, every sample zero. Used by the tests, the benchmarks and the self-check.
namespace SilentRecording {

constexpr int sampleRate = 44100;

// Writes `seconds` of silence (rounded to whole samples) to `path`, replacing any file there.
// False when the file could not be written completely.
bool write(const std::string& path, double seconds);

}
