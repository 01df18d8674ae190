#include "document/internal/XmlReader.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "document/Load.h"
#include "document/internal/LibXml.h"
#include "document/internal/Windows1252.h"

namespace pellugo::xml {

namespace {

std::string_view view(const xmlChar *text)
{
    return text ? std::string_view(reinterpret_cast<const char *>(text)) : std::string_view();
}

std::string_view view(const xmlChar *text, int length)
{
    return std::string_view(reinterpret_cast<const char *>(text), static_cast<std::size_t>(length));
}

std::string qualifiedName(const xmlChar *localName, const xmlChar *prefix)
{
    std::string name;
    if (prefix) {
        name = view(prefix);
        name += ':';
    }
    name += view(localName);
    return name;
}

// An attribute value as libxml2 passes it on without entity substitution:
// it writes an ampersand ("&amp;" or "&#38;") as "&#38;", to be decoded
// again by the tree builder it expects. A raw "&" cannot stand in a value,
// so every "&#38;" is one.
std::string attributeValue(std::string_view raw)
{
    std::string value;
    value.reserve(raw.size());
    for (std::size_t at = 0; at < raw.size();) {
        if (raw.substr(at).starts_with("&#38;")) {
            value += '&';
            at += 5;
        } else {
            value += raw[at++];
        }
    }
    return value;
}

// What the callbacks share during one parse. libxml2 is C: nothing may be
// thrown through it, so a callback that fails stops the parser and leaves its
// exception here to be thrown once the parser has returned.
struct ParseState {
    SaxHandler &handler;
    xmlParserCtxt *context;
    std::exception_ptr failure;
    std::string refusedEntity;

