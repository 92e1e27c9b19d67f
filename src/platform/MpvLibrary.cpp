/*
 * Resolves libmpv's client functions into one shared MpvLibrary table the first time get runs,
 * then hands out that table or nullptr. The loaded library and the table live in function-local
 * statics, so the pointers stay valid for the whole process and later calls return the cached
 * result without loading again. openInBackground only starts the same loading, and libavformat's,
 * ahead of need.
 */
#include "platform/MpvLibrary.h"

#include "platform/AvFormatLibrary.h"
#include "platform/LoadedLibrary.h"

#include <cstdio>
#include <thread>

const MpvLibrary* MpvLibrary::get()
{
    static const MpvLibrary* const library = []() -> const MpvLibrary* {
        static LoadedLibrary loaded(DORVALE_MPV_SONAME);
        static MpvLibrary table;
        // The && chain stops at the first name not found, leaving the later pointers null, so the
        // table is handed out only when all fourteen resolve.
        const bool complete = loaded.find(table.create, "mpv_create") &&
                              loaded.find(table.initialize, "mpv_initialize") &&
                              loaded.find(table.terminateDestroy, "mpv_terminate_destroy") &&
                              loaded.find(table.setOptionString, "mpv_set_option_string") &&
                              loaded.find(table.setProperty, "mpv_set_property") &&
                              loaded.find(table.getProperty, "mpv_get_property") &&
                              loaded.find(table.observeProperty, "mpv_observe_property") &&
                              loaded.find(table.command, "mpv_command") &&
                              loaded.find(table.commandNode, "mpv_command_node") &&
                              loaded.find(table.commandAsync, "mpv_command_async") &&
                              loaded.find(table.freeNodeContents, "mpv_free_node_contents") &&
                              loaded.find(table.setWakeupCallback, "mpv_set_wakeup_callback") &&
                              loaded.find(table.waitEvent, "mpv_wait_event") &&
                              loaded.find(table.errorString, "mpv_error_string");
        if (complete)
            return &table;
        // Printed once, since the lambda runs only on the first call; every later call returns the
        // cached nullptr.
        std::fprintf(stderr, "dorvale-player: libmpv could not be used: %s\n", loaded.failure().c_str());
        return nullptr;
    }();
    return library;
}

void MpvLibrary::openInBackground()
{
    // The results are discarded: these calls only fill both libraries' cached statics.
    std::thread([] {
        get();
        AvFormatLibrary::get();
    }).detach();
}
