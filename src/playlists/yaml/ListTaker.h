#pragma once

#include <string_view>

namespace Yaml {

struct Node;

// Takes over the elements of one list of the root mapping while the rest of the text is still
// being composed, so that a long list never stands whole in memory: each element is handed over
// as soon as it is complete, and the composer then reuses its memory.
//
// Contract:
// - `takes` is asked, on the composer's thread and in document order, for each scalar key of a
//   root mapping (never for keys of nested mappings). Saying yes takes that key's value when it
//   is a sequence with no anchor of its own; any other value is composed as usual. The composer
//   takes at most one list.
// - `take` is called once per element of the taken list, in order, when the element's last event
//   has been composed. The element and every node under it are valid only during the call: the
//   taker copies what it needs. (An element in which an anchor was set is kept, as later aliases
//   may name it; an alias element is the anchored node itself.)
// - The taken list stays in the document, without the elements that were taken.
// - A syntax error after some elements were taken still fails the composing: whatever the taker
//   made of them belongs to a text that does not compose. An exception from `take` ends the
//   composing and reaches the caller.
class ListTaker {
public:
    virtual ~ListTaker() = default;
    virtual bool takes(std::string_view rootKey) = 0;
    virtual void take(const Node* element) = 0;
};

}
