/*
 * Builds everything an agent reads from the MCP mode before it calls a tool: the protocol
 * versions, the reported version, the instructions and the tool catalogue. The instructions join
 * three fixed paragraphs and the YAML template, and update_playlist's description ends with the
 * same template, so one edit to `yamlBlock` changes both texts. Every tool goes through `tool`,
 * which turns its property list into an input schema that admits no other members and sets its
 * annotations from its `Effect`. `ordered_json` keeps members in insertion order, so schemas and
 * tool objects list their members as written here.
 */
#include "control/MCPCatalogue.h"

#include <utility>

using Json = nlohmann::ordered_json;

namespace {

// The playlist template that ends both the instructions and update_playlist's description. The
// runs of spaces line the comments up; the text ends without a newline.
constexpr const char* yamlBlock =
    "The playlist's YAML:\n"
    "\n"
    "title: The series            # large, at the top\n"
    "headline: Its opening line   # italic, under the title\n"
    "meta: Words for the line under the title   # optional; otherwise how many tracks there are and how long they run\n"
    "colophon: Words for the last line          # optional\n"
    "note: A note pencilled in the margin       # or  note: {label: SMALL HEADING, text: The note}\n"
    "speed: 1.25                  # optional, 0.5 to 2\n"
    "play_on_open: false          # true starts playing as soon as it opens\n"
    "play_next: true              # false stops after each track\n"
    "style:\n"
    "  pencil: coral              # the line under the title, margin notes, and tracks outside any section\n"
    "  highlighter: yellow        # the sweep over the loaded track: yellow, green, pink, blue, orange or a hex value\n"
    "  section_titles: italic     # or roman\n"
    "tracks:                      # optional, before the first section\n"
    "  - title: Getting started\n"
    "    about: Words under the title\n"
    "    file: audio/start.m4a    # from the playlist's folder, or a full path, ~/\u2026, or a web address\n"
    "sections:\n"
    "  - title: A larger part     # set large in its own coloured pencil\n"
    "    label: Part two          # small capitals over the title\n"
    "    color: indigo            # coral red orange amber gold green teal cyan blue indigo violet pink, or \"#hex\" in quotes\n"
    "    note: A note for this part\n"
    "    tracks:\n"
    "      - title: An album      # a track with tracks of its own is an album\n"
    "        label: Small capitals over its title\n"
    "        about: Words beside its track count\n"
    "        color: teal          # optional, its own pencil\n"
    "        note: A note for this album\n"
    "        tracks:\n"
    "          - title: One track\n"
    "            file: audio/one.m4a\n"
    "            seconds: 332.9   # optional, the file is measured anyway\n"
    "            color: pink      # optional, its own pencil\n"
    "      - title: A track on its own\n"
    "        about: Words under its title\n"
    "        file: audio/single.m4a";

// The first paragraph of the instructions; it is used nowhere else.
constexpr const char* aboutThePlayer =
    "Dorvale Player is a desktop audio player that an agent drives. Use it whenever the user should "
    "hear audio files: music, lectures, podcasts, downloads, or recordings you make. Write a YAML "
    "playlist, or add tracks one at a time with add_track, and start it with play. The audio and the "
    "YAML stay in the user's own folders. The player plays one track after the next by itself, and "
    "when it reaches a track whose file is not there yet, it waits and starts that track the moment "
    "the file appears. While you are still writing or downloading a file, give it a temporary name "
    "and rename it when it is whole.";

// The instructions' second paragraph, between `aboutThePlayer` and the YAML template.
constexpr const char* whenItPlays =
    "Nothing plays until play or change_track is called, or the playlist says play_on_open: true.";

// Opens update_playlist's description, which then goes on with a blank line and `yamlBlock`.
constexpr const char* aboutUpdating =
    "Replaces a playlist's YAML, and the window follows at once without interrupting what is "
    "playing. YAML that cannot be read is refused, with its line number, and the file is left as it "
    "was.";

// The smallest property schema, a type and a description; a caller adds any bound itself, as
// `tools` does for the speed.
Json property(const char* type, const char* description)
{
    return Json{{"type", type}, {"description", description}};
}

// Whether a tool only looks, or changes what plays or a file.
enum class Effect { readOnly, changes };

// One tool object; `properties` in the order the tool declares them.
Json tool(const char* name, const char* title, Effect effect, std::vector<std::pair<const char*, Json>> properties,
          std::vector<const char*> required, std::string description)
{
    // An ordered object keeps the properties in the order of `properties`; a key given twice keeps
    // its first place and takes the later schema.
    Json schemaProperties = Json::object();
    // The vector is taken by value, so each schema can be moved out of it rather than copied.
    for (auto& [key, schema] : properties)
        schemaProperties[key] = std::move(schema);
    // Started as an array so that a tool with no required names writes "required": [] and not
    // null, which a default `Json` that nothing is pushed into would stay.
    Json requiredNames = Json::array();
    for (const char* key : required)
        requiredNames.push_back(key);
    // The title appears twice, at the top level and in the annotations; only `readOnlyHint`
    // differs between tools, the destructive and open-world hints are false for every one.
    return Json{
        {"name", name},
        {"title", title},
        {"description", std::move(description)},
        {"inputSchema",
         {{"type", "object"},
          {"properties", std::move(schemaProperties)},
          {"required", std::move(requiredNames)},
          {"additionalProperties", false}}},
        {"annotations",
         {{"title", title},
          {"readOnlyHint", effect == Effect::readOnly},
          {"destructiveHint", false},
          {"openWorldHint", false}}},
    };
}

}

