#pragma once

#include <sys/types.h>

#include <string>

// Starts the windowed app from a process that is not the app (the --mcp mode), the way a
// desktop launcher would: our own executable, no arguments, fully detached.
//
// The app runs in a new session (fork, setsid, fork again), so it outlives the caller and never
// becomes the caller's zombie. Its standard input, output and error are /dev/null: an agent
// host reads the caller's standard output as a protocol stream and waits for it to close, so
// the app must hold neither. It starts with default signal dispositions, an empty signal mask
// and no inherited descriptors beyond those three.
namespace AppStarter {

// Resolves the running executable (/proc/self/exe) now, so that a later start runs the same
// program even if the file is replaced meanwhile. Call it early; `start()` calls it otherwise.
void rememberExecutable();

// Starts the app and returns once the intermediate child has exited (at once), with the app's
// process id (0 when it could not be learnt). Failures are not reported: the caller finds out by
// trying to reach the app.
//
// The app inherits this process's environment. When neither DISPLAY nor WAYLAND_DISPLAY is set,
// as under agent hosts that strip the environment, the graphical session's variables are taken
// from `systemctl --user show-environment`; with still no display the app runs offscreen.
pid_t start();

// Whether the app started as `app` still runs (our executable under that process id).
bool isRunning(pid_t app);

}
