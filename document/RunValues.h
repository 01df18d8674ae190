#pragma once
// The document's run-wide values: the file name shown in header blocks and
// the two attributes of the root element. A successful load replaces them;
// saving writes the attributes back.

#include <cstddef>
#include <string>
#include <string_view>

#include <utility>
#include <vector>

#include "document/EntryTree.h"
#include "document/Utf8.h"

namespace pellugo {

// Text with a fixed capacity of 80 characters: assigning keeps the first 80
// characters and drops the rest.
class Text80 {
public:
    static constexpr std::size_t Capacity = 80;

    Text80() = default;
    Text80(std::string_view text) : m_text(firstChars(text, Capacity)) {}
    Text80 &operator=(std::string_view text)
    {
        m_text = firstChars(text, Capacity);
        return *this;
    }

    [[nodiscard]] const std::string &str() const { return m_text; }
    operator std::string_view() const { return m_text; }
    friend bool operator==(const Text80 &, const Text80 &) = default;

private:
    std::string m_text;
};

// A comment or processing instruction before or after the root element. It
// is no item of the tree, but a save writes it back where it stood.
struct OutsideNode {
    NodeKind kind = NodeKind::Comment;
    std::string name;   // a processing instruction's target
    std::string value;  // the content
    friend bool operator==(const OutsideNode &, const OutsideNode &) = default;
};

struct DocumentValues {
    // "exe.xml" or "dll.xml" until a load succeeds, then the loaded file's
    // full name, cut to 80 characters.
    Text80 LaunchFileName{"exe.xml"};
    Text80 DocTypeValue{"Launch"};
    // With a comma: that is what the simulator writes.
    Text80 DocVersionValue{"1,0"};
    // Comments and processing instructions around the root, in file order.
    std::vector<OutsideNode> beforeRoot;
    std::vector<OutsideNode> afterRoot;
    // The root's attributes besides Type and version, and the namespaces it
    // declares ("xmlns:p"), as written: a save writes them back.
    std::vector<std::pair<std::string, std::string>> rootAttributes;
};

} // namespace pellugo
