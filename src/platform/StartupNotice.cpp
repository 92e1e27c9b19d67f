/*
 * Sends the X11 startup-notification removal message, so the desktop stops showing the app as
 * starting. finish connects to the display, finds the root window of the default screen, looks up
 * the two message atoms, and sends the text built by removal from a hidden input-only window in
 * 20-byte client messages.
 */
#include "platform/StartupNotice.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // Gives XCB_ATOM_NONE when the server does not answer; xcb allocates the reply with malloc,
    // hence std::free.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

}

namespace StartupNotice {

std::string removal(const std::string& id)
{
    std::string message = "remove: ID=";
    // The ID is quoted only when it holds a space, quote or backslash; inside quotes those last
    // two get a backslash. So a b becomes remove: ID="a b".
    if (id.find_first_of(" \"\\") == std::string::npos)
        return message + id;
    message += '"';
    for (char c : id) {
        if (c == '"' || c == '\\')
            message += '\\';
        message += c;
    }
    return message + '"';
}

void finish(const std::string& id)
{
    if (id.empty())
        return;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps the iterator to the screen number xcb_connect chose; a number past the last screen
    // ends without sending.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem <= 0) {
        xcb_disconnect(connection);
        return;
    }
    const xcb_window_t root = screens.data->root;
    const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");

    // The messages come from a window of our own, as the protocol asks; it is never shown.
    const xcb_window_t sender = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, sender, root, -100, -100, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);

    // The text goes in pieces of 20 bytes, the first marked as the beginning; its terminating
    // NUL is part of it.
    std::string message = removal(id);
    message.push_back('\0');
    // Each event's data holds 20 bytes, so a 31-byte message goes out as 20 bytes, then 11
    // followed by zeros from the memset.
    for (std::size_t at = 0; at < message.size(); at += 20) {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = at == 0 ? begin : more;
        std::memcpy(event.data.data8, message.data() + at, std::min<std::size_t>(20, message.size() - at));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
    }
    xcb_destroy_window(connection, sender);
    // Waits for the server to have taken every message before the process ends.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
}

}
