/*
 * Runs each rule group in turn through one callback that prints every rule's line and keeps it. It
 * then counts the kept lines that begin with FAIL to write the summary and to set allHold. The
 * playback group is awaited, so run hands control back to the event loop only there.
 */
#include "selfcheck/SelfTest.h"

#include <cstdio>
#include <vector>

namespace SelfTest {

std::string ruleLine(const std::string& sentence, bool holds)
{
    return (holds ? "ok    " : "FAIL  ") + sentence;
}

std::string summary(int broken, int count)
{
    if (broken == 0)
        return "ALL RULES HOLD (" + std::to_string(count) + ")";
    return std::to_string(broken) + " OF " + std::to_string(count) + " RULES BROKE";
}

SelfCheck::Task run(std::string testFolder, bool& allHold)
{
    std::vector<std::string> results;
    const Rule rule = [&results](const std::string& sentence, bool holds) {
        std::string line = ruleLine(sentence, holds);
        results.push_back(line);
        line += '\n';
        // Each line is written and flushed at once, so a rule's result reaches standard output
        // even if a later step hangs or the process dies.
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    };

    readerRules(rule);
    styleRules(rule);
    editorRules(rule);
    co_await playerRules(rule, testFolder);
    rule("the system has the page's fonts", hasThePagesFonts());
    rule("the app holds no recording and no playlist", holdsNoMedia());

    int broken = 0;
    for (const std::string& line : results)
        broken += line.starts_with("FAIL") ? 1 : 0;
    // Flushed by the exit that follows.
    const std::string last = summary(broken, static_cast<int>(results.size())) + "\n";
    std::fwrite(last.data(), 1, last.size(), stdout);
    allHold = broken == 0;
}

}
