#pragma once

#include "playlists/PlaylistReaderFailure.h"
#include "selfcheck/Task.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The --selftest mode: plays the app's own rules through on the machine it runs on and writes
// one line per rule on standard output, then a summary. Holds no state between runs.
namespace SelfTest {

// How a rule is reported: its sentence and whether it held. The only way a rule is reported.
using Rule = std::function<void(const std::string& sentence, bool holds)>;

// Every group in order (reading, style, editing, playback), then the fonts rule, the bundle
// rule and the summary. Must run on the main thread inside its event loop: the playback group
// waits without blocking it. `testFolder` is the run's own folder (see TestFolder); `allHold`
// is set when no rule broke.
SelfCheck::Task run(std::string testFolder, bool& allHold);

// The rule line: "ok    " or "FAIL  " followed by the sentence.
std::string ruleLine(const std::string& sentence, bool holds);
// "ALL RULES HOLD (n)", or "k OF n RULES BROKE".
std::string summary(int broken, int count);

// The document groups, on fixed texts held in memory; each reports its rules in order.
void readerRules(const Rule& rule);
void styleRules(const Rule& rule);
void editorRules(const Rule& rule);
// The playback group: three muted players that keep nothing, made one after another, on silent
// recordings written into the run's own folder.
SelfCheck::Task playerRules(Rule rule, std::string testFolder);

// The place every document text is read at; never opened.
const std::string& place();
// The reader's failure for a text read at `place()`; none when the text reads or the reader
// throws something else.
std::optional<PlaylistReader::Failure> failure(std::string_view text);

// The page's five faces, by their exact family and style; stops at the first one missing.
bool hasThePagesFonts();
// The app's own files hold no recording and no playlist: the executable and its share folder
// (`<prefix>/share/dorvale-player`), found from the running executable.
bool holdsNoMedia();
// The same for an executable at the given path, below its own prefix.
bool holdsNoMedia(const std::string& executable);

// The whole mode: a Qt application on the offscreen platform, no display, sound device or D-Bus
// needed; returns the exit status (0 when every rule held, else 1).
int main(int argc, char** argv);

}
