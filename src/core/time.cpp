// Clock readings in the program's two forms.
#include "core/time.h"

#include <cstdio>
#include <ctime>

namespace varelix {

int64_t now_ms() {
    timespec ts{};
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0 || ts.tv_sec < 0)
        return 0;
    // The division truncates: 999,999,999 ns gives 999 ms, so the fraction never carries into the
    // next second.
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

std::string rfc3339_now_micros() {
    timespec ts{};
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0)
        return "<unknown time>";
    tm parts{};
    if (!gmtime_r(&ts.tv_sec, &parts))
        return "<unknown time>";
    char buffer[64];
    // tm_year counts from 1900 and tm_mon from 0. Nanoseconds divided by 1000 reach at most
    // 999999, which fits the six digits.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%06dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(ts.tv_nsec / 1000));
    return buffer;
}

} // namespace varelix
