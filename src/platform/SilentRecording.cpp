/*
 * Builds a float WAVE header in memory with little-endian helpers, then writes it and the zeroed
 * samples to the file. The header holds RIFF, fmt, fact and data chunks, whose sizes all follow
 * from the frame count.
 */
#include "platform/SilentRecording.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace {

void little16(std::vector<char>& out, std::uint16_t value)
{
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>(value >> 8));
}

void little32(std::vector<char>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xff));
}

void tag(std::vector<char>& out, const char (&name)[5])
{
    out.insert(out.end(), name, name + 4);
}

}

namespace SilentRecording {

bool write(const std::string& path, double seconds)
{
    // NaN, infinity, zero and negative lengths become 0 seconds, giving a valid file with an empty
    // data chunk.
    const double wanted = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    constexpr std::uint16_t channels = 1;
    constexpr std::uint16_t bytesPerSample = 4;
    constexpr std::uint16_t formatFloat = 3;  // WAVE_FORMAT_IEEE_FLOAT
    const double frames = std::round(wanted * sampleRate);
    // A RIFF file holds at most 4 GiB.
    if (frames * bytesPerSample > 0xffff0000u)
        return false;
    // The size was checked in double before this cast, so the count fits in 32 bits.
    const auto frameCount = static_cast<std::uint32_t>(frames);
    const std::uint32_t dataBytes = frameCount * channels * bytesPerSample;

    std::vector<char> header;
    tag(header, "RIFF");
    // The RIFF size counts everything after its own field: the WAVE tag plus the fmt, fact and
    // data chunks with their 8-byte headers. For 2 seconds, 88,200 frames give 352,800 data bytes
    // and 352,850 here.
    little32(header, 4 + (8 + 18) + (8 + 4) + (8 + dataBytes));
    tag(header, "WAVE");
    tag(header, "fmt ");
    little32(header, 18);
    little16(header, formatFloat);
    little16(header, channels);
    little32(header, sampleRate);
    little32(header, sampleRate * channels * bytesPerSample);
    little16(header, channels * bytesPerSample);
    little16(header, bytesPerSample * 8);
    little16(header, 0);  // no extension
    // Formats other than plain integers carry their length in samples.
    tag(header, "fact");
    little32(header, 4);
    little32(header, frameCount);
    tag(header, "data");
    little32(header, dataBytes);

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(header.data(), static_cast<std::streamsize>(header.size()));
    const std::vector<char> zeros(64 * 1024, 0);
    std::uint64_t left = dataBytes;
    // Writes zeros in 64 KiB blocks and stops at the first failed write; close then flushes, and
    // fail reports an error from either step.
    while (left > 0 && file) {
        const auto chunk = static_cast<std::streamsize>(std::min<std::uint64_t>(left, zeros.size()));
        file.write(zeros.data(), chunk);
        left -= static_cast<std::uint64_t>(chunk);
    }
    file.close();
    return !file.fail();
}

}
