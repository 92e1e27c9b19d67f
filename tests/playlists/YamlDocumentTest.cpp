/*
 * Exercises Yaml::compose, which turns YAML text into a Yaml::Document of Nodes that carry their
 * text, scalar or collection style, chomping, and a line, column and last line. The tests walk the
 * result with the local at() helper and check positions across scalars, collections, anchors, line
 * breaks and a byte order mark, and check that aliases share one node. Errors are Yaml::Error
 * values whose text starts with a position and the failing stage, except duplicate keys, which
 * name no position. A ListTaker can be handed the elements of one root key's list as they are
 * composed, instead of having them kept in the document.
 */
#include "playlists/yaml/YamlDocument.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using Yaml::Kind;
using Yaml::Node;

namespace {

// Follows a path of mapping keys and sequence positions from the root: "tracks/1/title".
const Node* at(const Node* node, const std::string& path)
{
    std::size_t start = 0;
    // An empty path skips the loop and returns the root itself. A step into a scalar, a missing
    // key or an index past the end gives null, and so does every later step.
    while (node && start < path.size()) {
        auto end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string step = path.substr(start, end - start);
        start = end + 1;
        // A step is read as an index only under a sequence; std::stoul throws on a step that is
        // not a number.
        if (node->isSequence()) {
            const auto index = std::stoul(step);
            node = index < node->elements().size() ? node->elements()[index] : nullptr;
        } else if (node->isMapping()) {
            // Only scalar keys whose text equals the step match; a key that is not a scalar is
            // never followed.
            const Node* found = nullptr;
            for (const Yaml::Pair& pair : node->pairs()) {
                if (pair.key->isScalar() && pair.key->text() == step)
                    found = pair.value;
            }
            node = found;
        } else {
            node = nullptr;
        }
    }
    return node;
}

// line and column are 1-based, and column counts characters; lastLine is the line of the node's
// last content, not of trailing blank lines or comments.
struct PositionCase {
    const char* name;
    const char* text;
    const char* path;
    int line;
    int column;
    int lastLine;
};

const PositionCase positionCases[] = {
    {"plain scalar", "title: Soon\n", "title", 1, 8, 1},
    {"root mapping at its first key", "# c\n\ntitle: Soon\n", "", 3, 1, 3},
    {"wrapped plain scalar", "a: one\n  two\n  three\nb: 1\n", "a", 1, 4, 3},
    {"quoted scalar over lines", "a: \"one\n  two\"\n\n# c\nb: 1\n", "a", 1, 4, 2},
    {"literal ends at its last text line", "a: |\n  one\n  two\n\n# c\nb: 1\n", "a", 1, 4, 3},
    {"stripped literal", "a: |-\n  one\n\n\n", "a", 1, 4, 2},
    {"kept literal keeps its blank lines", "a: |+\n  one\n\n\nb: 1\n", "a", 1, 4, 4},
    {"folded scalar", "a: >\n  one\n  two\n# c\n", "a", 1, 4, 3},
    {"empty literal stays on its header line", "a: |\n\nb: 1\n", "a", 1, 4, 1},
    {"block mapping after comments", "a:\n  x: 1\n  y: 2\n\n# trailing\n", "a", 2, 3, 3},
    {"anchored block mapping at its first key", "a: &m\n  x: 1\n", "a", 2, 3, 2},
    {"tagged block sequence at its first dash", "a: !t\n  - 1\n  - 2\n", "a", 2, 3, 3},
    {"sequence at its key's indentation", "a:\n- 1\n- 2\n# c\n", "a", 2, 1, 3},
    {"anchored sequence at its key's indentation", "a: &s\n- 1\n", "a", 2, 1, 2},
    {"block sequence element mapping", "- title: One\n  file: one.m4a\n- two\n", "0", 1, 3, 2},
    {"flow sequence ends at its bracket", "a: [1,\n  2\n  ]\nb: 1\n", "a", 1, 4, 3},
    {"anchored flow sequence at its bracket", "a: &f [1]\n", "a", 1, 7, 1},
    {"empty value sits after its colon", "a:\n# c\nb: 1\n", "a", 1, 3, 1},
    {"empty list element sits after its dash", "-\n- b\n", "0", 1, 2, 1},
    {"columns count characters", "é: ü\n", "é", 1, 4, 1},
    {"a lone CR does not start a line", "a: 1\rb: 1\nc: 2\n", "c", 2, 4, 2},
    {"U+2028 does not start a line", "a: \"x\xE2\x80\xA8y\"\nc: 2\n", "c", 2, 4, 2},
    {"CRLF line breaks", "a: 1\r\nb:\r\n  - x\r\n", "b", 3, 3, 3},
    {"alias counts where it stands", "a: &x 1\nb:\n  - 2\n  - *x\n", "b", 3, 3, 4},
    {"byte order mark", "\xEF\xBB\xBFtitle: A\nb: 1\n", "b", 2, 4, 2},
    {"byte order mark is no column", "\xEF\xBB\xBFtitle: A\nb: 1\n", "", 1, 1, 2},
};

}

