#include "document/LoadError.h"

#include <utility>

namespace pellugo {

namespace {

std::string placed(const std::string &file, std::size_t line, std::size_t column, const std::string &reason)
{
    if (line == 0)
        return file + ": " + reason;
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + reason;
}

} // namespace

LoadError::LoadError(std::string file, std::size_t line, std::size_t column, std::string reason)
    : std::runtime_error(placed(file, line, column, reason)),
      m_file(std::move(file)),
      m_line(line),
      m_column(column),
      m_reason(std::move(reason))
{
}

} // namespace pellugo
