// Calendar fields with the C runtime's secure calls.

#include "document/TimeText.h"

namespace pellugo {

std::tm calendarOf(std::time_t seconds, bool utc)
{
    std::tm parts{};
    if (utc)
        gmtime_s(&parts, &seconds);
    else
        localtime_s(&parts, &seconds);
    return parts;
}

} // namespace pellugo
