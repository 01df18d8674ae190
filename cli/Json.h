#pragma once
// A small JSON writer for the verbs' --json output: objects and arrays laid
// out two blanks per level, strings escaped as JSON requires and kept in
// UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Output.h"

namespace pellugo {

// The JSON string literal for `text`, quotes included: `"`, `\` and the
// control characters below U+0020 escaped, every other character kept as
// UTF-8; a byte that is no part of valid UTF-8 becomes U+FFFD.
[[nodiscard]] std::string jsonString(std::string_view text);

// Writes one JSON value to an output as it is built: begin and end the
// objects and arrays, give each member's key before its value. The output
// ends with a line break when the outermost value is complete.
class JsonWriter {
public:
    explicit JsonWriter(Output &out) : m_out(out) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    // The key of the next member of the open object.
    void key(std::string_view name);

    void value(std::string_view text);
    void value(const char *text) { value(std::string_view(text)); }
    void value(const std::string &text) { value(std::string_view(text)); }
    void value(bool on);
    void value(std::int64_t number);
    void value(std::size_t number);
    void value(int number) { value(static_cast<std::int64_t>(number)); }
    // null for nothing.
    void value(const std::optional<std::string> &text);
    void null();

    // A member: key and value.
    template <typename Value>
    void member(std::string_view name, const Value &v)
    {
        key(name);
        value(v);
    }

private:
    void open(char bracket);
    void close(char bracket);
    // Before a value: the comma and the line break after an earlier one.
    void beforeValue();
    void scalar(std::string_view text);
    void indent();

    struct Level {
        bool members = false;  // something was written in it
    };
    Output &m_out;
    std::vector<Level> m_levels;
    bool m_afterKey = false;
};

} // namespace pellugo
