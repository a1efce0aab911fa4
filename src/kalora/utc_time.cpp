// Days from the civil date and back (H. Hinnant's algorithms), on 64-bit counts.
#include "kalora/utc_time.h"

#include <fmt/format.h>

#include <limits>

namespace varelix::kalora {

namespace {

constexpr int64_t ms_per_day = 86'400'000;

// Years are counted from March, which puts the leap day at the end of the year, and grouped in
// eras of 400 years, which all have 146097 days. For 1970-01-01, y becomes 1969, era 4, yoe 369,
// doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives day 0.
int64_t days_from_civil(int64_t y, int m, int d) {
    y -= m <= 2;
    int64_t era = floor_div(y, 400);
    int64_t yoe = y - era * 400;
    // Day of the March-based year, from 0: 1 March gives 0 and 29 February 365.
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of days_from_civil, with the same March-based years and eras.
void civil_from_days(int64_t z, UtcFields& out) {
    z += 719468;
    int64_t era = floor_div(z, 146097);
    int64_t doe = z - era * 146097;
    // The corrections take out the leap days before dividing by 365. On the last day of an era,
    // doe 146096 becomes 145999 and gives year 399; uncorrected it would give 400.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the next civil year, so the month must be known first.
    out.year = yoe + era * 400 + (out.month <= 2);
}

const int64_t calendar_min_ms = days_from_civil(-262144, 1, 1) * ms_per_day;
// The last millisecond of the last day, as in_calendar_range includes both bounds.
const int64_t calendar_max_ms = (days_from_civil(262143, 12, 31) + 1) * ms_per_day - 1;

// Signs and spaces are refused, but empty text gives 0. Callers pass slices of two or four
// characters, so the value cannot overflow.
std::optional<int> digits(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

bool in_calendar_range(int64_t epoch_ms) { return epoch_ms >= calendar_min_ms && epoch_ms <= calendar_max_ms; }

CommandError out_of_calendar_range(int64_t epoch_ms) {
    return CommandError::invalid_input(fmt::format("epoch_ms {} hors range chrono", epoch_ms));
}

CommandError out_of_calendar_range_utc(int64_t epoch_ms) {
    return CommandError::invalid_input(fmt::format("epoch_ms {} hors range chrono (UTC)", epoch_ms));
}

UtcFields utc_fields(int64_t epoch_ms) {
    UtcFields out;
    // Flooring keeps the rest of the day between 0 and 86399999 before the epoch too, so the
    // divisions below never see a negative number. Milliseconds are dropped: epoch_ms_of gives
    // back the start of the second.
    int64_t days = floor_div(epoch_ms, ms_per_day);
    int64_t seconds = (epoch_ms - days * ms_per_day) / 1000;
    civil_from_days(days, out);
    out.hour = static_cast<int>(seconds / 3600);
    out.minute = static_cast<int>(seconds / 60 % 60);
    out.second = static_cast<int>(seconds % 60);
    return out;
}

// Fields are not checked. A day past the end of its month runs into the next one: 31 April gives 1
// May.
int64_t epoch_ms_of(UtcFields const& f) {
    return days_from_civil(f.year, f.month, f.day) * ms_per_day +
           (int64_t{f.hour} * 3600 + f.minute * 60 + f.second) * 1000;
}

int days_in_month(int64_t year, int month) {
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // read_ical_date relies on this 0: with month 13, every day from 1 up exceeds it and the date
    // is refused.
    if (month < 1 || month > 12)
        return 0;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : lengths[month - 1];
}

std::string ical_utc_datetime(int64_t epoch_ms) {
    auto f = utc_fields(epoch_ms);
    return fmt::format("{:04}{:02}{:02}T{:02}{:02}{:02}Z", f.year, f.month, f.day, f.hour, f.minute, f.second);
}

std::string ical_date(int64_t epoch_ms) {
    auto f = utc_fields(epoch_ms);
    return fmt::format("{:04}{:02}{:02}", f.year, f.month, f.day);
}

std::optional<UtcFields> read_ical_date(std::string_view text) {
    if (text.size() != 8)
        return std::nullopt;
    auto year = digits(text.substr(0, 4));
    auto month = digits(text.substr(4, 2));
    auto day = digits(text.substr(6, 2));
    if (!year || !month || !day || *day < 1 || *day > days_in_month(*year, *month))
        return std::nullopt;
    // The time fields keep their defaults, so a date alone means midnight.
    return UtcFields{*year, *month, *day};
}

std::optional<UtcFields> read_ical_local_datetime(std::string_view text) {
    // The length is tested first because text[8] and the slices below need all 15 characters. A
    // trailing Z makes 16 and is refused.
    if (text.size() != 15 || text[8] != 'T')
        return std::nullopt;
    auto date = read_ical_date(text.substr(0, 8));
    auto hour = digits(text.substr(9, 2));
    auto minute = digits(text.substr(11, 2));
    auto second = digits(text.substr(13, 2));
    if (!date || !hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    date->hour = *hour;
    date->minute = *minute;
    date->second = *second;
    return date;
}

int64_t saturating_sub(int64_t a, int64_t b) {
    int64_t out = 0;
    // The sign of b tells which bound was crossed: taking away a positive number can only fall
    // below the minimum. With b at 0 there is no overflow.
    if (__builtin_sub_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return out;
}

int64_t saturating_add(int64_t a, int64_t b) {
    int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return out;
}

} // namespace varelix::kalora
