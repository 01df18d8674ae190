#pragma once
// Local time in the tests that name files by it.

#include <cstdlib>
#include <ctime>

namespace pellugo::test {

// Makes local time UTC for the rest of the test program.
inline void useUtcAsLocalTime()
{
#ifdef _WIN32
    _putenv_s("TZ", "UTC0");
    _tzset();
#else
    setenv("TZ", "UTC0", 1);
    tzset();
#endif
}

} // namespace pellugo::test
