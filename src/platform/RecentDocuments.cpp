#include "platform/RecentDocuments.h"

#include "platform/FolderMaker.h"

#include <gio/gio.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace {

struct BookmarkFileDeleter {
    void operator()(GBookmarkFile* file) const { g_bookmark_file_free(file); }
};

struct GCharDeleter {
    void operator()(gchar* text) const { g_free(text); }
};

std::string text(gchar* owned)
{
    const std::unique_ptr<gchar, GCharDeleter> held(owned);
    return held ? std::string(held.get()) : std::string();
}

std::string dataHome()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return data;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : g_get_home_dir()) + "/.local/share";
}

}

namespace RecentDocuments {

std::string listPath()
{
    return dataHome() + "/recently-used.xbel";
}

std::string command()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    const std::string program = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "dorvale-player";
    return text(g_shell_quote(program.c_str())) + " %u";
}

std::string mimeType(const std::string& path)
{
    // Named by the file name alone, as file choosers and launchers name it; the database knows
    // which of the YAML names is the registered one and which an alias.
    // A system without a MIME database guesses only the generic types.
    const std::string guessed = text(g_content_type_guess(path.c_str(), nullptr, 0, nullptr));
    const std::string type = text(g_content_type_get_mime_type(guessed.c_str()));
    if (type.empty() || type == "application/octet-stream" || type == "text/plain")
        return "application/x-yaml";
    return type;
}

void add(const std::string& path)
{
    const std::string list = listPath();
    std::unique_ptr<gchar, GCharDeleter> uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    if (!uri)
        return;

    std::unique_ptr<GBookmarkFile, BookmarkFileDeleter> bookmarks(g_bookmark_file_new());
    GError* error = nullptr;
    if (!g_bookmark_file_load_from_file(bookmarks.get(), list.c_str(), &error)) {
        // Only a list that is not there yet may be started afresh; one that cannot be read or
        // parsed belongs to every desktop application and must not be overwritten.
        const bool absent = g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT);
        g_error_free(error);
        if (!absent)
            return;
        bookmarks.reset(g_bookmark_file_new());
        const std::string folder = list.substr(0, list.rfind('/'));
        if (FolderMaker::makePrivate(folder) != 0)
            return;
    }

    GDateTime* now = g_date_time_new_now_utc();
    if (!g_bookmark_file_has_item(bookmarks.get(), uri.get()))
        g_bookmark_file_set_added_date_time(bookmarks.get(), uri.get(), now);
    g_bookmark_file_set_mime_type(bookmarks.get(), uri.get(), mimeType(path).c_str());
    g_bookmark_file_set_is_private(bookmarks.get(), uri.get(), FALSE);
    g_bookmark_file_set_modified_date_time(bookmarks.get(), uri.get(), now);
    g_bookmark_file_set_visited_date_time(bookmarks.get(), uri.get(), now);
    // Registers us as an application that opened it (raising our count) with the command that
    // opens it again; an entry written by an earlier version gets the current command.
    g_bookmark_file_add_application(bookmarks.get(), uri.get(), "dorvale-player", command().c_str());
    g_date_time_unref(now);

    // Written to a temporary file and renamed into place, so a reader never sees half a list.
    g_bookmark_file_to_file(bookmarks.get(), list.c_str(), nullptr);
}

}
