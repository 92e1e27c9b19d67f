#include "playlists/PlaylistReader.h"

#include "playlists/Paths.h"
#include "playlists/PlaylistBuilder.h"
#include "playlists/Utf8.h"
#include "playlists/yaml/YamlDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <unordered_map>

namespace PlaylistReader {

namespace {

const char* const notAPlaylist = "A playlist is a set of fields, such as title, tracks and sections.";
const char* const sectionsNotAList = "sections must be a list, each one starting with a dash.";
const char* const notASection = "A section is a set of fields, such as title, color and tracks.";
const char* const tooManyTracks = "A playlist holds at most 100000 tracks.";

[[noreturn]] void fail(const char* message, const Yaml::Node* node)
{
    Failure failure{message, std::nullopt};
    if (node && node->line > 0)
        failure.line = node->line;
    throw failure;
}

// Counts what a reading would build, alias repeats included, before anything is built: a few
// kilobytes of nested aliases can stand for billions of tracks. Each list is counted once.
class Census {
public:
    // Tracks and albums of a list; saturates far above any limit.
    long entries(const Yaml::Node* list)
    {
        if (!list || list->kind != Yaml::Kind::sequence)
            return 0;
        if (const auto known = m_counted.find(list); known != m_counted.end())
            return known->second;
        long total = 0;
        for (const Yaml::Node* element : list->elements()) {
            if (hasKey(element, Names::tracks)) {
                const auto fields = Fields::of(element);
                const Yaml::Node* inner = fields->value(Names::tracks);
                const long tracks = inner && inner->kind == Yaml::Kind::sequence ? static_cast<long>(inner->elements().size()) : 0;
                total = capped(total + 1 + tracks);
            } else {
                total = capped(total + 1);
            }
        }
        m_counted.emplace(list, total);
        return total;
    }

    static long capped(long value) { return value > ceiling ? ceiling : value; }

private:
    static constexpr long ceiling = 1L << 40;
    std::unordered_map<const Yaml::Node*, long> m_counted;
};

void refuseHugePlaylists(const Yaml::Node* root)
{
    Census census;
    long total = 0;
    if (root->kind == Yaml::Kind::sequence) {
        total = census.entries(root);
    } else if (const auto fields = Fields::of(root)) {
        total = census.entries(fields->value(Names::tracks));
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

Yaml::Document composed(std::string_view text)
{
    try {
        return Yaml::compose(text);
    } catch (const Yaml::Error& error) {
        throw syntaxFailure(error);
    }
}

// Builds the playlist from a composed text of `textSize` bytes, visiting its tracks when `visit`
// is given.
Playlist built(const Yaml::Document& document, std::size_t textSize, const std::string& playlistPath,
               const std::function<void(const Track&)>& visit = {})
{
    const Yaml::Node* root = document.root();
    if (!root || isNull(root))
        return emptyPlaylist(playlistPath);
    if (root->kind == Yaml::Kind::scalar)
        fail(notAPlaylist, root);
    refuseHugePlaylists(root);

    Builder builder(folderOf(playlistPath));
    if (visit)
        builder.visitTracks(visit);
    // Far more than any playlist written by hand copies, however long its titles and paths.
    builder.limitText(64 * 1024 * 1024 + 16 * textSize, root->line);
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

    const Yaml::Node* sections = fields.value(Names::sections);
    if (sections && !isNull(sections)) {
        if (sections->kind != Yaml::Kind::sequence)
            fail(sectionsNotAList, sections);
        for (std::size_t i = 0; i < sections->elements().size(); ++i) {
            const Yaml::Node* element = sections->elements()[i];
            const auto inner = Fields::of(element);
            if (!inner)
                fail(notASection, element);
            Playlist::Section section;
            section.id = std::to_string(i + 1);
            section.tint = builder.pencil(*inner, Tint::inTurn()[i % 8]);
            section.title = builder.text(*inner, Names::title);
            section.items = builder.items(inner->value(Names::tracks), section.id, section.tint, section.title);
            section.label = builder.text(*inner, Names::label);
            section.note = builder.note(*inner);
            playlist.sections.push_back(std::move(section));
        }
    }
    playlist.warnings = builder.takeWarnings();
    return playlist;
}

}

Playlist parse(std::string_view text, const std::string& playlistPath)
{
    return built(composed(text), text.size(), playlistPath);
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
    if (readable) {
        text.reserve(static_cast<std::size_t>(attributes.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
            if (n > 0) {
                text.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                readable = false;
                break;
            }
        }
    }
    ::close(descriptor);
    if (!readable || !Utf8::isValid(text))
        throw unreadable;
    // The document holds copies of every text it needs: the file's text goes before the
    // playlist is built, so a long playlist never holds the text, its document and the
    // playlist at once.
    const Yaml::Document document = composed(text);
    const std::size_t size = text.size();
    std::string().swap(text);
    return built(document, size, path, visit);
}

}
