#include "playlists/SectionTaker.h"

#include "playlists/PlaylistCensus.h"
#include "playlists/PlaylistFields.h"
#include "playlists/PlaylistReader.h"

namespace PlaylistReader {

SectionTaker::SectionTaker(std::string folder, std::size_t textBound, const std::function<void(const Track&)>& visit)
    : m_builder(std::move(folder)), m_bound(textBound), m_visiting(static_cast<bool>(visit))
{
    if (visit)
        m_builder.visitTracks(visit);
    m_builder.limitText(textBound, 0);
}

bool SectionTaker::takes(std::string_view rootKey)
{
    if (m_decided)
        return false;
    if (m_visiting && isNamed(rootKey, Names::tracks)) {
        m_decided = true;
        return false;
    }
    if (!isNamed(rootKey, NameList(Names::sections).first(1)))
        return false;
    m_decided = true;
    return true;
}

void SectionTaker::take(const Yaml::Node* element)
{
    const std::size_t index = m_index++;
    // Counted afresh for each section: the nodes of one taken section are reused for the next.
    if (const auto fields = Fields::of(element))
        m_entries = Census::capped(m_entries + Census().entries(fields->value(Names::tracks)));
    const bool failed = !m_outcomes.empty() && m_outcomes.back().failure;
    if (failed || m_entries > maximumTracks)
        return;
    const std::size_t before = m_builder.spent();
    try {
        m_sections.push_back(m_builder.section(element, index));
        m_outcomes.push_back({m_builder.spent() - before, std::nullopt, false});
    } catch (const Failure& failure) {
        m_outcomes.push_back({m_builder.spent() - before, failure, m_builder.overspent()});
    }
}

void SectionTaker::settle(std::size_t spentBefore, int boundLine)
{
    std::size_t spent = spentBefore;
    for (const Outcome& outcome : m_outcomes) {
        // The bound is passed inside this section when what it spent no longer fits: before its
        // failure, if it has one, since every spending comes before that failure.
        if (outcome.overspent || outcome.spent > m_bound || spent > m_bound - outcome.spent)
            throw tooLarge(boundLine);
        if (outcome.failure)
            throw *outcome.failure;
        spent += outcome.spent;
    }
}

}
