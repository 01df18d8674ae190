#pragma once
// Small owners for libxml2 objects. Internal to the document layer: no public
// header includes this file, so libxml2 stays out of the other layers.

#include <memory>
#include <string>
#include <string_view>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace pellugo::xml {

struct Deleter {
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
    void operator()(xmlParserCtxt *context) const { xmlFreeParserCtxt(context); }
    void operator()(xmlChar *text) const { xmlFree(text); }
};

template <typename T>
using Ptr = std::unique_ptr<T, Deleter>;

using DocPtr = Ptr<xmlDoc>;
using TextPtr = Ptr<xmlChar>;

// Parses a whole document from memory, honouring a byte-order mark and the
// declared encoding. No network, no DTD loading, no entity substitution, and
// no external entity is ever read. Throws std::runtime_error with
// "<name>:<line>:<column>: <reason>" when the bytes are not a document.
[[nodiscard]] DocPtr ParseDocument(std::string_view bytes, const std::string &name);

// True when `name` is a valid XML name (prefixes allowed).
[[nodiscard]] bool IsValidName(const std::string &name);

// Views libxml2 text as UTF-8 text.
[[nodiscard]] inline std::string_view View(const xmlChar *text)
{
    return text ? std::string_view(reinterpret_cast<const char *>(text)) : std::string_view();
}

} // namespace pellugo::xml
