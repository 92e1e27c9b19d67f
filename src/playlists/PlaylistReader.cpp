#include "playlists/PlaylistReader.h"

#include "playlists/Paths.h"
#include "playlists/PlaylistBuilder.h"
#include "playlists/PlaylistCensus.h"
#include "playlists/SectionTaker.h"
#include "playlists/Utf8.h"
#include "playlists/yaml/YamlDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <deque>

namespace PlaylistReader {

namespace {

const char* const notAPlaylist = "A playlist is a set of fields, such as title, tracks and sections.";
const char* const sectionsNotAList = "sections must be a list, each one starting with a dash.";
const char* const tooManyTracks = "A playlist holds at most 100000 tracks.";

[[noreturn]] void fail(const char* message, const Yaml::Node* node)
{
    Failure failure{message, std::nullopt};
    if (node && node->line > 0)
        failure.line = node->line;
    throw failure;
}

// `taken`: what the sections taken while composing hold, as the census counts them.
void refuseHugePlaylists(const Yaml::Node* root, long taken)
{
    Census census;
    long total = taken;
    if (root->kind == Yaml::Kind::sequence) {
        total = census.entries(root);
    } else if (const auto fields = Fields::of(root)) {
        total = Census::capped(total + census.entries(fields->value(Names::tracks)));
        const Yaml::Node* sections = fields->value(Names::sections);
        if (sections && sections->kind == Yaml::Kind::sequence) {
            for (const Yaml::Node* section : sections->elements()) {
                if (const auto inner = Fields::of(section))
                    total = Census::capped(total + census.entries(inner->value(Names::tracks)));
            }
        }
    }
    // Albums count as well: empty albums repeated by aliases cost memory as tracks do.
    if (total > maximumTracks)
        fail(tooManyTracks, root);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string defaultTitle(const std::string& playlistPath)
{
    return fileTitle(Paths::lastComponent(playlistPath));
}

Playlist emptyPlaylist(const std::string& playlistPath)
{
    Playlist playlist;
    playlist.title = defaultTitle(playlistPath);
    return playlist;
}

}

std::string folderOf(const std::string& playlistPath)
{
    return Paths::folderOf(Paths::absolute(playlistPath, Paths::currentDirectory()));
}

Failure syntaxFailure(const Yaml::Error& error)
{
    const std::string text = error.text();
    // The first line that is not empty (the whole text when there is none).
    std::string_view first = text;
    for (std::size_t start = 0; start < text.size();) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start) {
            first = std::string_view(text).substr(start, end - start);
            break;
        }
        start = end + 1;
    }

    Failure failure{"", std::nullopt};
    std::string_view rest = first;
    std::size_t i = 0;
    while (i < first.size() && isDigit(first[i]))
        ++i;
    const std::size_t lineDigits = i;
    if (lineDigits > 0 && i < first.size() && first[i] == ':') {
        std::size_t j = i + 1;
        while (j < first.size() && isDigit(first[j]))
            ++j;
        if (j > i + 1 && j < first.size() && first[j] == ':') {
            long line = 0;
            bool fits = lineDigits <= 9;
            for (std::size_t k = 0; fits && k < lineDigits; ++k)
                line = line * 10 + (first[k] - '0');
            if (fits && line <= 0x7FFFFFFF)
                failure.line = static_cast<int>(line);
            rest = first.substr(j + 1);
            while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
                rest.remove_prefix(1);
            if (rest.substr(0, 6) == "error:") {
                rest.remove_prefix(6);
                while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
                    rest.remove_prefix(1);
            }
        }
    }
    while (!rest.empty() && (rest.front() == ':' || rest.front() == ' '))
        rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == ':' || rest.back() == ' '))
        rest.remove_suffix(1);
    failure.message = "This is not valid YAML: " + std::string(rest);
    return failure;
}

