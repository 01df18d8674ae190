#include "document/Xml.h"

#include <climits>
#include <mutex>
#include <stdexcept>

namespace pellugo::xml {

namespace {

// Launch files never need anything from outside themselves; refusing every
// external entity keeps a hostile file from reading local files or the network.
xmlParserInputPtr RefuseExternalEntity(const char *, const char *, xmlParserCtxtPtr)
{
    return nullptr;
}

void InitialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(RefuseExternalEntity);
    });
}

std::string Trimmed(const char *message)
{
    std::string text = message ? message : "unknown error";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

DocPtr ParseDocument(std::string_view bytes, const std::string &name)
{
    InitialiseOnce();
    Ptr<xmlParserCtxt> context(xmlNewParserCtxt());
    if (!context)
        throw std::runtime_error(name + ": out of memory");
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        throw std::runtime_error(name + ": the file is too large");

    // Blank-only text is never taken over, so the parser may drop what it can
    // of it; compact nodes save memory on large lists.
    constexpr int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING
        | XML_PARSE_NOBLANKS | XML_PARSE_COMPACT;
    DocPtr doc(xmlCtxtReadMemory(context.get(), bytes.data(), static_cast<int>(bytes.size()),
                                 nullptr, nullptr, options));
    // libxml2 recovers from some errors and still hands back a tree; a launch
    // file with any error is treated as unreadable all the same.
    const xmlError *error = xmlCtxtGetLastError(context.get());
    const bool failed = !doc || !context->wellFormed
        || (error && error->level >= XML_ERR_FATAL);
    if (failed) {
        if (error && error->code != XML_ERR_OK)
            throw std::runtime_error(name + ":" + std::to_string(error->line) + ":"
                                     + std::to_string(error->int2) + ": " + Trimmed(error->message));
        throw std::runtime_error(name + ": not an XML document");
    }
    if (!xmlDocGetRootElement(doc.get()))
        throw std::runtime_error(name + ": the document has no root element");
    return doc;
}

bool IsValidName(const std::string &name)
{
    return !name.empty() && xmlValidateName(reinterpret_cast<const xmlChar *>(name.c_str()), 0) == 0;
}

} // namespace pellugo::xml