TEST(YamlDocument, PositionsAndLastLines)
{
    for (const PositionCase& c : positionCases) {
        SCOPED_TRACE(c.name);
        Yaml::Document document;
        // An ASSERT inside the loop ends the whole test at the first failing case, and
        // SCOPED_TRACE names that case.
        ASSERT_NO_THROW(document = Yaml::compose(c.text));
        const Node* node = at(document.root(), c.path);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->line, c.line);
        EXPECT_EQ(node->column, c.column);
        EXPECT_EQ(node->lastLine, c.lastLine);
    }
}

TEST(YamlDocument, ScalarTextsAndStyles)
{
    // Each key covers one scalar style. literal |- strips the final break, giving "x\ny". Folded >
    // joins its lines with a space and clips to one break, giving "x y\n". keep |+ retains both
    // trailing breaks, giving "z\n\n". empty has no value at all.
    const Yaml::Document document = Yaml::compose(
        "plain: 1984\nsingle: 'it''s'\ndouble: \"a\\tb\"\nliteral: |-\n  x\n  y\nfolded: >\n  x\n  y\nkeep: |+\n  z\n\n"
        "empty:\nquoted: ''\n");
    const Node* root = document.root();
    struct Expected {
        const char* key;
        const char* text;
        Yaml::ScalarStyle style;
        Yaml::Chomping chomping;
    };
    const Expected expected[] = {
        {"plain", "1984", Yaml::ScalarStyle::plain, Yaml::Chomping::clip},
        {"single", "it's", Yaml::ScalarStyle::singleQuoted, Yaml::Chomping::clip},
        {"double", "a\tb", Yaml::ScalarStyle::doubleQuoted, Yaml::Chomping::clip},
        {"literal", "x\ny", Yaml::ScalarStyle::literal, Yaml::Chomping::strip},
        {"folded", "x y\n", Yaml::ScalarStyle::folded, Yaml::Chomping::clip},
        {"keep", "z\n\n", Yaml::ScalarStyle::literal, Yaml::Chomping::keep},
        {"empty", "", Yaml::ScalarStyle::plain, Yaml::Chomping::clip},
        {"quoted", "", Yaml::ScalarStyle::singleQuoted, Yaml::Chomping::clip},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.key);
        const Node* node = at(root, e.key);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->text(), e.text);
        EXPECT_EQ(node->scalarStyle, e.style);
        EXPECT_EQ(node->chomping, e.chomping);
    }
}

TEST(YamlDocument, CollectionsKeepOrderAndStyle)
{
    const Yaml::Document document = Yaml::compose("b: [1, 2]\na:\n  - x\nm: {k: v}\n");
    const Node* root = document.root();
    ASSERT_TRUE(root->isMapping());
    // Pairs keep the order they are written in, b before a, not any sorted order.
    ASSERT_EQ(root->pairs().size(), 3u);
    EXPECT_EQ(root->pairs()[0].key->text(), "b");
    EXPECT_EQ(root->pairs()[1].key->text(), "a");
    EXPECT_EQ(root->pairs()[0].key->line, 1);
    // Flow and block style is recorded for mappings and sequences alike.
    EXPECT_EQ(at(root, "b")->style, Yaml::CollectionStyle::flow);
    EXPECT_EQ(at(root, "b")->elements().size(), 2u);
    EXPECT_EQ(at(root, "a")->style, Yaml::CollectionStyle::block);
    EXPECT_EQ(at(root, "m")->style, Yaml::CollectionStyle::flow);
}

