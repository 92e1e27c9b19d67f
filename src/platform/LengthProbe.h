#pragma once

#include <functional>
#include <optional>
#include <string>

class QObject;

// Finds how long a recording plays, from the file itself (libavformat), off the main thread.
namespace LengthProbe {

// Measures one local file: its length in seconds when the file opens as media and tells a
// finite length greater than 0, else none. Blocks while it reads; safe on any thread. Opens
// the file as a local file only: a recording that points elsewhere (a stream playlist) is never
// followed over the network.
std::optional<double> seconds(const std::string& path);

using Measure = std::function<std::optional<double>(const std::string& path)>;
using Done = std::function<void(std::optional<double> seconds)>;

// Runs `measure(path)` on a worker thread and hands its result to `done` on the main thread,
// later, unless `receiver` (an object of the main thread) is gone by then: a result never
// reaches an object that no longer exists. Must be called on the main thread.
void measureLater(const std::string& path, const Measure& measure, QObject* receiver, Done done);

}
