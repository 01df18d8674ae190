// Calendar fields with the reentrant POSIX calls.

#include "document/TimeText.h"

namespace pellugo {

std::tm calendarOf(std::time_t seconds, bool utc)
{
    std::tm parts{};
    if (utc)
        gmtime_r(&seconds, &parts);
    else
        localtime_r(&seconds, &parts);
    return parts;
}

} // namespace pellugo
