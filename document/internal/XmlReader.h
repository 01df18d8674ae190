#pragma once
// The document layer's streaming XML reader over libxml2: it reports the
// nodes of a document to a handler, in document order. libxml2's own headers
// stay in the sources; nothing outside document/ includes this header.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/EntryTree.h"
#include "document/Load.h"

namespace pellugo::xml {

// The attributes of an element, as name and value in UTF-8.
class Attributes {
public:
    std::vector<std::pair<std::string, std::string>> items;

    // The value of the attribute without a prefix named `name`, if present.
    [[nodiscard]] std::optional<std::string> find(std::string_view name) const;
};

// Receives the nodes of a document in document order. Text arrives in pieces;
// adjacent pieces belong to one text node. A handler may throw: the parse
// stops, and the failure comes back as a LoadError at the place it stopped
// (std::bad_alloc passes through as it is).
class SaxHandler {
public:
    virtual ~SaxHandler() = default;
    // `name` is the qualified name ("prefix:local"); it lasts for the call.
    virtual void startElement(std::string_view name, const Attributes &attributes) = 0;
    virtual void endElement() = 0;
    virtual void characters(std::string_view text) = 0;
    // A CDATA section, comment or processing instruction (name: its target).
    virtual void node(NodeKind kind, std::string name, std::string value) = 0;
};

// A document that is not well-formed, in libxml2's words, or not a launch
// list at all; a handler throws it for the second, and the parse fills in
// the file and the place.
class MalformedError : public LoadError {
public:
    using LoadError::LoadError;
};

// Fills a buffer with up to `capacity` bytes and returns how many; fewer than
// asked for means the end. Throws when reading fails.
using Reader = std::function<std::size_t(char *buffer, std::size_t capacity)>;

// Parses a whole document read in pieces from `read`, honouring a byte-order
// mark and the declared encoding. No network, no DTD loading, and no entity
// other than the five predefined ones and character references is ever
// expanded or read; a file that uses one counts as unreadable. Throws
// LoadError naming `name`, the line, the column and the reason when the bytes
// use an entity or the handler refuses them, MalformedError when they are not
// a well-formed document; the handler may have seen part of it by then.
void parseStream(const Reader &read, const std::string &name, SaxHandler &handler);

// parseStream over bytes in memory.
void parse(std::string_view bytes, const std::string &name, SaxHandler &handler);

} // namespace pellugo::xml
