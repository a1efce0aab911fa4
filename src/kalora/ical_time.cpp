// Zone offsets come from ICU's copy of the IANA database, asked for the offset of a local
// wall time with the "former" choice for both gaps and repeats, which is RFC 5545's rule.
#include "kalora/ical_time.h"

#include "logfile/log.h"

#include <fmt/format.h>

#include <unicode/basictz.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace varelix::kalora {

namespace {

// The zone of that exact IANA name, or nothing.
std::unique_ptr<icu::BasicTimeZone> zone_named(std::string_view tzid) {
    auto id = icu::UnicodeString::fromUTF8(icu::StringPiece(tzid.data(), static_cast<int32_t>(tzid.size())));
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString canonical;
    UBool is_system = false;
    // ICU also accepts custom ids such as GMT+5, but does not report them as system zones, so
    // `is_system` keeps them out.
    icu::TimeZone::getCanonicalID(id, canonical, is_system, status);
    if (U_FAILURE(status) || !is_system || canonical == UNICODE_STRING_SIMPLE("Etc/Unknown"))
        return nullptr;
    // For an id it does not know, ICU returns a substitute zone rather than null; comparing the
    // ids catches that.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(id));
    icu::UnicodeString found;
    if (!zone || zone->getID(found) != id)
        return nullptr;
    // The offset lookup by local time needs BasicTimeZone. Until release() `zone` still owns the
    // object, so the early return frees it; afterwards the new pointer is the sole owner.
    auto* basic = dynamic_cast<icu::BasicTimeZone*>(zone.get());
    if (!basic)
        return nullptr;
    (void)zone.release();
    return std::unique_ptr<icu::BasicTimeZone>(basic);
}

} // namespace

// A date ignores `tzid` and drops it. Otherwise the result holds `tzid` as a view, so the text it
// points to must live as long as the result.
std::optional<IcalDateTime> read_ical_datetime(std::string_view value, bool value_is_date,
                                               std::optional<std::string_view> tzid) {
    if (value_is_date) {
        auto date = read_ical_date(value);
        if (!date)
            return std::nullopt;
        return IcalDateTime{*date, true, false, std::nullopt};
    }
    // The Z is taken off only when there is no TZID: of 16 characters the first 15 are read as the
    // date and time. With a TZID the value goes to the reader whole.
    bool is_utc = !tzid && value.size() == 16 && value.back() == 'Z';
    auto fields = read_ical_local_datetime(is_utc ? value.substr(0, 15) : value);
    if (!fields)
        return std::nullopt;
    return IcalDateTime{*fields, false, is_utc, tzid};
}

// Reads the wall-clock fields as if they were UTC, then takes the zone's offset away. For 12:00 in
// Paris in July, raw is 3,600,000 and dst 3,600,000, which gives 10:00 UTC.
std::expected<int64_t, CommandError> resolve_tzid_datetime(IcalDateTime const& value) {
    int64_t as_utc = epoch_ms_of(value.fields);
    if (value.is_date || value.is_utc || !value.tzid)
        return as_utc;
    auto zone = zone_named(*value.tzid);
    if (!zone) {
        log::warn(ical_target, "unknown TZID \u2014 assuming UTC (DEC-KALORA-RRULE-C) tzid={}", *value.tzid);
        return as_utc;
    }
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0;
    int32_t dst = 0;
    // ICU wants the local time as milliseconds counted like UTC, which `as_utc` is. In Paris a
    // repeated 02:30 in October takes +2 h and gives 00:30 UTC; a skipped 02:30 in March takes +1
    // h and gives 01:30 UTC, shown locally as 03:30.
    zone->getOffsetFromLocal(static_cast<UDate>(as_utc), UCAL_TZ_LOCAL_FORMER, UCAL_TZ_LOCAL_FORMER, raw, dst, status);
    if (U_FAILURE(status)) {
        auto const& f = value.fields;
        return std::unexpected(CommandError::invalid_input(
            fmt::format("ambiguous local datetime {:04}-{:02}-{:02} {:02}:{:02}:{:02} in tz {}", f.year, f.month, f.day,
                        f.hour, f.minute, f.second, *value.tzid)));
    }
    return as_utc - raw - dst;
}

// The length picks the form: 8 for a date, 16 with a Z for UTC, even when a TZID is given, and 15
// for a local time, which is refused without a TZID.
std::optional<int64_t> parse_ical_datetime(std::string_view piece, std::optional<std::string_view> tzid) {
    if (piece.size() == 8) {
        auto date = read_ical_date(piece);
        return date ? std::optional<int64_t>(epoch_ms_of(*date)) : std::nullopt;
    }
    if (piece.size() == 16 && piece.back() == 'Z') {
        auto fields = read_ical_local_datetime(piece.substr(0, 15));
        return fields ? std::optional<int64_t>(epoch_ms_of(*fields)) : std::nullopt;
    }
    if (piece.size() == 15 && tzid) {
        auto local = read_ical_datetime(piece, false, tzid);
        if (!local)
            return std::nullopt;
        auto resolved = resolve_tzid_datetime(*local);
        // The reason for a failed resolution is dropped; the caller only learns that there is no
        // instant.
        return resolved ? std::optional<int64_t>(*resolved) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace varelix::kalora
