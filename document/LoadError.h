#pragma once
// Why a list could not be read, with its place: what every reader throws and
// what a snapshot keeps of a list that did not read.

#include <cstddef>
#include <stdexcept>
#include <string>

namespace pellugo {

// A launch file that could not be read or parsed: which file, where in it
// (line and column from 1; 0 when the failure has no place, such as a file
// that cannot be opened), and why. what() is "file:line:column: reason", or
// "file: reason" without a place.
class LoadError : public std::runtime_error {
public:
    LoadError(std::string file, std::size_t line, std::size_t column, std::string reason);

    [[nodiscard]] const std::string &file() const { return m_file; }
    [[nodiscard]] std::size_t line() const { return m_line; }
    [[nodiscard]] std::size_t column() const { return m_column; }
    [[nodiscard]] const std::string &reason() const { return m_reason; }

private:
    std::string m_file;
    std::size_t m_line;
    std::size_t m_column;
    std::string m_reason;
};

} // namespace pellugo
