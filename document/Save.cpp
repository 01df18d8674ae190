#include "document/Save.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "document/AtomicFile.h"
#include "document/Text.h"
#include "document/Utf8.h"
#include "document/internal/XmlNames.h"

namespace pellugo {

namespace {

constexpr std::string_view LineBreak = "\r\n";
constexpr std::string_view IndentUnit = "  ";

// The bytes character data holds as they are: printable ASCII but for the
// characters XML reserves and the quote.
constexpr auto PlainCharacters = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[static_cast<std::size_t>(c)] = c != '&' && c != '<' && c != '>' && c != '"';
    return plain;
}();

const char *kindWord(NodeKind kind)
{
    switch (kind) {
    case NodeKind::Element: return "element";
    case NodeKind::Text: return "text";
    case NodeKind::CData: return "CDATA section";
    case NodeKind::Comment: return "comment";
    case NodeKind::ProcessingInstruction: return "processing instruction";
    }
    return "node";
}

[[noreturn]] void refuse(const Item &item, std::size_t index, const std::string &reason)
{
    throw SaveError("Cannot save item \"" + item.name() + "\" (index " + std::to_string(index)
                    + "): " + reason);
}

// Length of the UTF-8 character at `text[at]` when it is one that XML 1.0
// can hold, 0 otherwise.
std::size_t xmlCharLength(std::string_view text, std::size_t at)
{
    std::size_t next = at;
    const std::optional<char32_t> c = decodeUtf8(text, next);
    if (!c || (*c < 0x20 && *c != '\t' && *c != '\n' && *c != '\r') || *c == 0xFFFE || *c == 0xFFFF)
        return 0;
    return next - at;
}

class Writer {
public:
    // `spill`, when given, takes what has been laid out whenever that grows
    // large, so that a save never holds the whole file in memory.
    using Spill = std::function<void(std::string_view)>;
    // `first` is the absolute index of the first item written.
    Writer(const EntryTree &tree, std::string &out, Spill spill = {}, std::size_t first = 0)
        : m_tree(tree), m_values(tree.values()), m_out(out), m_spill(std::move(spill)), m_next(first),
          m_nextValue(first < m_values.size() ? m_values.begin() + static_cast<std::ptrdiff_t>(first) : m_values.end())
    {
        m_knownNames.reserve(KnownNames);
    }

    // Writes `item` at `depth`; values are taken in walk order, so the whole
    // save reads each value once instead of searching for its index.
    void AddItemToXml(const Item &item, std::size_t depth)
    {
        const std::size_t index = m_next++;
        // The values in order, each found from the one before.
        const std::string &value = index < m_values.size() ? *m_nextValue++ : m_values.at(index);
        if (item.kind() != NodeKind::Element && item.hasChildren())
            refuse(item, index, std::string("a ") + kindWord(item.kind()) + " cannot hold items");

        switch (item.kind()) {
        case NodeKind::Element:
            writeElement(item, index, value, depth);
            break;
        case NodeKind::Text:
            text(item, index, value);
            break;
        case NodeKind::CData:
            if (value.find("]]>") != std::string::npos)
                refuse(item, index, "a CDATA section cannot hold \"]]>\"");
            m_out += "<![CDATA[";
            raw(item, index, value);
            m_out += "]]>";
            break;
        case NodeKind::Comment:
        case NodeKind::ProcessingInstruction:
            if (const std::string why = markup(item.kind(), item.name(), value); !why.empty())
                refuse(item, index, why);
            break;
        }
        if (m_spill && m_out.size() >= SpillSize) {
            m_spill(m_out);
            m_out.clear();
        }
    }

    // A comment or processing instruction before or after the root, on a
    // line of its own.
    void writeOutside(const OutsideNode &node)
    {
        if (const std::string why = markup(node.kind, node.name, node.value); !why.empty())
            throw SaveError(std::string("Cannot save the ") + kindWord(node.kind) + " outside the list: " + why);
        m_out += LineBreak;
    }

    void writeRootStart(const DocumentValues &values, bool empty)
    {
        m_out += "<SimBase.Document Type=\"";
        attributeValue("Type", values.DocTypeValue.str());
        m_out += "\" version=\"";
        attributeValue("version", values.DocVersionValue.str());
        m_out += '"';
        for (const auto &[name, value] : values.rootAttributes) {
            if (!xml::isValidName(name))
                throw SaveError("Cannot save the document attribute " + name + ": not a valid XML name");
            m_out += ' ';
            m_out += name;
            m_out += "=\"";
            attributeValue(name.c_str(), value);
            m_out += '"';
        }
        m_out += empty ? "/>" : ">";
    }

