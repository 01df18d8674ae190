#pragma once
// What a command prints and what it reads of its standard input.
//
// Not the C++ streams: the first stream a process makes sets up the whole
// locale (every facet, for every character type), which took a twentieth of
// what a command on a list of a real size takes from start to end. A verb
// prints text and whole numbers, nothing a locale changes, so a small text
// sink does the job.

#include <algorithm>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

namespace pellugo {

// Where a command's text goes: standard output or error, or a string.
class Output {
public:
    virtual ~Output() = default;

    Output &operator<<(std::string_view text)
    {
        put(text);
        return *this;
    }
    Output &operator<<(char c) { return *this << std::string_view(&c, 1); }
    // Decimal digits, as a stream writes them without a locale. Truth values,
    // bytes and characters of other types have no overload: a stream would
    // not print them as numbers.
    template <typename Number>
        requires std::integral<Number> && (sizeof(Number) > 1) && (!std::same_as<Number, wchar_t>)
        && (!std::same_as<Number, char16_t>) && (!std::same_as<Number, char32_t>)
    Output &operator<<(Number number)
    {
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, number);
        return *this << std::string_view(digits, static_cast<std::size_t>(written.ptr - digits));
    }

    // Hands on what waits in a buffer: before a wait, or text the caller
    // then checks was written.
    virtual void flush() {}
    // Whether some of the text could not be written (a closed pipe, a full disk).
    [[nodiscard]] virtual bool failed() const { return false; }

protected:
    virtual void put(std::string_view text) = 0;
};

// Text kept in memory: the tests' standard output and error, or pieces put
// together before they go out.
class TextOutput final : public Output {
public:
    [[nodiscard]] const std::string &text() const { return m_text; }
    void clear() { m_text.clear(); }

private:
    void put(std::string_view text) override { m_text.append(text); }

    std::string m_text;
};

// What a command reads of its standard input (`add --block -`).
class Input {
public:
    virtual ~Input() = default;
    // Fills `buffer` with up to `capacity` bytes; fewer means the end, or a
    // failure that `failed` then tells.
    virtual std::size_t read(char *buffer, std::size_t capacity) = 0;
    [[nodiscard]] virtual bool failed() const { return false; }
};

// Input from a string: the tests' standard input, or none.
class TextInput final : public Input {
public:
    explicit TextInput(std::string_view text = {}) : m_text(text) {}

    std::size_t read(char *buffer, std::size_t capacity) override
    {
        const std::size_t length = std::min(capacity, m_text.size());
        m_text.copy(buffer, length);
        m_text.remove_prefix(length);
        return length;
    }

private:
    std::string_view m_text;
};

} // namespace pellugo