namespace MCPServer {

// A static local built on the first call, so the reference returned stays valid for the program's
// life.
const std::vector<std::string>& versions()
{
    static const std::vector<std::string> list{"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};
    return list;
}

// The build may define DORVALE_VERSION, which must then convert to a std::string; without it the
// server reports "1.0".
std::string version()
{
#ifdef DORVALE_VERSION
    return DORVALE_VERSION;
#else
    return "1.0";
#endif
}

const std::string& instructions()
{
    // The three parts are separated by blank lines; `yamlBlock` has no trailing newline, so the
    // text ends on the template's last line.
    static const std::string text =
        std::string(aboutThePlayer) + "\n\n" + whenItPlays + "\n\n" + yamlBlock;
    return text;
}

// The type array lets the same argument be a whole number or a string; numbers count from 1,
// matching get_status.
Json trackReference()
{
    return Json{
        {"type", Json::array({"integer", "string"})},
        {"description",
         "The track's number in the playlist (from 1, as get_status lists them), its exact title, or its file."},
    };
}

// Each call builds the whole catalogue anew; the order of the push_back calls is the order agents
// see, thirteen in all.
Json tools()
{
    // Beyond the words, the bounds go into the schema as JSON Schema's minimum and maximum, 0.5
    // and 2.
    Json speed = property("number", "From 0.5 to 2. The player offers 0.5, 0.75, 1, 1.25, 1.5, 1.75 and 2.");
    speed["minimum"] = 0.5;
    speed["maximum"] = 2;

    Json list = Json::array();
    list.push_back(tool("open_playlist", "Open playlist", Effect::changes,
                        {{"path", property("string", "The full path of the .yaml file.")}}, {"path"},
                        "Opens a YAML playlist in the player, starting the app if it is not running. Nothing "
                        "plays until play is called."));
    // The required list is empty: include_tracks may be left out, which the description says means
    // on.
    list.push_back(tool("get_status", "Get status", Effect::readOnly,
                        {{"include_tracks", property("boolean", "List every track. On unless set to false.")}}, {},
                        "Says which playlist is open, what is playing and where it has got to, and lists every "
                        "track with its number."));
    list.push_back(tool("read_playlist", "Read playlist", Effect::readOnly, {}, {},
                        "Gives the open playlist's path and its YAML text, to change and send back with "
                        "update_playlist."));
    // Only yaml is required; without path the open playlist is replaced.
    list.push_back(tool("update_playlist", "Update playlist", Effect::changes,
                        {{"yaml", property("string", "The playlist's whole text.")},
                         {"path", property("string", "The file to write and open. Leave it out to replace the "
                                                     "playlist that is open.")}},
                        {"yaml"}, std::string(aboutUpdating) + "\n\n" + yamlBlock));
    // Of nine properties only file is required; the others pick where and how the track is
    // written.
    list.push_back(tool(
        "add_track", "Add track", Effect::changes,
        {{"file", property("string", "The audio file: a full path, or a path from the playlist's folder. It may "
                                     "not exist yet.")},
         {"title", property("string", "The track's title.")},
         {"about", property("string", "Words under the title.")},
         {"section", property("string", "The section to add it to.")},
         {"section_color", property("string", "The pencil for a section that is being made, such as teal.")},
         {"album", property("string", "The album to add it to.")},
         {"color", property("string", "A pencil of its own for this track.")},
         {"seconds", property("number", "Its length, if known.")},
         {"path", property("string", "The playlist's YAML file, made if it is not there. Leave it out to use the "
                                     "playlist that is open.")}},
        {"file"},
        "Adds one track to a playlist, keeping every other line of its YAML as written. With no section or album "
        "named it goes at the very end. A section or album that is not there yet is made. If the player has been "
        "waiting at the end of the playlist, the new track starts by itself once its file is ready."));
    // A tool with no arguments passes empty lists, which make a schema with no properties, an
    // empty required list and additionalProperties false, so it admits no members at all.
    list.push_back(tool("play", "Play", Effect::changes, {}, {},
                        "Starts or goes on playing. With nothing loaded it begins at the first track not yet "
                        "heard, and plays one track after the next."));
    list.push_back(tool("pause", "Pause", Effect::changes, {}, {}, "Pauses, keeping the place."));
    list.push_back(tool("stop", "Stop", Effect::changes, {}, {},
                        "Stops playing and puts the track away. Its place is kept."));
    // track takes the shared reference schema; play and from_start are optional.
    list.push_back(tool("change_track", "Change track", Effect::changes,
                        {{"track", trackReference()},
                         {"play", property("boolean", "Play it now. On unless set to false.")},
                         {"from_start", property("boolean", "Begin at its start, not where it had got to.")}},
                        {"track"}, "Moves the player to a track and shows it in the list."));
    list.push_back(tool("next_track", "Next track", Effect::changes, {}, {},
                        "Moves to the next track whose file is ready."));
    list.push_back(tool("previous_track", "Previous track", Effect::changes, {}, {},
                        "Goes back to the start of this track, or, in its first three seconds, to the track "
                        "before."));
    // seek's one required number counts seconds from the track's start.
    list.push_back(tool("seek", "Seek", Effect::changes,
                        {{"seconds", property("number", "Seconds from the start of the track.")}}, {"seconds"},
                        "Moves within the loaded track."));
    // The speed schema built above is moved in here, its only use.
    list.push_back(tool("set_speed", "Set speed", Effect::changes, {{"speed", std::move(speed)}}, {"speed"},
                        "Sets the playback speed."));
    return list;
}

}