    void stop() { xmlStopParser(context); }
};

ParseState &stateOf(void *userData)
{
    return *static_cast<ParseState *>(userData);
}

// Runs one callback; a failure stops the parse instead of unwinding into libxml2.
template <typename Callback>
void guarded(void *userData, Callback &&callback) noexcept
{
    ParseState &state = stateOf(userData);
    if (state.failure)
        return;
    try {
        callback(state.handler);
    } catch (...) {
        state.failure = std::current_exception();
        state.stop();
    }
}

void onStartElement(void *userData, const xmlChar *localName, const xmlChar *prefix, const xmlChar *,
                    int namespaceCount, const xmlChar **namespaces, int attributeCount, int,
                    const xmlChar **attributes)
{
    guarded(userData, [&](SaxHandler &handler) {
        Attributes found;
        found.items.reserve(static_cast<std::size_t>(namespaceCount + attributeCount));
        // The namespaces it declares come first, as they are usually written:
        // two pointers each, prefix (null for the default one) and URI. The
        // URI keeps an "&amp;" as "&#38;", as attribute values do; taken as
        // it is, each save would write it one level deeper.
        for (int i = 0; i < namespaceCount; ++i) {
            const xmlChar *declared = namespaces[2 * i];
            found.items.emplace_back(declared ? "xmlns:" + std::string(view(declared)) : std::string("xmlns"),
                                     attributeValue(view(namespaces[2 * i + 1])));
        }
        // Five pointers per attribute: local name, prefix, URI, value start, value end.
        for (int i = 0; i < attributeCount; ++i) {
            const xmlChar **attribute = attributes + 5 * i;
            found.items.emplace_back(qualifiedName(attribute[0], attribute[1]),
                                     attributeValue(view(attribute[3], static_cast<int>(attribute[4] - attribute[3]))));
        }
        // Most elements have no prefix: their name is libxml2's own, as it is.
        if (prefix)
            handler.startElement(qualifiedName(localName, prefix), found);
        else
            handler.startElement(view(localName), found);
    });
}

void onEndElement(void *userData, const xmlChar *, const xmlChar *, const xmlChar *)
{
    guarded(userData, [](SaxHandler &handler) { handler.endElement(); });
}

void onCharacters(void *userData, const xmlChar *text, int length)
{
    guarded(userData, [&](SaxHandler &handler) { handler.characters(view(text, length)); });
}

void onCData(void *userData, const xmlChar *text, int length)
{
    guarded(userData, [&](SaxHandler &handler) {
        handler.node(NodeKind::CData, "#cdata-section", std::string(view(text, length)));
    });
}

void onComment(void *userData, const xmlChar *text)
{
    guarded(userData, [&](SaxHandler &handler) { handler.node(NodeKind::Comment, "#comment", std::string(view(text))); });
}

void onProcessingInstruction(void *userData, const xmlChar *target, const xmlChar *data)
{
    guarded(userData, [&](SaxHandler &handler) {
        handler.node(NodeKind::ProcessingInstruction, std::string(view(target)), std::string(view(data)));
    });
}

// A launch file has no use for entities of its own; any reference to one,
// declared or not, ends the parse. Expanding none rules out expansion bombs
// and external files, and refusing them all means no text is silently lost
// (an undeclared entity is only a warning in a file that names a DTD).
void refuseEntity(void *userData, const xmlChar *name) noexcept
{
    ParseState &state = stateOf(userData);
    if (state.refusedEntity.empty())
        state.refusedEntity = std::string(view(name));
    state.stop();
}

xmlEntityPtr onGetEntity(void *userData, const xmlChar *name)
{
    refuseEntity(userData, name);
    return nullptr;
}

void onReference(void *userData, const xmlChar *name)
{
    refuseEntity(userData, name);
}

// Errors are collected in the parser context, not printed.
void onError(void *, xmlErrorPtr) {}

// Some messages, from the encoding converters for one, bypass the context
// and go to libxml2's generic handler, which would print them to stderr. The
// first one of a parse is kept: it often tells the real cause of a failure.
thread_local std::string firstGenericMessage;

void keepGenericMessage(void *, const char *format, ...)
{
    if (!firstGenericMessage.empty())
        return;
    char buffer[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    firstGenericMessage = buffer;
}

// No external entity or DTD is ever read, from disk or from the network.
xmlParserInputPtr refuseExternalEntity(const char *, const char *, xmlParserCtxtPtr)
{
    return nullptr;
}

void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        ensureWindows1252Reader();
        xmlSetExternalEntityLoader(refuseExternalEntity);
        xmlThrDefSetGenericErrorFunc(nullptr, keepGenericMessage);
    });
}

// What the parser pulls its input from: pieces of 64 KiB from the reader,
// handed on in the smaller pieces the parser asks for; the first is read
// before the parser starts. A reader's failure waits here, as nothing may
// be thrown through libxml2.
struct PullInput {
    static constexpr std::size_t Piece = 64 * 1024;

    explicit PullInput(const Reader &reader) : read(reader) {}

    const Reader &read;
    // Not cleared first: a small list touches only the room it needs.
    std::unique_ptr<char[]> piece = std::make_unique_for_overwrite<char[]>(Piece);
    std::size_t length = 0;
    std::size_t taken = 0;
    bool ended = false;
    std::exception_ptr failure;

    void readPiece()
    {
        length = read(piece.get(), Piece);
        taken = 0;
        ended = length < Piece;
    }
};

int pullPiece(void *context, char *buffer, int capacity)
{
    PullInput &input = *static_cast<PullInput *>(context);
    if (input.taken == input.length) {
        if (input.ended || input.failure)
            return 0;
        try {
            input.readPiece();
        } catch (...) {
            input.failure = std::current_exception();
            return -1;
        }
    }
    const std::size_t length = std::min(static_cast<std::size_t>(capacity), input.length - input.taken);
    std::memcpy(buffer, input.piece.get() + input.taken, length);
    input.taken += length;
    return static_cast<int>(length);
}