TEST(YamlDocument, NoDocument)
{
    // Empty text, only a comment, or only line breaks give a document with a null root rather than
    // an error.
    for (const char* text : {"", "# only a comment\n\n", "\n\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Yaml::compose(text).root(), nullptr);
    }
}

TEST(YamlDocument, AliasesShareTheAnchoredNode)
{
    const Yaml::Document document = Yaml::compose("a: &x\n  - 1\nb: *x\nc: *x\n");
    const Node* a = at(document.root(), "a");
    // All three keys yield the very same Node pointer.
    EXPECT_EQ(a, at(document.root(), "b"));
    EXPECT_EQ(a, at(document.root(), "c"));
    EXPECT_EQ(at(document.root(), "c")->line, 2);
}

TEST(YamlDocument, NestedAliasesStaySmall)
{
    // Each level doubles what the aliases stand for; sharing keeps the document small.
    std::string text = "l0: &l0 [x, x]\n";
    // Level 0 stands for 2 scalars and each level doubles that, so if every alias were copied,
    // level 63 would stand for 2^64 scalars.
    for (int level = 1; level < 64; ++level)
        text += "l" + std::to_string(level) + ": &l" + std::to_string(level) + " [*l" + std::to_string(level - 1) +
                ", *l" + std::to_string(level - 1) + "]\n";
    const Yaml::Document document = Yaml::compose(text);
    EXPECT_EQ(document.root()->pairs().size(), 64u);
}

// firstLineStart is a prefix that the error text must begin with: line:column, then "error:" and
// the stage, or just the message for a duplicate key.
struct ErrorCase {
    const char* name;
    const char* text;
    const char* firstLineStart;
};

// Worked positions: in "a: &a [*a]" the alias *a is at column 8 and is unknown because its
// anchor's node has not ended. In "b: \xC3\xA9\xFF" the two-byte é is one column, so the bad byte
// is at column 5. A lone CR counts as a column, not a line, giving 1:9.
const ErrorCase errorCases[] = {
    {"scanner error", "title: One\n  tracks: [\n", "2:9: error: scanner: "},
    {"parser error", "a: [1, 2\nb: 1\n", "2:2: error: parser: "},
    {"second document", "a: 1\n---\nb: 2\n", "2:1: error: composer: "},
    {"undefined alias", "a: *nowhere\n", "1:4: error: composer: "},
    {"an anchor is known only once its node ends", "a: &a [*a]\n", "1:8: error: composer: "},
    {"reader error at a byte", "a: 1\nb: \xC3\xA9\xFF\n", "2:5: error: reader: "},
    {"reader error counts lines at LF only", "a: 1\rb: \xFF\n", "1:9: error: reader: "},
    {"control character", "a: 1\nb: \x01\n", "2:4: error: reader: "},
    {"duplicate key names no position", "title: A\ntitle: B\n", "duplicate key \"title\""},
    {"duplicate key in a large mapping", "a: 1\nb: 1\nc: 1\nd: 1\ne: 1\nf: 1\ng: 1\nh: 1\ni: 1\nj: 1\nc: 2\n",
     "duplicate key \"c\""},
    {"duplicate key written two ways", "a: 1\n'a': 2\n", "duplicate key \"a\""},
};

TEST(YamlDocument, Errors)
{
    for (const ErrorCase& c : errorCases) {
        SCOPED_TRACE(c.name);
        try {
            Yaml::compose(c.text);
            ADD_FAILURE() << "no error";
        } catch (const Yaml::Error& error) {
            // rfind with position 0 returns 0 only when the text starts with the prefix, so this
            // is a starts-with check that prints the whole text when it fails.
            EXPECT_EQ(error.text().rfind(c.firstLineStart, 0), 0u) << error.text();
        }
    }
}

TEST(YamlDocument, NestingDepth)
{
    // nested(n) writes n opening brackets and then n closing ones: flow sequences nested n levels
    // deep.
    const auto nested = [](int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); };
    EXPECT_NO_THROW(Yaml::compose(nested(256)));
    try {
        Yaml::compose(nested(257));
        ADD_FAILURE() << "no error";
    } catch (const Yaml::Error& error) {
        // 256 levels compose; the 257th bracket, at column 257, is refused by the composer.
        EXPECT_EQ(error.text().rfind("1:257: error: composer: ", 0), 0u) << error.text();
    }
    // Far deeper than any stack would allow if the composer recursed.
    EXPECT_THROW(Yaml::compose(nested(200000)), Yaml::Error);
    std::string block;
    // Each line indents one space more than the last, so every k holds the next k's mapping: 300
    // nested block mappings, which are refused too.
    for (int i = 0; i < 300; ++i)
        block += std::string(static_cast<std::size_t>(i), ' ') + "k:\n";
    EXPECT_THROW(Yaml::compose(block), Yaml::Error);
}

TEST(YamlDocument, KeysThatAreNotScalarsAreNotCompared)
{
    EXPECT_NO_THROW(Yaml::compose("? [a]\n: 1\n? [a]\n: 2\n"));
}

