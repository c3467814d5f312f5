/*
 * Gives the current time as calendar fields or as a 64-bit count of 100 ns steps held in two
 * 32-bit halves, and turns calendar fields into such a count. Both readings of the present start
 * from the same millisecond value, taken from the real clock or, in scripted runs, from a fixed
 * date plus the virtual ticks. Only the calendar reading of the real clock applies the time zone;
 * converting given fields applies none.
 */
#include "platform/file_time.h"

#include <time.h>

#include "platform/clock.h"

namespace platform {
namespace {

// File times count 100 ns steps from 1601-01-01; Unix time starts 11644473600 s later.
constexpr uint64_t UnixEpochSeconds = 11644473600ULL;
constexpr uint64_t StepsPerMs = 10000ULL;
// Scripted runs see a fixed date moving with the virtual clock, so that what they
// store (the hall of fame's dates) is the same on every run: 2025-01-01 12:00 local.
constexpr int64_t ScriptedStartUnixSeconds = 1735732800;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    // The fraction gives the days before the month, counted from March: 0 for March, 155 / 5 = 31
    // for April.
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the era is 4 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool IsLeap(unsigned year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table; SystemTimeToFileTime tests it before
// calling.
unsigned DaysInMonth(unsigned year, unsigned month) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// Now as Unix milliseconds, real or scripted.
int64_t NowUnixMs(bool& scripted) {
    scripted = IsVirtualClock();
    if (scripted) return ScriptedStartUnixSeconds * 1000 + Ticks();
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

void GetLocalTime(SYSTEMTIME& out) {
    bool scripted = false;
    int64_t ms = NowUnixMs(scripted);
    time_t seconds = static_cast<time_t>(ms / 1000);
    struct tm local = {};
    // The scripted date is the same everywhere, whatever the machine's time zone.
    if (scripted) {
        gmtime_r(&seconds, &local);
    } else {
        localtime_r(&seconds, &local);
    }
    // struct tm counts years from 1900 and months from 0.
    out.wYear = static_cast<uint16_t>(local.tm_year + 1900);
    out.wMonth = static_cast<uint16_t>(local.tm_mon + 1);
    out.wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
    out.wDay = static_cast<uint16_t>(local.tm_mday);
    out.wHour = static_cast<uint16_t>(local.tm_hour);
    out.wMinute = static_cast<uint16_t>(local.tm_min);
    out.wSecond = static_cast<uint16_t>(local.tm_sec);
    out.wMilliseconds = static_cast<uint16_t>(ms % 1000);
}

void GetCurrentFileTime(FILETIME& out) {
    bool scripted = false;
    int64_t ms = NowUnixMs(scripted);
    // Unix time 0 gives 116444736000000000.
    uint64_t value = (static_cast<uint64_t>(ms) + UnixEpochSeconds * 1000ULL) * StepsPerMs;
    out.dwLowDateTime = static_cast<uint32_t>(value);
    out.dwHighDateTime = static_cast<uint32_t>(value >> 32);
}

bool SystemTimeToFileTime(const SYSTEMTIME& time, FILETIME& out) {
    // Cleared first, so a rejected date leaves zero behind. The day of the week is neither checked
    // nor used.
    out = {};
    if (time.wYear < 1601 || time.wYear > 30827 || time.wMonth < 1 || time.wMonth > 12 ||
        time.wDay < 1 || time.wDay > DaysInMonth(time.wYear, time.wMonth) || time.wHour > 23 ||
        time.wMinute > 59 || time.wSecond > 59 || time.wMilliseconds > 999)
        return false;
    int64_t days = DaysFromCivil(time.wYear, time.wMonth, time.wDay);
    int64_t seconds = days * 86400 + time.wHour * 3600 + time.wMinute * 60 + time.wSecond;
    uint64_t ms =
        static_cast<uint64_t>(seconds + static_cast<int64_t>(UnixEpochSeconds)) * 1000ULL +
        time.wMilliseconds;
    uint64_t value = ms * StepsPerMs;
    out.dwLowDateTime = static_cast<uint32_t>(value);
    out.dwHighDateTime = static_cast<uint32_t>(value >> 32);
    return true;
}

uint64_t FileTimeValue(const FILETIME& time) {
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

int CompareFileTime(const FILETIME& a, const FILETIME& b) {
    // The halves are joined first, so the low one counts only when the high ones are equal.
    uint64_t left = FileTimeValue(a);
    uint64_t right = FileTimeValue(b);
    return left < right ? -1 : (left > right ? 1 : 0);
}

}  // namespace platform