    void writeChildren(const ItemList &children, std::size_t depth, bool hasContent)
    {
        // Blanks inside an element that holds text pieces would become part
        // of that text, so such an element is written without layout.
        bool layout = true;
        for (const auto &child : children) {
            if (child->kind() == NodeKind::Text || child->kind() == NodeKind::CData)
                layout = false;
        }
        for (const auto &child : children) {
            if (layout) {
                if (!hasContent)
                    lineBreak(depth);
                m_out += IndentUnit;
            }
            AddItemToXml(*child, depth + 1);
            if (layout)
                lineBreak(depth);
            hasContent = true;
        }
    }

private:
    void writeElement(const Item &item, std::size_t index, const std::string &value, std::size_t depth)
    {
        const Tags *tags = tagsOf(item.name());
        if (!tags)
            refuse(item, index, "not a valid XML element name");
        const bool hasText = !isBlank(value);
        m_out += tags->open;
        if (const std::vector<Attribute> *attributes = m_tree.attributes(item)) {
            for (const auto &[name, value] : *attributes) {
                if (!xml::isValidName(name))
                    refuse(item, index, "its attribute " + name + " has no valid XML name");
                m_out += ' ';
                m_out += name;
                m_out += "=\"";
                if (!escaped(value, true))
                    refuse(item, index, "its attribute " + name + " holds a character XML cannot store");
                m_out += '"';
            }
        }
        if (!hasText && !item.hasChildren()) {
            m_out += "/>";
            return;
        }
        m_out += '>';
        if (hasText)
            text(item, index, value);
        const bool known = tags->name != nullptr;
        writeChildren(item.children(), depth, hasText);
        // Another name's tags may be laid out over the last unknown one's meanwhile.
        if (known) {
            m_out += tags->close;
        } else {
            m_out += "</";
            m_out += item.name();
            m_out += '>';
        }
    }

    // An element's start without its end ("<Name") and its end tag ("</Name>").
    struct Tags {
        const std::string *name = nullptr;
        std::string open;
        std::string close;
    };

    // The tags of an element name; null when it is no valid name. Items
    // share the tree's one copy of each name, and a list uses a handful:
    // the first few names are known by their address, checked and laid out
    // once.
    [[nodiscard]] const Tags *tagsOf(const std::string &name)
    {
        for (const Tags &known : m_knownNames) {
            if (known.name == &name)
                return &known;
        }
        if (!xml::isValidName(name))
            return nullptr;
        // Room for all of them is taken at the start: a known name's tags stay
        // where they are while its element's children are written.
        const bool known = m_knownNames.size() < KnownNames;
        Tags &tags = known ? m_knownNames.emplace_back() : m_otherName;
        tags.name = known ? &name : nullptr;
        tags.open = "<" + name;
        tags.close = "</" + name + ">";
        return &tags;
    }

    // Writes a comment or processing instruction; the reason it cannot be
    // written otherwise, with nothing written.
    [[nodiscard]] std::string markup(NodeKind kind, const std::string &name, const std::string &value)
    {
        if (!isXmlText(value))
            return "the value holds a character XML cannot store";
        if (kind == NodeKind::Comment) {
            if (value.find("--") != std::string::npos || (!value.empty() && value.back() == '-'))
                return "a comment cannot hold \"--\" or end with \"-\"";
            m_out += "<!--";
            m_out += value;
            m_out += "-->";
            return {};
        }
        if (!xml::isValidName(name) || sameName(name, "xml"))
            return "not a valid processing instruction target";
        if (value.find("?>") != std::string::npos)
            return "a processing instruction cannot hold \"?>\"";
        m_out += "<?";
        m_out += name;
        if (!value.empty()) {
            m_out += ' ';
            m_out += value;
        }
        m_out += "?>";
        return {};
    }

    void lineBreak(std::size_t depth)
    {
        // A line break and the indentation of the first levels in one piece.
        static const std::string Indented = [] {
            std::string text(LineBreak);
            for (std::size_t i = 0; i < IndentedLevels; ++i)
                text += IndentUnit;
            return text;
        }();
        const std::size_t levels = std::min(depth, IndentedLevels);
        m_out.append(Indented, 0, LineBreak.size() + levels * IndentUnit.size());
        for (std::size_t i = levels; i < depth; ++i)
            m_out += IndentUnit;
    }

    void attributeValue(const char *name, std::string_view value)
    {
        if (!escaped(value, true))
            throw SaveError(std::string("Cannot save the document attribute ") + name
                            + ": it holds a character XML cannot store");
    }

