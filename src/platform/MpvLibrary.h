#pragma once

#include <mpv/client.h>

// libmpv, opened when the app first plays rather than when it starts. Mapping libmpv and the
// two hundred libraries it pulls in (filters, GPU renderers, codecs) costs more than everything
// else the app does before its window shows and its control socket answers, and a session that
// is only looked at, or an agent asking for the status, never needs it.
//
// Threads: `get` may be called from any thread; the first call opens the library and every
// other caller waits for it. The table never changes afterwards.
struct MpvLibrary {
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminateDestroy = nullptr;
    decltype(&::mpv_set_option_string) setOptionString = nullptr;
    decltype(&::mpv_set_property) setProperty = nullptr;
    decltype(&::mpv_get_property) getProperty = nullptr;
    decltype(&::mpv_observe_property) observeProperty = nullptr;
    decltype(&::mpv_command) command = nullptr;
    decltype(&::mpv_command_node) commandNode = nullptr;
    decltype(&::mpv_command_async) commandAsync = nullptr;
    decltype(&::mpv_free_node_contents) freeNodeContents = nullptr;
    decltype(&::mpv_set_wakeup_callback) setWakeupCallback = nullptr;
    decltype(&::mpv_wait_event) waitEvent = nullptr;
    decltype(&::mpv_error_string) errorString = nullptr;

    // The library's functions, or nullptr when libmpv cannot be opened (the engine then fails
    // every item, as it does when mpv cannot start).
    static const MpvLibrary* get();
    // Opens this library and libavformat on a thread of its own, so that the first track and the
    // first length measurement do not wait for them. Only for a process that ends with _exit:
    // a thread inside the loader while exit handlers run can abort the process.
    static void openInBackground();
};