namespace {

Yaml::Document composed(std::string_view text, Yaml::ListTaker* taker)
{
    try {
        return Yaml::compose(text, taker);
    } catch (const Yaml::Error& error) {
        throw syntaxFailure(error);
    }
}

// Far more than any playlist written by hand copies, however long its titles and paths.
std::size_t textBound(std::size_t textSize)
{
    return 64 * 1024 * 1024 + 16 * textSize;
}

// Builds the playlist from a composed text of `textSize` bytes, visiting its tracks when `visit`
// is given. `taken` holds the sections built while composing, if it took any.
Playlist built(const Yaml::Document& document, std::size_t textSize, const std::string& playlistPath,
               const std::string& folder, const std::function<void(const Track&)>& visit, SectionTaker& taken)
{
    const Yaml::Node* root = document.root();
    if (!root || isNull(root))
        return emptyPlaylist(playlistPath);
    if (root->kind == Yaml::Kind::scalar)
        fail(notAPlaylist, root);
    refuseHugePlaylists(root, taken.entries());

    Builder builder(folder);
    if (visit)
        builder.visitTracks(visit);
    builder.limitText(textBound(textSize), root->line);
    Playlist playlist;
    playlist.title = defaultTitle(playlistPath);

    if (root->kind == Yaml::Kind::sequence) {
        Playlist::Section only;
        only.id = "0";
        only.tint = Tint(0xE06B54);
        only.items = builder.items(root, "0", only.tint, std::nullopt);
        playlist.sections.push_back(std::move(only));
        playlist.warnings = builder.takeWarnings();
        return playlist;
    }

    const Fields fields = *Fields::of(root);
    if (auto title = builder.text(fields, Names::title))
        playlist.title = std::move(*title);
    playlist.headline = builder.text(fields, Names::headline);
    playlist.meta = builder.text(fields, Names::meta);
    playlist.colophon = builder.text(fields, Names::colophon);
    playlist.note = builder.note(fields);
    playlist.style = builder.style(fields);
    playlist.playsOnOpen = fields.flag(Names::playsOnOpen) == true;
    playlist.playsNextTrack = fields.flag(Names::playsNext).value_or(true);
    playlist.speed = builder.speed(fields);

    const std::size_t visitedBefore = builder.visited();
    auto first = builder.items(fields.value(Names::tracks), "0", playlist.style.pencil, std::nullopt);
    // Visited tracks leave no items behind, yet the section stands as it would in a whole reading.
    if (!first.empty() || builder.visited() > visitedBefore) {
        Playlist::Section section;
        section.id = "0";
        section.tint = playlist.style.pencil;
        section.items = std::move(first);
        playlist.sections.push_back(std::move(section));
    }

    if (taken.tookAny()) {
        taken.settle(builder.spent(), root->line);
        playlist.warnings = builder.takeWarnings();
        std::deque<Playlist::Section> sections = taken.takeSections();
        playlist.sections.reserve(playlist.sections.size() + sections.size());
        for (Playlist::Section& section : sections)
            playlist.sections.push_back(std::move(section));
        for (std::string& warning : taken.takeWarnings())
            playlist.warnings.push_back(std::move(warning));
        return playlist;
    }
    const Yaml::Node* sections = fields.value(Names::sections);
    if (sections && !isNull(sections)) {
        if (sections->kind != Yaml::Kind::sequence)
            fail(sectionsNotAList, sections);
        for (std::size_t i = 0; i < sections->elements().size(); ++i)
            playlist.sections.push_back(builder.section(sections->elements()[i], i));
    }
    playlist.warnings = builder.takeWarnings();
    return playlist;
}

// Composes and builds `text`, taking its sections one by one unless told to compose it whole.
// `text`, when given, is let go once composed, before the rest of the playlist is built.
Playlist reading(std::string_view view, std::string* text, const std::string& playlistPath,
                 const std::function<void(const Track&)>& visit, Composing composing)
{
    if (view.size() > largestFile)
        throw tooLarge();
    const std::string folder = folderOf(playlistPath);
    SectionTaker taker(folder, textBound(view.size()), visit);
    const Yaml::Document document = composed(view, composing == Composing::bySection ? &taker : nullptr);
    const std::size_t size = view.size();
    if (text)
        std::string().swap(*text);
    return built(document, size, playlistPath, folder, visit, taker);
}

}

Playlist parse(std::string_view text, const std::string& playlistPath, Composing composing)
{
    return reading(text, nullptr, playlistPath, {}, composing);
}

Playlist read(const std::string& path)
{
    return read(path, {});
}

Playlist read(const std::string& path, const std::function<void(const Track&)>& visit)
{
    const Failure unreadable{"The file could not be read: " + path, std::nullopt};
    // Only a regular file: opening a FIFO or a device to read could hang or have effects.
    struct stat attributes;
    if (::stat(path.c_str(), &attributes) != 0 || !S_ISREG(attributes.st_mode))
        throw unreadable;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        throw unreadable;
    std::string text;
    bool readable = ::fstat(descriptor, &attributes) == 0 && S_ISREG(attributes.st_mode);
    bool large = readable && static_cast<std::uint64_t>(attributes.st_size) > largestFile;
    if (readable && !large) {
        // The size is only what the file held when asked: a file that grows meanwhile, or one
        // whose size the system does not know (as under /proc), is read no further than one byte
        // past the bound, which tells that it is too large.
        text.reserve(static_cast<std::size_t>(attributes.st_size));
        char buffer[65536];
        while (text.size() <= largestFile) {
            const std::size_t wanted = std::min(sizeof buffer, largestFile + 1 - text.size());
            const ssize_t n = ::read(descriptor, buffer, wanted);
            if (n > 0) {
                text.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                readable = false;
                break;
            }
        }
        large = text.size() > largestFile;
    }
    ::close(descriptor);
    if (!readable)
        throw unreadable;
    if (large)
        throw tooLarge();
    if (!Utf8::isValid(text))
        throw unreadable;
    // The document holds copies of every text it needs: the file's text goes before the
    // playlist's own fields and tracks are built.
    return reading(text, &text, path, visit, Composing::bySection);
}

}
