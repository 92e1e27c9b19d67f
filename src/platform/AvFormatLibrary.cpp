/*
 * Opens libavformat once, through a static initialised by a lambda, so concurrent first callers
 * wait and every later call returns the same pointer. Every listed symbol must resolve; the &&
 * chain stops at the first one missing. The loaded library and the table are function statics kept
 * until exit. On failure the loader's reason is printed once, and every call returns nullptr.
 */
#include "platform/AvFormatLibrary.h"

#include "platform/LoadedLibrary.h"

#include <cstdio>

const AvFormatLibrary* AvFormatLibrary::get()
{
    static const AvFormatLibrary* const library = []() -> const AvFormatLibrary* {
        static LoadedLibrary loaded(DORVALE_AVFORMAT_SONAME);
        static AvFormatLibrary table;
        // Resolved with the others but kept out of the table, since only this set-up uses it.
        decltype(&::av_log_set_level) setLogLevel = nullptr;
        const bool complete = loaded.find(table.openInput, "avformat_open_input") &&
                              loaded.find(table.findStreamInfo, "avformat_find_stream_info") &&
                              loaded.find(table.findBestStream, "av_find_best_stream") &&
                              loaded.find(table.closeInput, "avformat_close_input") &&
                              loaded.find(table.dictSet, "av_dict_set") &&
                              loaded.find(table.dictFree, "av_dict_free") &&
                              loaded.find(setLogLevel, "av_log_set_level");
        if (!complete) {
            std::fprintf(stderr, "dorvale-player: libavformat could not be used: %s\n", loaded.failure().c_str());
            return nullptr;
        }
        // A file that is not media is an ordinary answer for the probe, not something to print.
        setLogLevel(AV_LOG_QUIET);
        return &table;
    }();
    return library;
}