namespace {

// Takes the list of one root key, noting each element's first scalar text and where it stood.
class NotingTaker : public Yaml::ListTaker {
public:
    explicit NotingTaker(std::string key) : m_key(std::move(key)) { }
    // Called with each root key in order and recording it; returning true asks for that key's
    // list.
    bool takes(std::string_view rootKey) override
    {
        asked.emplace_back(rootKey);
        return rootKey == m_key;
    }
    void take(const Node* element) override
    {
        const Node* first = element;
        // Descends through the first element or first pair's value until it reaches a scalar, so
        // {title: t5, tracks: [a, b]} yields "t5" and [*t] yields the aliased text.
        while (first && !first->isScalar())
            first = first->isSequence() ? first->elements()[0] : first->pairs()[0].value;
        texts.emplace_back(first ? first->text() : "");
        // places collects element addresses, so its size shows how many distinct Node objects the
        // elements used.
        lines.push_back(element->line);
        places.insert(element);
    }
    std::vector<std::string> asked, texts;
    std::vector<int> lines;
    std::set<const Node*> places;

private:
    std::string m_key;
};

}

// A taken list's elements are handed over whole, in order, as they are composed; they are not kept
// in the document, and their memory serves the next element unless an anchor in them may still
// be named.
TEST(YamlDocument, TakenListElementsAreHandedOverAndNotKept)
{
    // nested also holds a sections key, but only root keys are offered to the taker, so
    // nested/sections stays in the document.
    std::string text = "title: x\nnested: {sections: [a]}\nsections:\n";
    for (int i = 0; i < 1000; ++i)
        text += "  - {title: t" + std::to_string(i) + ", tracks: [a, b]}\n";
    // Empty scalars after it write no text of their own: they must not show an element's.
    text += "after: [1]\nempty:\nfolded: >-\n";
    NotingTaker taker("sections");
    const Yaml::Document document = Yaml::compose(text, &taker);
    EXPECT_EQ(taker.asked, (std::vector<std::string>{"title", "nested", "sections", "after", "empty", "folded"}));
    ASSERT_EQ(taker.texts.size(), 1000u);
    EXPECT_EQ(taker.texts[0], "t0");
    EXPECT_EQ(taker.texts[999], "t999");
    EXPECT_EQ(taker.lines[999], 1003);
    // At most two distinct addresses for 1000 elements shows that an element's storage is reused
    // for the next one.
    EXPECT_LE(taker.places.size(), 2u);
    ASSERT_TRUE(at(document.root(), "sections"));
    // The taken key stays in the document, holding an empty sequence.
    EXPECT_TRUE(at(document.root(), "sections")->elements().empty());
    EXPECT_EQ(at(document.root(), "after/0")->text(), "1");
    EXPECT_EQ(at(document.root(), "nested/sections/0")->text(), "a");
    EXPECT_EQ(at(document.root(), "empty")->text(), "");
    // empty has no value, so it keeps clip chomping; folded >- with no body is empty with strip
    // chomping. Neither may show text left over from a reused element.
    EXPECT_EQ(at(document.root(), "empty")->chomping, Yaml::Chomping::clip);
    EXPECT_EQ(at(document.root(), "folded")->text(), "");
    EXPECT_EQ(at(document.root(), "folded")->chomping, Yaml::Chomping::strip);

    // An anchor set in a taken element stays valid for the aliases that follow.
    NotingTaker anchored("sections");
    // The first element anchors "kept". Because later aliases may name it, the third element [*t]
    // and the root key later both resolve to "kept".
    const Yaml::Document kept = Yaml::compose(
        "sections:\n  - {title: &t kept, tracks: [a]}\n  - {title: other}\n  - [*t]\nlater: *t\n", &anchored);
    EXPECT_EQ(anchored.texts, (std::vector<std::string>{"kept", "other", "kept"}));
    EXPECT_EQ(at(kept.root(), "later")->text(), "kept");

    // A list with an anchor of its own, or a value that is no list, is composed as usual.
    for (const char* whole : {"sections: &s [a, b]\nagain: *s\n", "sections: {a: b}\n", "sections: a\n"}) {
        // An anchor on the list itself, a mapping value or a scalar value leaves the value to be
        // composed into the document, so take is never called.
        NotingTaker declined("sections");
        Yaml::compose(whole, &declined);
        EXPECT_TRUE(declined.texts.empty()) << whole;
    }
    NotingTaker declined("sections");
    const Yaml::Document anchoredList = Yaml::compose("sections: &s [a, b]\nagain: *s\n", &declined);
    // With the list composed as usual, the alias again reaches its elements.
    EXPECT_EQ(at(anchoredList.root(), "again/1")->text(), "b");

    // A syntax error after the taken elements still fails the composing.
    NotingTaker broken("sections");
    // The two elements are handed over before the unclosed bracket throws, so a taker may hold
    // elements from a compose that fails.
    EXPECT_THROW(Yaml::compose("sections:\n  - a\n  - b\ntitle: [\n", &broken), Yaml::Error);
    EXPECT_EQ(broken.texts.size(), 2u);
}
