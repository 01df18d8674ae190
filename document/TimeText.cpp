#include "document/TimeText.h"

namespace pellugo {

std::string timeText(std::time_t seconds, const char *format, bool utc)
{
    const std::tm parts = calendarOf(seconds, utc);
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, format, &parts);
    return std::string(text, length);
}

std::string timeText(std::chrono::system_clock::time_point time, const char *format, bool utc)
{
    return timeText(std::chrono::system_clock::to_time_t(std::chrono::round<std::chrono::seconds>(time)), format, utc);
}

} // namespace pellugo
