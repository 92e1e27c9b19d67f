#pragma once

#include "interface/screen/ScreenScroll.h"
#include "playlists/PlaylistReaderFailure.h"

#include <optional>
#include <string>

class InkButton;
class InkText;
class Session;

// What the window shows when the open file cannot be read as a playlist: what is wrong, in large
// type, with the rest of the explanation in pencil below it, the file's path, the promise that it
// opens by itself once put right (the session watches the file), and a button to open another.
// The explanation and the path can be selected and copied.
class TroubleScreen : public ScreenScroll {
    Q_OBJECT

public:
    // `path`: the file that could not be read (the session's url), shown below the explanation.
    TroubleScreen(const PlaylistReader::Failure& failure, const std::optional<std::string>& path, Session& session,
                  QWidget* parent = nullptr);

    // The failure text cut after its first sentence: the headline (`wrong`, ending in the full
    // stop of that sentence) and what follows (`rest`), when there is a ". " to cut at. A cut
    // never falls inside a file path: neither inside `path` where the text quotes it, nor inside
    // the path that ends the session's own "The file could not be read: " text.
    struct Headline {
        std::string wrong;
        std::optional<std::string> rest;
        friend bool operator==(const Headline&, const Headline&) = default;
    };
    static Headline split(const PlaylistReader::Failure& failure, const std::optional<std::string>& path);

    const PlaylistReader::Failure& failure() const { return m_failure; }
    const std::optional<std::string>& path() const { return m_path; }

    // The texts as shown; rest and path are null when not shown.
    QWidget* wrongText() const { return m_wrong; }
    QWidget* restText() const { return m_rest; }
    QWidget* pathText() const { return m_pathText; }
    InkButton* openButton() const { return m_open; }

private:
    PlaylistReader::Failure m_failure;
    std::optional<std::string> m_path;
    QWidget* m_wrong = nullptr;
    QWidget* m_rest = nullptr;
    QWidget* m_pathText = nullptr;
    InkButton* m_open = nullptr;
};
