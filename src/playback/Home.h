#pragma once

#include <memory>
#include <optional>
#include <string>

class QSettings;
class QString;
class QVariant;

// Where the program keeps what lasts between runs. Both processes (the app and the --mcp
// client) compute the same answers from their own environment, so they agree on the socket.
// `DORVALE_PLAYER_HOME`, when present (even empty), moves everything for test runs.
namespace Home {

// The home folder's absolute path, without a trailing "/": `DORVALE_PLAYER_HOME` (an empty or
// relative value taken against the current directory), else $XDG_STATE_HOME/dorvale-player
// (default ~/.local/state/dorvale-player). Not created here: each writer creates it.
std::string folder();

// The settings store's file: $XDG_CONFIG_HOME/dorvale-player/settings.conf, or settings.conf
// inside the home folder when `DORVALE_PLAYER_HOME` is present, so test runs never share
// settings with the user or with each other. App side only.
std::string settingsFile();

// The settings store ("speed", "recentPlaylists"), for reading: the INI file `settingsFile`.
// Values are written through `keep`, never set on it: its sync could wait for ever on its lock.
// App side only.
std::unique_ptr<QSettings> defaults();

// Writes one setting to the store at once, with the store's lock (settings.conf.lock) taken
// first, together with every setting still pending. A lock that stays taken for half a second
// (another process writing, or something in the way that cannot be removed) means the setting
// is not written this time: it stays pending and is written at the first chance, with a later
// change, by a retry every few seconds, or at quit (`keepPending`); until one gets through, a
// change does not wait for the lock. Nothing when it was written; else why not, a sentence
// naming the file. App side only (`SettingsWriter`).
[[nodiscard]] std::optional<std::string> keep(const QString& key, const QVariant& value);

// Writes the settings still pending, waiting for the lock as `keep` first does: the app's last
// chance, at quit. Nothing when nothing was pending or it was written; else why not. App side only.
[[nodiscard]] std::optional<std::string> keepPending();

// The control socket: the home folder's "control.sock" while that path is under 100 bytes;
// else a name made from a hash of the home folder's path, in the user's runtime folder.
std::string socketPath();

// The folder a long socket path falls back to, ending in "/": /run/user/<uid>/ when it exists
// and is the user's own, else the folder "dorvale-player-<uid>/" in $TMPDIR (else /tmp), which
// its users make private and check (`ControlSocket::prepare`). Worked out from the uid, not from
// XDG_RUNTIME_DIR, because agent hosts often start --mcp with a stripped environment.
std::string temporaryFolder();

// The value of `DORVALE_PLAYER_HOME`, read once per process.
const std::optional<std::string>& testFolder();

// 64-bit FNV-1a of the bytes, written in base 36 with lower-case letters.
std::string fnv1aBase36(const std::string& bytes);

}
