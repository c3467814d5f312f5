/*
 * Keeps three sets of data in one file of fixed layout: the level and coach tallies of each seat,
 * marks for hall of fame entries made with hints, and running coach figures by player name. The
 * live copies are the arrays below; functions that alter them set a flag that lets SaveSeatLevels
 * skip a needless write. Loading goes through DecodeSeatLevels, which drops or resets bad parts
 * and reports them, and saving through EncodeSeatLevels. LoadSeatLevels matches the file against
 * the current seat names and kinds, so the seats must be set up before it runs.
 */
#include "persist/levels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "persist/record_bytes.h"
#include "platform/files.h"
#include "platform/user_dir.h"

namespace persist {

namespace {

uint8_t levels[SeatCount] = {};
uint16_t hints[SeatCount] = {};
// Counted in hundredths and kept at or below MaxGivenAway. The matching lastEntry never exceeds
// it, so taking an entry back cannot go below zero.
uint32_t givenAway[SeatCount] = {};
uint32_t lastEntry[SeatCount] = {};
bool changed = false;  // since the file was read or written
// A free slot has an empty name.
HallOfFameEntry hintMarks[HallOfFameCapacity] = {};
CoachNameFigures figures[CoachNameCapacity] = {};
// The file holds a four-byte head, the seats, the hint marks and then these figures. Reader and
// writer share the offsets, so a changed size moves everything after it and old files no longer
// fit.
constexpr size_t FiguresAt = 4 + SeatLevelEntrySize * SeatCount + HintMarkSize * HallOfFameCapacity;

// An empty name never matches, so free slots are not taken for one another.
bool SameEntry(const HallOfFameEntry& a, const HallOfFameEntry& b) {
    return a.name[0] != '\0' && std::strncmp(a.name, b.name, sizeof a.name) == 0 && a.total == b.total &&
           std::memcmp(&a.time, &b.time, sizeof a.time) == 0 && a.computer == b.computer;
}

constexpr size_t MarksAt = 4 + SeatLevelEntrySize * SeatCount;

// The order of the fields is the file's order, day of the week third, and must stay the same as in
// WriteTime.
void ReadTime(const uint8_t* p, platform::SYSTEMTIME& t) {
    uint16_t* fields[8] = {&t.wYear, &t.wMonth, &t.wDayOfWeek, &t.wDay, &t.wHour, &t.wMinute, &t.wSecond,
                           &t.wMilliseconds};
    for (int i = 0; i < 8; ++i) *fields[i] = ReadU16(p + 2 * i);
}

void WriteTime(uint8_t* p, const platform::SYSTEMTIME& t) {
    const uint16_t fields[8] = {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond,
                                t.wMilliseconds};
    for (int i = 0; i < 8; ++i) WriteU16(p + 2 * i, fields[i]);
}

bool ValidSeat(int seat) {
    return seat >= 0 && seat < SeatCount;
}
// Backs the pointer that SeatLevelsPath returns.
std::string levelsPath;

void Note(Repairs* repairs, size_t offset, const std::string& what) {
    if (repairs) repairs->push_back({offset, what});
}

}  // namespace

uint8_t GetSeatLevel(int seat) {
    return seat >= 0 && seat < SeatCount ? levels[seat] : LevelClassic;
}

// An unknown level is stored as classic, so the array holds known levels only.
void SetSeatLevel(int seat, uint8_t level) {
    if (!ValidSeat(seat)) return;
    uint8_t next = level <= LevelExpert ? level : LevelClassic;
    changed = changed || levels[seat] != next;
    levels[seat] = next;
}

uint16_t GetSeatHints(int seat) {
    return ValidSeat(seat) ? hints[seat] : 0;
}

// Stops at the largest count instead of wrapping to 0.
void AddSeatHint(int seat) {
    if (!ValidSeat(seat) || hints[seat] == UINT16_MAX) return;
    ++hints[seat];
    changed = true;
}

uint32_t GetSeatGivenAway(int seat) {
    return ValidSeat(seat) ? givenAway[seat] : 0;
}

// The sum is made in 64 bits so that it cannot wrap before it is capped. With entry set, the
// amount is remembered for UndoSeatEntry: 300 plus an entry of 120 gives 420, and undoing it gives
// 300 again.
void AddSeatGivenAway(int seat, uint32_t hundredths, bool entry) {
    if (!ValidSeat(seat)) return;
    changed = true;
    givenAway[seat] = std::min<uint64_t>(uint64_t(givenAway[seat]) + hundredths, MaxGivenAway);
    if (entry) lastEntry[seat] = std::min(hundredths, givenAway[seat]);
}

// One step of undo: the remembered amount becomes 0, so a second call takes nothing more away.
void UndoSeatEntry(int seat) {
    if (!ValidSeat(seat)) return;
    changed = true;
    givenAway[seat] -= std::min(lastEntry[seat], givenAway[seat]);
    lastEntry[seat] = 0;
}

// The level of the seat stays as it is.
void ResetSeatTallies(int seat) {
    if (!ValidSeat(seat)) return;
    changed = changed || hints[seat] || givenAway[seat] || lastEntry[seat];
    hints[seat] = 0;
    givenAway[seat] = lastEntry[seat] = 0;
}

// Outputs are cleared first, so an early return leaves them empty. Null for marks or names skips
// that section, and null for repairs drops the reports.
void DecodeSeatLevels(const uint8_t* bytes, size_t size, SeatLevelEntry out[SeatCount], Repairs* repairs,
                      HallOfFameEntry marks[HallOfFameCapacity], CoachNameFigures names[CoachNameCapacity]) {
    std::memset(out, 0, sizeof(SeatLevelEntry) * SeatCount);
    if (marks) {
        for (int m = 0; m < HallOfFameCapacity; ++m) marks[m] = HallOfFameEntry{};
    }
    if (names) {
        for (int n = 0; n < CoachNameCapacity; ++n) names[n] = CoachNameFigures{};
    }
    // No bytes means there was no file to judge, so nothing is reported.
    if (!bytes) return;
    if (size < SeatLevelsSize) {
        Note(repairs, size, "the file is shorter than its " + std::to_string(SeatLevelsSize) +
                                " bytes: every seat plays classic");
        return;
    }
    if (ReadU16(bytes) != SeatLevelsVersion || ReadU16(bytes + 2) != SeatCount) {
        Note(repairs, 0, "another version or seat count: every seat plays classic");
        return;
    }
    for (int i = 0; i < SeatCount; ++i) {
        const size_t at = 4 + SeatLevelEntrySize * size_t(i);
        const uint8_t* p = bytes + at;
        // Filled as a local copy and stored at the end of the loop body: a seat given up with
        // continue stays zeroed while the seats after it are still read.
        SeatLevelEntry e{};
        std::memcpy(e.name, p, 8);
        e.computer = p[8];
        e.level = p[9];
        const std::string which = "seat " + std::to_string(i + 1);
        // Checked before strlen below, which needs an end within the eight bytes.
        if (e.name[7] != '\0') {
            Note(repairs, at, which + ": a name without its end, plays classic");
            continue;
        }
        if (e.computer > 1) {
            Note(repairs, at + 8, which + ": a kind other than person or computer, plays classic");
            continue;
        }
        // Unlike the two checks above, this one loses just the level; name and tallies are still
        // read.
        if (e.level > LevelExpert) {
            Note(repairs, at + 9, which + ": level " + std::to_string(e.level) + " is not known, plays classic");
            e.level = LevelClassic;
        }
        e.hints = ReadU16(p + 10);
        e.givenAway = ReadU32(p + 12);
        e.lastEntry = ReadU32(p + 16);
        // The last entry is part of the total, so 300 given away with a last entry of 400 cannot
        // be. All three tallies go to 0, while name and level stay.
        if (e.givenAway > MaxGivenAway || e.lastEntry > e.givenAway) {
            Note(repairs, at + 12, which + ": points given away that cannot be, the coach's count reset");
            e.hints = 0;
            e.givenAway = e.lastEntry = 0;
        }
        // Clears leftovers behind the end of the name: Ann, an end mark and four stray bytes
        // become Ann and five zeros.
        size_t length = std::strlen(e.name);
        std::memset(e.name + length, 0, sizeof e.name - length);
        out[i] = e;
    }
    // A mark stays in its own slot, so a dropped one leaves a gap; lookups go through the whole
    // array and don't mind.
    for (int m = 0; marks && m < HallOfFameCapacity; ++m) {
        const size_t at = MarksAt + HintMarkSize * size_t(m);
        const uint8_t* p = bytes + at;
        HallOfFameEntry e{};
        std::memcpy(e.name, p, 8);
        if (e.name[7] != '\0') {
            Note(repairs, at, "hint mark " + std::to_string(m + 1) + ": a name without its end, dropped");
            continue;
        }
        e.total = ReadU16(p + 8);
        ReadTime(p + 10, e.time);
        marks[m] = e;
    }
    // Figures are packed without gaps, unlike the marks, because CountCoachGame takes the first
    // empty name as the end of the list.
    int kept = 0;
    for (int n = 0; names && n < CoachNameCapacity; ++n) {
        const size_t at = FiguresAt + CoachNameSize * size_t(n);
        const uint8_t* p = bytes + at;
        CoachNameFigures f{};
        std::memcpy(f.name, p, 8);
        if (f.name[0] == '\0') continue;
        f.games = ReadU32(p + 8);
        f.hints = ReadU32(p + 12);
        f.givenAway = ReadU32(p + 16);
        // One game adds at most MaxGivenAway, so the total is bounded by the number of games. The
        // product is made in 64 bits because it may not fit in 32.
        if (f.name[7] != '\0' || f.games == 0 ||
            uint64_t(f.givenAway) > uint64_t(f.games) * MaxGivenAway) {
            Note(repairs, at, "coach figures " + std::to_string(n + 1) + ": not a name's figures, dropped");
            continue;
        }
        size_t length = std::strlen(f.name);
        std::memset(f.name + length, 0, sizeof f.name - length);
        names[kept++] = f;
    }
}

// The buffer starts as zeros and names are copied up to seven bytes, so the eighth stays zero, the
// end mark DecodeSeatLevels insists on. A null marks or names leaves its section zeroed, which
// reads back as empty.
std::vector<uint8_t> EncodeSeatLevels(const SeatLevelEntry entries[SeatCount],
                                      const HallOfFameEntry marks[HallOfFameCapacity],
                                      const CoachNameFigures names[CoachNameCapacity]) {
    std::vector<uint8_t> bytes(SeatLevelsSize, 0);
    for (int n = 0; names && n < CoachNameCapacity; ++n) {
        uint8_t* p = bytes.data() + FiguresAt + CoachNameSize * size_t(n);
        std::strncpy(reinterpret_cast<char*>(p), names[n].name, 7);
        WriteU32(p + 8, names[n].games);
        WriteU32(p + 12, names[n].hints);
        WriteU32(p + 16, names[n].givenAway);
    }
    for (int m = 0; marks && m < HallOfFameCapacity; ++m) {
        uint8_t* p = bytes.data() + MarksAt + HintMarkSize * size_t(m);
        std::strncpy(reinterpret_cast<char*>(p), marks[m].name, 7);
        WriteU16(p + 8, marks[m].total);
        WriteTime(p + 10, marks[m].time);
    }
    WriteU16(bytes.data(), SeatLevelsVersion);
    WriteU16(bytes.data() + 2, SeatCount);
    for (int i = 0; i < SeatCount; ++i) {
        uint8_t* p = bytes.data() + 4 + SeatLevelEntrySize * size_t(i);
        std::strncpy(reinterpret_cast<char*>(p), entries[i].name, 7);
        // Kind and level are forced into the values the reader accepts.
        p[8] = entries[i].computer ? 1 : 0;
        p[9] = entries[i].level <= LevelExpert ? entries[i].level : LevelClassic;
        WriteU16(p + 10, entries[i].hints);
        WriteU32(p + 12, entries[i].givenAway);
        WriteU32(p + 16, entries[i].lastEntry);
    }
    return bytes;
}

// The new entry is kept without looking it up in the hall of fame; older marks must still be
// listed there. The list is built aside because hintMarks is being read meanwhile.
void MarkHallOfFameHints(const HallOfFameEntry& entry) {
    // Only marks of entries still in the hall of fame are kept, the new one first.
    HallOfFameEntry kept[HallOfFameCapacity] = {};
    int n = 0;
    kept[n++] = entry;
    for (const HallOfFameEntry& m : hintMarks) {
        // Skipping a mark equal to the new entry keeps a repeated call from storing it twice.
        if (n >= HallOfFameCapacity || SameEntry(m, entry)) continue;
        bool listed = false;
        for (int r = 0; r < HallOfFame.count && r < HallOfFameCapacity; ++r)
            listed = listed || SameEntry(m, HallOfFame.entries[r]);
        if (listed) kept[n++] = m;
    }
    for (int m = 0; m < HallOfFameCapacity; ++m) hintMarks[m] = kept[m];
    changed = true;
}

bool HallOfFameHadHints(const HallOfFameEntry& entry) {
    for (const HallOfFameEntry& m : hintMarks)
        if (SameEntry(m, entry)) return true;
    return false;
}

// Adds the tallies of a seat to the figures of its player's name; computer seats and empty names
// don't count. It reads the tallies without clearing them, so it belongs before ResetSeatTallies,
// and a second call would count the game twice.
void CountCoachGame(int seat) {
    if (!ValidSeat(seat) || GetSeatComputer(seat)) return;
    char name[8] = {};
    std::strncpy(name, GetSeatName(seat), 7);
    if (name[0] == '\0') return;
    // Ends at the name's own slot, at the first free one, or at CoachNameCapacity when the list is
    // full of others.
    int found = 0;
    while (found < CoachNameCapacity && figures[found].name[0] != '\0' &&
           std::strncmp(figures[found].name, name, sizeof name) != 0)
        ++found;
    CoachNameFigures f{};
    if (found < CoachNameCapacity && figures[found].name[0] != '\0') {
        f = figures[found];
    } else {
        std::memcpy(f.name, name, sizeof name);
        // New names enter at the front, so the last slot holds the name whose latest finished game
        // is the oldest.
        if (found == CoachNameCapacity) found = CoachNameCapacity - 1;  // a full list forgets its last
    }
    if (f.games < UINT32_MAX) ++f.games;
    // Compares with the room left before adding, because the 32-bit sum itself could wrap.
    f.hints = f.hints > UINT32_MAX - hints[seat] ? UINT32_MAX : f.hints + hints[seat];
    f.givenAway = uint32_t(std::min<uint64_t>(uint64_t(f.givenAway) + givenAway[seat], UINT32_MAX));
    // The most recently finished name goes first.
    for (int i = found; i > 0; --i) figures[i] = figures[i - 1];
    // The slots before the found one have moved down by one, over its old place: with A, B, C and
    // a game by C the list becomes C, A, B.
    figures[0] = f;
    changed = true;
}

// Points into the live list, where the next counted game, load or clear can put another name in
// that slot, so it should be used at once. Seven characters are compared, which lets a longer name
// find its shortened form. Null means no figures.
const CoachNameFigures* CoachFiguresOf(const char* name) {
    for (const CoachNameFigures& f : figures)
        if (f.name[0] != '\0' && std::strncmp(f.name, name, 7) == 0) return &f;
    return nullptr;
}

void ClearCoachFigures() {
    for (CoachNameFigures& f : figures) f = CoachNameFigures{};
    changed = true;
}

// Each call assigns the shared string anew, so a pointer from an earlier call should not be kept.
const char* SeatLevelsPath() {
    levelsPath = platform::UserDataPath(SeatLevelsName);
    return levelsPath.c_str();
}

void LoadSeatLevels() {
    const char* path = SeatLevelsPath();
    // A file there that cannot be read is said and left as it is (never saved over).
    std::string bytes;
    platform::FileRead result = platform::ReadSavedFile(path, bytes, SeatLevelsSize + 1);
    bool read = result == platform::FileRead::Read;
    SeatLevelEntry entries[SeatCount];
    Repairs repairs;
    // An unread file passes null, which empties the marks and figures as well as the seats.
    DecodeSeatLevels(read ? reinterpret_cast<const uint8_t*>(bytes.data()) : nullptr, bytes.size(),
                     entries, &repairs, hintMarks, figures);
    for (const Repair& r : repairs) std::fprintf(stderr, "%s: offset %zu: %s\n", path, r.offset, r.what.c_str());
    for (int i = 0; i < SeatCount; ++i) {
        // Tallies belong to a player, not to a chair: if the file has 12 hints for Ann in a seat
        // where Bob now sits, Bob starts at 0. The same name with the other kind doesn't match
        // either.
        const bool same = entries[i].computer == (GetSeatComputer(i) ? 1 : 0) &&
                          std::strncmp(entries[i].name, GetSeatName(i), 7) == 0;
        levels[i] = same && GetSeatComputer(i) ? entries[i].level : LevelClassic;
        hints[i] = same ? entries[i].hints : 0;
        givenAway[i] = same ? entries[i].givenAway : 0;
        lastEntry[i] = same ? entries[i].lastEntry : 0;
    }
    // Repairs and mismatches found here do not by themselves cause a write.
    changed = false;
}

// True also means that nothing needed writing. Names and kinds are fetched from the seats at this
// point, and a change to them does not set the flag; passing always writes them regardless.
bool SaveSeatLevels(bool always) {
    // A file that could not be read is not saved over; that was said when it was read.
    if (platform::FileHeld(SeatLevelsPath())) return false;
    if (!changed && !always) return true;
    SeatLevelEntry entries[SeatCount] = {};
    for (int i = 0; i < SeatCount; ++i) {
        std::strncpy(entries[i].name, GetSeatName(i), 7);
        entries[i].computer = GetSeatComputer(i) ? 1 : 0;
        entries[i].level = GetSeatComputer(i) ? levels[i] : LevelClassic;
        entries[i].hints = hints[i];
        entries[i].givenAway = givenAway[i];
        entries[i].lastEntry = lastEntry[i];
    }
    std::vector<uint8_t> bytes = EncodeSeatLevels(entries, hintMarks, figures);
    bool ok = platform::WriteFileAtomically(SeatLevelsPath(), bytes.data(), bytes.size());
    if (ok) {
        // Cleared after a successful write alone, so a failed save is tried again next time.
        changed = false;
    } else {
        std::fprintf(stderr, "%s: could not be saved\n", SeatLevelsPath());
    }
    return ok;
}

}  // namespace persist