bool hasByteOrderMark(std::string_view bytes)
{
    return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

std::string trimmed(const char *message)
{
    std::string text = message ? message : "unknown error";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

std::optional<std::string> Attributes::find(std::string_view name) const
{
    for (const auto &[attributeName, value] : items) {
        if (attributeName == name)
            return value;
    }
    return std::nullopt;
}

void parse(std::string_view bytes, const std::string &name, SaxHandler &handler)
{
    parseStream(
        [&bytes](char *buffer, std::size_t capacity) {
            const std::size_t length = std::min(capacity, bytes.size());
            std::memcpy(buffer, bytes.data(), length);
            bytes.remove_prefix(length);
            return length;
        },
        name, handler);
}

void parseStream(const Reader &read, const std::string &name, SaxHandler &handler)
{
    initialiseOnce();
    // The generic handler is kept per thread.
    xmlSetGenericErrorFunc(nullptr, keepGenericMessage);
    firstGenericMessage.clear();

    // The file's first bytes tell whether it starts with a byte-order mark;
    // the parser takes them first, then reads on as it needs.
    PullInput input(read);
    input.readPiece();

    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = onStartElement;
    sax.endElementNs = onEndElement;
    sax.characters = onCharacters;
    sax.ignorableWhitespace = onCharacters;
    sax.cdataBlock = onCData;
    sax.comment = onComment;
    sax.processingInstruction = onProcessingInstruction;
    sax.getEntity = onGetEntity;
    sax.getParameterEntity = onGetEntity;
    sax.reference = onReference;
    sax.serror = onError;

    // The parser pulls the file in pieces and never holds a copy of all of
    // it; the context keeps a copy of our handler table. User data other
    // than the context itself also keeps libxml2 from falling back to
    // entity tables of its own.
    ParseState state{handler, nullptr, nullptr, {}};
    LibXmlPtr<xmlParserCtxt> context(
        xmlCreateIOParserCtxt(&sax, &state, pullPiece, nullptr, &input, XML_CHAR_ENCODING_NONE));
    if (!context)
        throw std::bad_alloc();
    state.context = context.get();
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // A byte-order mark says how the file was really written; a declaration
    // that names another encoding was left over by an older tool.
    if (hasByteOrderMark(std::string_view(input.piece.get(), input.length)))
        options |= XML_PARSE_IGNORE_ENC;
    xmlCtxtUseOptions(context.get(), options);

    const int result = xmlParseDocument(context.get());
    if (input.failure)
        std::rethrow_exception(input.failure);
    if (context->myDoc) {
        xmlFreeDoc(context->myDoc);
        context->myDoc = nullptr;
    }

    if (state.failure) {
        try {
            std::rethrow_exception(state.failure);
        } catch (const std::bad_alloc &) {
            throw;
        } catch (const MalformedError &failure) {
            throw MalformedError(name, static_cast<std::size_t>(xmlSAX2GetLineNumber(context.get())),
                                 static_cast<std::size_t>(xmlSAX2GetColumnNumber(context.get())), failure.reason());
        } catch (const std::exception &failure) {
            // The handler refused what it read: say where.
            throw LoadError(name, static_cast<std::size_t>(xmlSAX2GetLineNumber(context.get())),
                            static_cast<std::size_t>(xmlSAX2GetColumnNumber(context.get())), failure.what());
        }
    }
    const xmlError *error = xmlCtxtGetLastError(context.get());
    const bool placed = error && error->code != XML_ERR_OK;
    const std::size_t line = placed ? static_cast<std::size_t>(std::max(error->line, 0)) : 0;
    const std::size_t column = placed ? static_cast<std::size_t>(std::max(error->int2, 0)) : 0;
    if (!state.refusedEntity.empty())
        throw LoadError(name, line, column,
                        "the entity \"&" + state.refusedEntity + ";\" is not supported in a launch list");
    if (result != 0 || !context->wellFormed) {
        std::string reason = placed ? trimmed(error->message) : std::string("not a well-formed XML document");
        if (!firstGenericMessage.empty())
            reason += " (" + trimmed(firstGenericMessage.c_str()) + ")";
        throw MalformedError(name, line, column, reason);
    }
}

} // namespace pellugo::xml
