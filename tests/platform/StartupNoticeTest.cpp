#include "platform/StartupNotice.h"

#include <gtest/gtest.h>

// The start-up token goes into the message as the launcher gave it; only a value with a blank, a
// quote or a backslash needs the protocol's quoting.
TEST(StartupNotice, theRemovalMessageQuotesOnlyWhatMustBeQuoted)
{
    const struct {
        const char* id;
        const char* message;
    } cases[] = {
        {"nautilus-1234-host-dorvale-player-0_TIME5678", "remove: ID=nautilus-1234-host-dorvale-player-0_TIME5678"},
        {"with blank_TIME1", R"(remove: ID="with blank_TIME1")"},
        {R"(q"uote\slash)", R"(remove: ID="q\"uote\\slash")"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(StartupNotice::removal(each.id), each.message) << each.id;
}
