// Dates and times: a SYSTEMTIME record of local time and a comparable 64-bit file time.
#pragma once

#include <cstdint>

namespace platform {

// Eight unsigned 16-bit fields, as stored in the game's files.
struct SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek;  // 0 Sunday
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

// 100-nanosecond intervals since 1601-01-01, split in two halves.
struct FILETIME {
    uint32_t dwLowDateTime;
    uint32_t dwHighDateTime;
};

// The current local date and time, with milliseconds.
void GetLocalTime(SYSTEMTIME& time);

// The current time as a file time (UTC).
void GetCurrentFileTime(FILETIME& time);

// Converts a date and time to a file time, with no time-zone shift (the day of
// week is ignored). False for an impossible date; out is then zero.
bool SystemTimeToFileTime(const SYSTEMTIME& time, FILETIME& out);

// -1, 0 or 1 as a is earlier than, equal to or later than b.
int CompareFileTime(const FILETIME& a, const FILETIME& b);

uint64_t FileTimeValue(const FILETIME& time);

}  // namespace platform
