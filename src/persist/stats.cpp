/*
 * Keeps a list of per-name game statistics in Statistics and carries it to and from a file of
 * fixed-size records. LoadStatistics replaces the whole list with what DecodeStatistics accepts,
 * so it has to run before anything is counted. The counting functions reach a record through
 * StatisticsOfSeat, which moves it to the front and sets the changed flag. SaveStatistics encodes
 * and writes the list only while that flag is set.
 */
#include "persist/stats.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "persist/record_bytes.h"
#include "persist/seats.h"
#include "platform/files.h"
#include "platform/trace.h"
#include "platform/user_dir.h"

namespace persist {

StatisticsRecord Statistics;

namespace {

// Offsets in a name's 64 bytes.
constexpr size_t NameAt = 0;
constexpr size_t ComputerAt = 8;
constexpr size_t BestAt = 10;
constexpr size_t GamesAt = 12;
constexpr size_t SumAt = 16;
constexpr size_t BonusAt = 20;
constexpr size_t GeneralAt = 24;
constexpr size_t RecentAt = 28;
// The six counters fill bytes 40 to 63, the end of the record. Byte 9 and bytes 38 and 39 belong
// to no field; EncodeStatistics leaves them zero.
constexpr size_t FacesAt = 40;

// Stays set after a failed write, so the next save tries again.
bool changed = false;
// Owns the characters StatisticsPath returns; each call assigns it anew, so an earlier pointer
// must not be kept across another call.
std::string statisticsPath;

void Note(Repairs* repairs, size_t offset, const std::string& what) {
    if (repairs) repairs->push_back({offset, what});
}

// Leaves the name, the kind and the faces, none of which TotalsFault judges.
void ResetTotals(NameStatistics& s) {
    s.best = 0;
    s.games = s.totalSum = s.bonusGames = s.generalGames = 0;
    for (uint16_t& t : s.recent) t = 0;
}

// Why the totals of a record cannot be, or null.
const char* TotalsFault(const NameStatistics& s) {
    if (s.best > MaxSheetTotal) return "a best total above any sheet's";
    if (s.bonusGames > s.games) return "more bonus games than games";
    if (s.generalGames > s.games) return "more games with a General than games";
    // The product needs 64 bits: 10,000,000 games with a best of 541 make 5,410,000,000, beyond
    // what 32 bits hold. A sum that CountFinishedGame has capped still passes.
    if (uint64_t(s.totalSum) > uint64_t(s.games) * s.best) return "a sum above games times the best";
    if (s.games > 0 && s.totalSum < s.best) return "a sum below the best";
    if (s.games == 0 && s.best != 0) return "a best total without games";
    // After 3 games, recent[0] to recent[2] may hold totals and the last two slots must be zero.
    uint32_t used = s.games < RecentTotalCount ? s.games : RecentTotalCount;
    for (uint32_t i = 0; i < RecentTotalCount; ++i) {
        if (i < used && s.recent[i] > s.best) return "a recent total above the best";
        if (i >= used && s.recent[i] != 0) return "a recent total without its game";
    }
    return nullptr;
}

bool SameName(const NameStatistics& s, const char* name, uint8_t computer) {
    return s.computer == computer && std::strncmp(s.name, name, sizeof s.name) == 0;
}

}  // namespace

void DecodeStatistics(const uint8_t* bytes, size_t size, StatisticsRecord& out, Repairs* repairs) {
    std::memset(&out, 0, sizeof out);
    if (!bytes) return;  // no file: no names yet
    if (size < StatisticsHeaderSize) {
        Note(repairs, size, "the file is shorter than its header: no names kept");
        return;
    }
    uint16_t version = ReadU16(bytes);
    if (version != StatisticsVersion) {
        Note(repairs, 0, "version " + std::to_string(version) + " is not known: no names kept");
        return;
    }
    size_t stated = ReadU16(bytes + 2);
    // The header check above keeps the subtraction from wrapping. A partial record at the end is
    // not counted: 154 bytes give 150 / 64 = 2 whole names.
    size_t whole = (size - StatisticsHeaderSize) / NameStatisticsSize;
    size_t count = stated;
    if (count > size_t(StatisticsCapacity)) {
        Note(repairs, 2, "a count of " + std::to_string(stated) + " names: the first " +
                             std::to_string(StatisticsCapacity) + " kept");
        count = StatisticsCapacity;
    }
    if (count > whole) {
        Note(repairs, size, "the file holds " + std::to_string(whole) + " whole names of the " +
                                std::to_string(stated) + " it counts");
        count = whole;
    } else if (count < whole && stated <= size_t(StatisticsCapacity)) {
        // The file is written with exactly the names it counts: more whole names than
        // the count says is a damaged count, and the names are kept.
        size_t present = whole < size_t(StatisticsCapacity) ? whole : StatisticsCapacity;
        // With 3 stated and 5 whole records, all 5 are read. A stated count above the capacity
        // does not come here, as it was already cut to 64.
        Note(repairs, 2, "a count of " + std::to_string(stated) + " names, but the file holds " +
                             std::to_string(whole) + ": the " + std::to_string(present) + " kept");
        count = present;
    }
    for (size_t i = 0; i < count; ++i) {
        const size_t at = StatisticsHeaderSize + i * NameStatisticsSize;
        const uint8_t* p = bytes + at;
        NameStatistics s{};
        std::memcpy(s.name, p + NameAt, sizeof s.name);
        s.computer = p[ComputerAt];
        const std::string which = "name " + std::to_string(i + 1);
        // A zero in the last byte bounds the strlen below to the 8 bytes of the name.
        if (s.name[7] != '\0') {
            Note(repairs, at + NameAt, which + ": a name without its end, dropped");
            continue;
        }
        if (s.computer > 1) {
            Note(repairs, at + ComputerAt, which + ": a kind other than person or computer, dropped");
            continue;
        }
        // Zeros after the name's end, as every name is written.
        size_t length = std::strlen(s.name);
        std::memset(s.name + length, 0, sizeof s.name - length);
        bool seen = false;
        // Compares only with records already kept, so the first of two equal ones stays, which in
        // a list ordered by last sight is the more recent.
        for (int k = 0; k < out.count; ++k) seen = seen || SameName(out.names[k], s.name, s.computer);
        if (seen) {
            Note(repairs, at, which + ": the same name and kind again, dropped");
            continue;
        }
        s.best = ReadU16(p + BestAt);
        s.games = ReadU32(p + GamesAt);
        s.totalSum = ReadU32(p + SumAt);
        s.bonusGames = ReadU32(p + BonusAt);
        s.generalGames = ReadU32(p + GeneralAt);
        for (int r = 0; r < RecentTotalCount; ++r) s.recent[r] = ReadU16(p + RecentAt + 2 * r);
        for (int f = 0; f < 6; ++f) s.faces[f] = ReadU32(p + FacesAt + 4 * f);
        if (const char* fault = TotalsFault(s)) {
            // The note carries the offset of the best total whichever field is at fault.
            Note(repairs, at + BestAt, which + ": " + fault + ", its totals reset");
            ResetTotals(s);
        }
        out.names[out.count++] = s;
    }
}

std::vector<uint8_t> EncodeStatistics(const StatisticsRecord& record) {
    int count = record.count <= StatisticsCapacity ? record.count : StatisticsCapacity;
    // Sized to exactly the counted names, which DecodeStatistics relies on to spot a damaged
    // count. The zero fill supplies each name's terminator, as at most 7 characters are copied.
    std::vector<uint8_t> bytes(StatisticsHeaderSize + size_t(count) * NameStatisticsSize, 0);
    WriteU16(bytes.data(), StatisticsVersion);
    WriteU16(bytes.data() + 2, uint16_t(count));
    for (int i = 0; i < count; ++i) {
        const NameStatistics& s = record.names[i];
        uint8_t* p = bytes.data() + StatisticsHeaderSize + size_t(i) * NameStatisticsSize;
        std::strncpy(reinterpret_cast<char*>(p + NameAt), s.name, 7);
        p[ComputerAt] = s.computer ? 1 : 0;
        WriteU16(p + BestAt, s.best);
        WriteU32(p + GamesAt, s.games);
        WriteU32(p + SumAt, s.totalSum);
        WriteU32(p + BonusAt, s.bonusGames);
        WriteU32(p + GeneralAt, s.generalGames);
        for (int r = 0; r < RecentTotalCount; ++r) WriteU16(p + RecentAt + 2 * r, s.recent[r]);
        for (int f = 0; f < 6; ++f) WriteU32(p + FacesAt + 4 * f, s.faces[f]);
    }
    return bytes;
}

const char* StatisticsPath() {
    statisticsPath = platform::UserDataPath(StatisticsName);
    return statisticsPath.c_str();
}

void LoadStatistics() {
    const char* path = StatisticsPath();
    // No more than the largest file the record can hold, and one byte to see a longer one.
    // A file there that cannot be read is said and left as it is (never saved over).
    std::string bytes;
    platform::FileRead result = platform::ReadSavedFile(
        path, bytes, StatisticsHeaderSize + StatisticsCapacity * NameStatisticsSize + 1);
    bool read = result == platform::FileRead::Read;
    Repairs repairs;
    DecodeStatistics(read ? reinterpret_cast<const uint8_t*>(bytes.data()) : nullptr,
                     bytes.size(), Statistics, &repairs);
    for (const Repair& r : repairs) std::fprintf(stderr, "%s: offset %zu: %s\n", path, r.offset, r.what.c_str());
    // Repairs do not count as a change: the damaged file stays on disk until a save that follows a
    // count or a clearing.
    changed = false;
}

bool SaveStatistics() {
    // A file that could not be read is not saved over; that was said when it was read.
    if (platform::FileHeld(StatisticsPath())) return false;
    if (!changed) return true;
    std::vector<uint8_t> bytes = EncodeStatistics(Statistics);
    bool ok = platform::WriteFileAtomically(StatisticsPath(), bytes.data(), bytes.size());
    if (ok) {
        changed = false;
        platform::TraceLine("stats saved");
    } else {
        std::fprintf(stderr, "%s: could not be saved\n", StatisticsPath());
    }
    return ok;
}

void ClearStatistics() {
    std::memset(&Statistics, 0, sizeof Statistics);
    changed = true;
}

// Moves the seat's record to the front, so merely asking reorders the list and marks it changed.
// The pointer is to slot 0, which the next call for another name refills; use it at once. Looking
// up C in A, B, C finds slot 2, shifts A and B down and gives C, A, B.
NameStatistics* StatisticsOfSeat(int seat) {
    if (seat < 0 || seat >= SeatCount) return nullptr;
    char name[8] = {};
    std::strncpy(name, GetSeatName(seat), 7);
    uint8_t computer = GetSeatComputer(seat) ? 1 : 0;
    StatisticsRecord& all = Statistics;
    int count = all.count <= StatisticsCapacity ? all.count : StatisticsCapacity;
    int found = 0;
    while (found < count && !SameName(all.names[found], name, computer)) ++found;
    NameStatistics kept{};
    if (found < count) {
        kept = all.names[found];
    } else {
        std::memcpy(kept.name, name, sizeof kept.name);
        kept.computer = computer;
        if (count < StatisticsCapacity) ++count;  // a full list forgets its last name
        found = count - 1;
    }
    // The most recently seen name goes first.
    for (int i = found; i > 0; --i) all.names[i] = all.names[i - 1];
    all.names[0] = kept;
    all.count = uint16_t(count);
    changed = true;
    return &all.names[0];
}

void CountLanding(int seat, uint8_t face) {
    // Rejected before the lookup, so a bad face neither reorders the list nor marks it changed.
    if (face < 1 || face > 6) return;
    NameStatistics* s = StatisticsOfSeat(seat);
    if (s && s->faces[face - 1] < UINT32_MAX) ++s->faces[face - 1];
}

void CountFinishedGame(int seat, int16_t total, bool bonus, bool general) {
    NameStatistics* s = StatisticsOfSeat(seat);
    // Once games is at its limit nothing more is counted. Bonus and General games grow no faster
    // than games, so this check keeps them from wrapping too.
    if (!s || s->games == UINT32_MAX) return;
    // Held to 0..541: -20 counts as 0 and 600 as 541. A best above 541 would make TotalsFault
    // reject the totals at the next load.
    uint16_t t = total < 0 ? 0 : total > int16_t(MaxSheetTotal) ? MaxSheetTotal : uint16_t(total);
    ++s->games;
    // Stops at the largest value; a wrapped sum could fall below the best.
    s->totalSum = s->totalSum > UINT32_MAX - t ? UINT32_MAX : s->totalSum + t;
    if (t > s->best) s->best = t;
    if (bonus) ++s->bonusGames;
    if (general) ++s->generalGames;
    // Runs from the oldest slot so that each value is copied before it is overwritten: 10, 20, 30,
    // 40, 50 and a new 60 become 60, 10, 20, 30, 40.
    for (int r = RecentTotalCount - 1; r > 0; --r) s->recent[r] = s->recent[r - 1];
    s->recent[0] = t;
}

}  // namespace persist
