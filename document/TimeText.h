#pragma once
// Times as Pellugo writes them: in the names of dated backups, in messages
// and in what the command line prints.

#include <chrono>
#include <ctime>
#include <string>

namespace pellugo {

// The whole second `seconds` as strftime's `format` gives it, in local time,
// or in UTC with `utc`.
[[nodiscard]] std::string timeText(std::time_t seconds, const char *format, bool utc = false);

// `time`, to the nearest second, as timeText of that second.
[[nodiscard]] std::string timeText(std::chrono::system_clock::time_point time, const char *format, bool utc = false);

// The calendar fields of `seconds`, in local time or in UTC: each system's
// own call, in its own file.
[[nodiscard]] std::tm calendarOf(std::time_t seconds, bool utc);

} // namespace pellugo