    void text(const Item &item, std::size_t index, std::string_view value)
    {
        if (!escaped(value, false))
            refuse(item, index, "the value holds a character XML cannot store");
    }

    // Character data with the characters XML reserves written as references.
    // CR is written as a reference too, or a reader would turn it into LF;
    // in attributes so are tab and LF, which a reader turns into blanks.
    // False, with the output cut short, for a character XML cannot hold.
    [[nodiscard]] bool escaped(std::string_view value, bool inAttribute)
    {
        for (std::size_t i = 0; i < value.size();) {
            // Plain printable ASCII goes out in one piece.
            std::size_t plain = i;
            while (plain < value.size() && PlainCharacters[static_cast<unsigned char>(value[plain])])
                ++plain;
            m_out.append(value, i, plain - i);
            i = plain;
            if (i == value.size())
                break;
            const char c = value[i];
            switch (c) {
            case '&': m_out += "&amp;"; ++i; continue;
            case '<': m_out += "&lt;"; ++i; continue;
            case '>': m_out += "&gt;"; ++i; continue;
            case '\r': m_out += "&#13;"; ++i; continue;
            case '"':
                m_out += inAttribute ? "&quot;" : "\"";
                ++i;
                continue;
            case '\t':
                m_out += inAttribute ? "&#9;" : "\t";
                ++i;
                continue;
            case '\n':
                m_out += inAttribute ? "&#10;" : "\n";
                ++i;
                continue;
            default:
                break;
            }
            const std::size_t length = xmlCharLength(value, i);
            if (length == 0)
                return false;
            m_out.append(value, i, length);
            i += length;
        }
        return true;
    }

    // Content written as it stands (comments, CDATA, processing instructions).
    void raw(const Item &item, std::size_t index, std::string_view value)
    {
        if (!isXmlText(value))
            refuse(item, index, "the value holds a character XML cannot store");
        m_out += value;
    }

    [[nodiscard]] static bool isXmlText(std::string_view value)
    {
        for (std::size_t i = 0; i < value.size();) {
            const std::size_t length = xmlCharLength(value, i);
            if (length == 0)
                return false;
            i += length;
        }
        return true;
    }

public:
    static constexpr std::size_t SpillSize = 256 * 1024;

private:
    static constexpr std::size_t KnownNames = 16;
    static constexpr std::size_t IndentedLevels = 16;

    const EntryTree &m_tree;
    const ItemValues &m_values;
    std::string &m_out;
    Spill m_spill;
    std::size_t m_next;
    decltype(std::declval<const ItemValues &>().begin()) m_nextValue;
    std::vector<Tags> m_knownNames;
    Tags m_otherName;  // the tags of the latest name beyond the known ones
};

// Lays the whole tree out into `out`, handing full pieces to `spill`.
void layOut(const EntryTree &tree, const DocumentValues &values, std::string &out, Writer::Spill spill)
{
    Writer writer(tree, out, std::move(spill));
    for (const OutsideNode &node : values.beforeRoot)
        writer.writeOutside(node);
    writer.writeRootStart(values, tree.empty());
    if (!tree.empty()) {
        writer.writeChildren(tree.roots(), 0, false);
        out += "</SimBase.Document>";
    }
    out += LineBreak;
    for (const OutsideNode &node : values.afterRoot)
        writer.writeOutside(node);
}

} // namespace

std::string layOutTree(const EntryTree &tree, const DocumentValues &values)
{
    std::string out;
    // Roughly what a typical item takes, to save most reallocations.
    out.reserve(tree.size() * 40 + 128);
    layOut(tree, values, out, {});
    return out;
}

std::string layOutItem(const EntryTree &tree, const Item &item)
{
    std::string out;
    Writer writer(tree, out, {}, tree.absoluteIndex(item));
    // As writeChildren lays out a root-level item.
    out += IndentUnit;
    writer.AddItemToXml(item, 1);
    out += LineBreak;
    return out;
}

void SaveTree(const EntryTree &tree, const DocumentValues &values, const std::filesystem::path &file)
{
    // The new version only replaces the launch file once all of it is
    // written; a refused item or a failed write leaves the file as it was.
    try {
        // Laid out and written a piece at a time: the whole file in one
        // string would cost its size in memory again, one write per piece
        // costs nothing measurable. The room for a piece is made once.
        AtomicFile out(file);
        std::string pending;
        pending.reserve(Writer::SpillSize + Writer::SpillSize / 4);
        layOut(tree, values, pending, [&out](std::string_view piece) { out.write(piece); });
        out.write(pending);
        out.commit();
    } catch (const FileWriteError &error) {
        throw SaveError(error.what());
    }
}

} // namespace pellugo
