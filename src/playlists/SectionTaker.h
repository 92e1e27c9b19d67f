#pragma once

#include "playlists/Playlist.h"
#include "playlists/PlaylistBuilder.h"
#include "playlists/PlaylistReaderFailure.h"
#include "playlists/yaml/ListTaker.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace PlaylistReader {

// Builds a playlist's sections one at a time while the rest of its text is still being composed,
// so that a long playlist's nodes never all stand in memory at once: a section's nodes are given
// back as soon as it is built.
//
// The reading would build the playlist's own fields and tracks before any section, and those
// are known only once the whole text is composed. So a section's failure is kept, not thrown,
// and `settle` then tells what building everything in order would have met first: the
// playlist's own failures, then the first section's, with the text bound spent in that order.
// Sections past a failure, or past the track limit, are counted but not built.
class SectionTaker : public Yaml::ListTaker {
public:
    SectionTaker(std::string folder, std::size_t textBound, const std::function<void(const Track&)>& visit);

    // The first key named `sections` (in any case): the highest-priority name, so no other key
    // can stand in its place. Declined when visiting once the playlist's own tracks have been
    // named, so that they are still visited first.
    bool takes(std::string_view rootKey) override;
    void take(const Yaml::Node* element) override;

    // Whether any section was taken: then the document's list is empty and these are the sections.
    bool tookAny() const { return m_index > 0; }
    // Tracks and albums of every taken section, as the census counts them.
    long entries() const { return m_entries; }

    // Throws what a reading in order would have thrown in the sections, given what the playlist's
    // own fields and tracks spent of the bound (`spentBefore`); `boundLine` is where the
    // too-large failure points. Otherwise hands over the sections and their warnings.
    void settle(std::size_t spentBefore, int boundLine);
    std::deque<Playlist::Section> takeSections() { return std::move(m_sections); }
    std::vector<std::string> takeWarnings() { return m_builder.takeWarnings(); }

private:
    // What building one section spent of the bound, and the failure it met, if any.
    struct Outcome {
        std::size_t spent = 0;
        std::optional<Failure> failure;
        bool overspent = false;
    };

    Builder m_builder;
    std::size_t m_bound;
    bool m_visiting;
    bool m_decided = false;
    std::size_t m_index = 0;
    long m_entries = 0;
    std::deque<Outcome> m_outcomes;
    // Never moved as it grows: a long playlist has thousands of sections.
    std::deque<Playlist::Section> m_sections;
};

}
