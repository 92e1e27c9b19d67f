#pragma once

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

// libavformat (and libavutil through it), opened on first use for the same reason as libmpv:
// the app's start-up should not pay for the media libraries. Only the length probe uses it, on
// its worker threads, after the probe has opened the library on the thread that asks.
//
// Threads: `get` may be called from any thread; the first call opens the library and every
// other caller waits for it.
struct AvFormatLibrary {
    decltype(&::avformat_open_input) openInput = nullptr;
    decltype(&::avformat_find_stream_info) findStreamInfo = nullptr;
    decltype(&::av_find_best_stream) findBestStream = nullptr;
    decltype(&::avformat_close_input) closeInput = nullptr;
    decltype(&::av_dict_set) dictSet = nullptr;
    decltype(&::av_dict_free) dictFree = nullptr;

    // The library's functions, or nullptr when libavformat cannot be opened (no length is
    // then measured; listed lengths still count).
    static const AvFormatLibrary* get();
};
