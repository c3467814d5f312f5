#include "persist/prefs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/dice.h"
#include "persist/record_bytes.h"
#include "platform/files.h"
#include "platform/trace.h"
#include "platform/user_dir.h"
#include "runtime/shell.h"

namespace persist {

Preferences Prefs;
HallOfFameRecord HallOfFame;

namespace {

// Offsets in "prefs".
constexpr size_t PrefVolume = 4;
constexpr size_t PrefSpeed = 7;

// Offsets in "prefsUns".
constexpr size_t SeatsOffset = 172;
constexpr size_t CurrentPlayerOffset = 396;
constexpr size_t LastFormOffset = 398;
constexpr size_t InProgressOffset = 400;
constexpr size_t UndoOffset = 402;
constexpr size_t ComputerStepOffset = 408;
constexpr size_t ThrowFlagsOffset = 412;
constexpr size_t SpinningOffset = 417;
constexpr size_t ControlsOffset = 422;
constexpr size_t CombinationFlagsOffset = 426;
constexpr size_t TableStateEnd = 441;

// Offsets in a hall-of-fame entry and in a seat.
constexpr size_t EntryName = 1;
constexpr size_t EntryReserved = 9;
constexpr size_t EntryTotal = 10;
constexpr size_t EntryTime = 12;
constexpr size_t SeatComputer = 8;
constexpr size_t SeatReserved0 = 9;
constexpr size_t SeatStateOffset = 12;
constexpr size_t SeatScores = 16;
constexpr size_t SeatRollsMade = 46;
constexpr size_t SeatRollsLeft = 48;
constexpr size_t SeatDice = 50;
constexpr size_t SeatReserved1 = 55;

static_assert(2 + HallOfFameCapacity * HallOfFameEntrySize == HallOfFameSize);
static_assert(SeatsOffset + SeatCount * PlayerRecordSize == CurrentPlayerOffset);
static_assert(CombinationFlagsOffset + 15 == TableStateEnd);
static_assert(sizeof(Preferences) == PreferencesSize);

// The best score of each combination: five sixes, the straights and full house on
// the first roll, five of a kind on the first roll.
constexpr int16_t MaxScores[CombinationCount] = {5,  10, 15, 20, 25, 30, 12, 24,
                                                 30, 30, 35, 45, 30, 30, 150};
constexpr int UpperBonus = 50;
// Fifteen turns of three rolls each, with a margin.
constexpr int16_t MaxRolls = 48;

constexpr int MaxTotal() {
    int total = UpperBonus;
    for (int16_t score : MaxScores) total += score;
    return total;
}

bool IsFormId(uint16_t id) {
    switch (id) {
        case 1000:
        case 1100:
        case 1200:
        case 1300:
        case 1400:
        case 1500:
        case 1600:
        case 1800:
        case 1900:
            return true;
        default:
            return false;
    }
}

bool IsFlag(uint8_t value) {
    return value <= 1;
}

int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

void ReadTime(const uint8_t* p, platform::SYSTEMTIME& t) {
    uint16_t* fields[8] = {&t.wYear, &t.wMonth,  &t.wDayOfWeek, &t.wDay,
                           &t.wHour, &t.wMinute, &t.wSecond,    &t.wMilliseconds};
    for (int i = 0; i < 8; ++i) *fields[i] = ReadU16(p + 2 * i);
}

void WriteTime(uint8_t* p, const platform::SYSTEMTIME& t) {
    const uint16_t fields[8] = {t.wYear, t.wMonth,  t.wDayOfWeek, t.wDay,
                                t.wHour, t.wMinute, t.wSecond,    t.wMilliseconds};
    for (int i = 0; i < 8; ++i) WriteU16(p + 2 * i, fields[i]);
}

void ReadEntry(const uint8_t* p, HallOfFameEntry& e) {
    e.computer = p[0];
    std::memcpy(e.name, p + EntryName, sizeof e.name);
    e.reserved = p[EntryReserved];
    e.total = ReadU16(p + EntryTotal);
    ReadTime(p + EntryTime, e.time);
}

void WriteEntry(uint8_t* p, const HallOfFameEntry& e) {
    p[0] = e.computer;
    std::memcpy(p + EntryName, e.name, sizeof e.name);
    p[EntryReserved] = e.reserved;
    WriteU16(p + EntryTotal, e.total);
    WriteTime(p + EntryTime, e.time);
}

// The first field of an entry that is out of range, by its offset in the entry and
// its name; null when the entry is whole.
const char* BadEntryField(const HallOfFameEntry& e, size_t& offset) {
    const platform::SYSTEMTIME& t = e.time;
    bool dayOk = t.wYear >= 1601 && t.wYear <= 30827 && t.wMonth >= 1 && t.wMonth <= 12 &&
                 t.wDay >= 1 && t.wDay <= DaysInMonth(t.wYear, t.wMonth);
    const struct {
        bool ok;
        size_t offset;
        const char* name;
    } fields[] = {
        {IsFlag(e.computer), 0, "the computer flag"},
        {e.name[7] == '\0', EntryName + 7, "the name's terminating zero"},
        {e.total <= MaxTotal(), EntryTotal, "the total"},
        {t.wYear >= 1601 && t.wYear <= 30827, EntryTime, "the year"},
        {t.wMonth >= 1 && t.wMonth <= 12, EntryTime + 2, "the month"},
        {t.wDayOfWeek <= 6, EntryTime + 4, "the day of the week"},
        {dayOk || t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12,
         EntryTime + 6, "the day of the month"},
        {t.wHour <= 23, EntryTime + 8, "the hour"},
        {t.wMinute <= 59, EntryTime + 10, "the minute"},
        {t.wSecond <= 59, EntryTime + 12, "the second"},
        {t.wMilliseconds <= 999, EntryTime + 14, "the milliseconds"},
    };
    for (const auto& f : fields) {
        if (!f.ok) {
            offset = f.offset;
            return f.name;
        }
    }
    return nullptr;
}

void Note(Repairs* repairs, size_t offset, std::string what) {
    if (repairs != nullptr) repairs->push_back({offset, std::move(what)});
}

bool AllZero(const uint8_t* p, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (p[i] != 0) return false;
    return true;
}

// The hall of fame keeps every whole entry in range, best first: a bad entry is
// dropped alone, entries found out of order are sorted. Slots past the count are
// written as zeros, so a count out of range, or one that disagrees with the entries
// present (an intact entry past it, an empty slot before it), gives the intact entries
// among all six, said once. A short file's lost entries go in `lost`.
void DecodeHallOfFame(const uint8_t* bytes, size_t size, HallOfFameRecord& out,
                      Repairs* repairs, std::vector<std::string>& lost) {
    std::memset(&out, 0, sizeof out);
    if (size < 2) {
        lost.push_back("the hall of fame");
        return;
    }
    uint16_t count = ReadU16(bytes);
    bool countBad = count > HallOfFameCapacity;
    int whole = int((std::min(size, HallOfFameSize) - 2) / HallOfFameEntrySize);
    auto slot = [bytes](int i) { return bytes + 2 + size_t(i) * HallOfFameEntrySize; };
    auto intact = [&slot](int i) {
        HallOfFameEntry e;
        ReadEntry(slot(i), e);
        size_t field = 0;
        return !AllZero(slot(i), HallOfFameEntrySize) && BadEntryField(e, field) == nullptr;
    };
    bool disagrees = false;
    for (int i = 0; !countBad && i < whole; ++i) {
        if (i >= count && intact(i)) disagrees = true;
        if (i < count && AllZero(slot(i), HallOfFameEntrySize)) disagrees = true;
    }
    bool scanAll = countBad || disagrees;
    int slots = scanAll ? HallOfFameCapacity : count;
    if (slots > whole) {
        if (!scanAll)
            lost.push_back(slots - whole == 1
                               ? "hall-of-fame entry " + std::to_string(whole + 1)
                               : "hall-of-fame entries " + std::to_string(whole + 1) + " to " +
                                     std::to_string(slots));
        slots = whole;
    }
    int kept = 0;
    for (int i = 0; i < slots; ++i) {
        HallOfFameEntry e;
        ReadEntry(slot(i), e);
        size_t field = 0;
        const char* bad = BadEntryField(e, field);
        if (scanAll) {
            if (intact(i)) out.entries[kept++] = e;
        } else if (bad == nullptr) {
            out.entries[kept++] = e;
        } else {
            Note(repairs, size_t(slot(i) - bytes) + field,
                 "hall-of-fame entry " + std::to_string(i + 1) + " dropped: " + bad +
                     " is out of range");
        }
    }
    if (countBad)
        Note(repairs, 0,
             "the hall-of-fame count " + std::to_string(count) + " is out of range: kept the " +
                 std::to_string(kept) + " valid entries of the six");
    if (disagrees)
        Note(repairs, 0,
             "the hall-of-fame count " + std::to_string(count) +
                 " disagrees with the entries present: kept the " + std::to_string(kept) +
                 " intact entries of the six");
    auto better = [](const HallOfFameEntry& a, const HallOfFameEntry& b) {
        return a.total > b.total;
    };
    if (!std::is_sorted(out.entries, out.entries + kept, better)) {
        std::stable_sort(out.entries, out.entries + kept, better);
        Note(repairs, 2, "the hall-of-fame entries were out of order: sorted by total");
    }
    out.count = uint16_t(kept);
}

void ReadSeat(const uint8_t* p, PlayerRecord& s) {
    std::memcpy(s.name, p, sizeof s.name);
    s.computer = p[SeatComputer];
    std::memcpy(s.reserved0, p + SeatReserved0, sizeof s.reserved0);
    s.seatState = ReadI32(p + SeatStateOffset);
    for (int i = 0; i < CombinationCount; ++i) s.scores[i] = ReadI16(p + SeatScores + 2 * i);
    s.rollsMade = ReadI16(p + SeatRollsMade);
    s.rollsLeft = ReadI16(p + SeatRollsLeft);
    std::memcpy(s.dice, p + SeatDice, sizeof s.dice);
    s.reserved1 = p[SeatReserved1];
}

void WriteSeat(uint8_t* p, const PlayerRecord& s) {
    std::memcpy(p, s.name, sizeof s.name);
    p[SeatComputer] = s.computer;
    std::memcpy(p + SeatReserved0, s.reserved0, sizeof s.reserved0);
    WriteI32(p + SeatStateOffset, s.seatState);
    for (int i = 0; i < CombinationCount; ++i) WriteI16(p + SeatScores + 2 * i, s.scores[i]);
    WriteI16(p + SeatRollsMade, s.rollsMade);
    WriteI16(p + SeatRollsLeft, s.rollsLeft);
    std::memcpy(p + SeatDice, s.dice, sizeof s.dice);
    p[SeatReserved1] = s.reserved1;
}

// The first field of a seat that is out of range, by its offset in the seat and its
// name; null when the seat is whole.
const char* BadSeatField(const PlayerRecord& s, size_t& offset) {
    auto bad = [&offset](size_t at, const char* name) {
        offset = at;
        return name;
    };
    if (std::memchr(s.name, 0, sizeof s.name) == nullptr) return bad(7, "the name's terminating zero");
    if (!IsFlag(s.computer)) return bad(SeatComputer, "the computer flag");
    if (s.seatState < SeatPlaying || s.seatState > SeatFinished)
        return bad(SeatStateOffset, "the seat state");
    for (int i = 0; i < CombinationCount; ++i)
        if (s.scores[i] < -1 || s.scores[i] > MaxScores[i])
            return bad(SeatScores + 2 * size_t(i), "a score");
    if (s.rollsMade < 0 || s.rollsMade > MaxRolls) return bad(SeatRollsMade, "the rolls made");
    if (s.rollsLeft < 0 || s.rollsLeft > MaxRolls) return bad(SeatRollsLeft, "the rolls left");
    for (int i = 0; i < DiceCount; ++i)
        if (s.dice[i] < 1 || s.dice[i] > 6) return bad(SeatDice + size_t(i), "a die value");
    return nullptr;
}

bool IsComputerStep(uint32_t step) {
    return step == 0 || step == 1 || step == 2 || step == 4;
}

bool IsUndoCombination(int16_t id) {
    return id == 0 || (id >= 1010 && id <= 1024);
}

void DefaultTableState(SavedGame& out) {
    out.currentPlayer = 0;
    out.gameInProgress = 0;
    out.undo = game::UndoRecordData{0, 0, 0, 0, 0};
    out.computerStep = 0;
    std::memset(out.throwFlags, 0, sizeof out.throwFlags);
    std::memset(&out.controls, 0, sizeof out.controls);
    out.controls.roll = 1;
}

// The table state means something only together with the seats it was saved with.
// The name of the first field out of range, with its offset; null when all are in range.
// The game-in-progress flag is read as it is: the seats decide it (SettleInProgress).
const char* DecodeTableState(const uint8_t* b, SavedGame& out, size_t& offset) {
    out.currentPlayer = ReadU16(b + CurrentPlayerOffset);
    out.gameInProgress = b[InProgressOffset];
    out.undo.rollUsable = b[UndoOffset];
    out.undo.stopUsable = b[UndoOffset + 1];
    out.undo.nextUsable = b[UndoOffset + 2];
    out.undo.reserved = b[UndoOffset + 3];
    out.undo.combinationId = ReadI16(b + UndoOffset + 4);
    out.computerStep = ReadU32(b + ComputerStepOffset);
    std::memcpy(out.throwFlags, b + ThrowFlagsOffset, DiceCount);
    std::memcpy(out.controls.spinning, b + SpinningOffset, DiceCount);
    out.controls.roll = b[ControlsOffset];
    out.controls.stop = b[ControlsOffset + 1];
    out.controls.undo = b[ControlsOffset + 2];
    out.controls.next = b[ControlsOffset + 3];
    std::memcpy(out.controls.combinations, b + CombinationFlagsOffset, 15);

    const struct {
        bool ok;
        size_t offset;
        const char* name;
    } fields[] = {
        {out.currentPlayer < SeatCount, CurrentPlayerOffset, "the current player"},
        {IsFlag(out.undo.rollUsable), UndoOffset, "an undo flag"},
        {IsFlag(out.undo.stopUsable), UndoOffset + 1, "an undo flag"},
        {IsFlag(out.undo.nextUsable), UndoOffset + 2, "an undo flag"},
        {IsUndoCombination(out.undo.combinationId), UndoOffset + 4, "the undo combination"},
        {IsComputerStep(out.computerStep), ComputerStepOffset, "the computer's step"},
    };
    for (const auto& f : fields) {
        if (!f.ok) {
            offset = f.offset;
            return f.name;
        }
    }
    for (size_t i = 0; i < DiceCount; ++i) {
        if (!IsFlag(out.throwFlags[i])) {
            offset = ThrowFlagsOffset + i;
            return "a throw flag";
        }
        if (!IsFlag(out.controls.spinning[i])) {
            offset = SpinningOffset + i;
            return "a spinning flag";
        }
    }
    for (size_t i = 0; i < 19; ++i) {
        // The four single control flags, then the fifteen combination buttons.
        size_t at = i < 4 ? ControlsOffset + i : CombinationFlagsOffset + i - 4;
        if (!IsFlag(b[at])) {
            offset = at;
            return "a control flag";
        }
    }
    return nullptr;
}

// Reads at most `capacity` bytes; the size read, or -1 when there is nothing to read.
// A record is read into a buffer one byte longer than itself, to see a longer file.
// A saved file of ours that is there but cannot be read (another owner's, a FIFO) is
// said and kept from being saved over (platform::ReadSavedFile); one of the data
// folder is only taken over when it can be read.
long ReadFilePrefix(const char* path, uint8_t* buffer, size_t capacity, bool ours = true) {
    std::string bytes;
    platform::FileRead result = ours ? platform::ReadSavedFile(path, bytes, capacity)
                                     : platform::FileRead::Missing;
    if (!ours) {
        if (FILE* file = platform::OpenFile(path, "rb")) {
            bytes.resize(capacity);
            bytes.resize(std::fread(bytes.data(), 1, capacity, file));
            platform::CloseFile(file);
            result = platform::FileRead::Read;
        }
    }
    if (result != platform::FileRead::Read) return -1;
    std::memcpy(buffer, bytes.data(), bytes.size());
    return long(bytes.size());
}

std::string preferencesPath;
std::string savedGamePath;

}  // namespace

const char* PreferencesPath() {
    preferencesPath = platform::UserDataPath(PreferencesName);
    return preferencesPath.c_str();
}

const char* SavedGamePath() {
    savedGamePath = platform::UserDataPath(SavedGameName);
    return savedGamePath.c_str();
}

int AdoptInstalledFiles() {
    if (platform::FileExists(PreferencesPath()) || platform::FileExists(SavedGamePath())) return 0;
    int copied = 0;
    for (const char* name : {PreferencesName, SavedGameName}) {
        // No more than a record's size is taken over: the readers look at no more.
        uint8_t bytes[SavedGameSize];
        size_t limit = name == PreferencesName ? PreferencesSize : SavedGameSize;
        long size = ReadFilePrefix(runtime::DataPath(name).c_str(), bytes, limit, false);
        if (size < 0) continue;
        if (platform::WriteFileAtomically(platform::UserDataPath(name).c_str(), bytes,
                                          size_t(size)))
            ++copied;
    }
    return copied;
}

void DefaultPreferences(Preferences& out) {
    std::memset(&out, 0, sizeof out);
    out.VolumeLevel = DefaultVolumeLevel;
    out.GameSpeed = DefaultGameSpeed;
    out.reserved8 = 1;
}

// Where a short or long file ends, said once: what the cut took.
void NoteLength(Repairs* repairs, size_t size, size_t record,
                const std::vector<std::string>& lost) {
    if (size > record) {
        Note(repairs, record,
             "the file is longer than its " + std::to_string(record) +
                 "-byte record: the rest ignored");
        return;
    }
    if (lost.empty()) return;
    std::string what;
    for (size_t i = 0; i < lost.size(); ++i)
        what += (i == 0 ? "" : i + 1 == lost.size() ? " and " : ", ") + lost[i];
    Note(repairs, size,
         "the file ends here, short of its " + std::to_string(record) + " bytes: " + what +
             " reset");
}

// A short file gives the defaults for what it does not reach; the reserved bytes
// it holds are kept as they are. The volume and the speed are reset each alone.
void DecodePreferences(const uint8_t* bytes, size_t size, Preferences& out, Repairs* repairs) {
    DefaultPreferences(out);
    if (bytes == nullptr) return;
    uint8_t image[PreferencesSize];
    EncodePreferences(out, image);
    std::memcpy(image, bytes, std::min(size, PreferencesSize));
    std::vector<std::string> lost;
    if (size < PrefVolume + 2) {
        WriteU16(image + PrefVolume, DefaultVolumeLevel);
        lost.push_back("the volume level");
    }
    if (size < PrefSpeed + 1) {
        image[PrefSpeed] = DefaultGameSpeed;
        lost.push_back("the game speed");
    }
    if (size < PreferencesSize) lost.push_back("the reserved bytes it does not hold");

    std::memcpy(out.reserved0, image, 4);
    out.VolumeLevel = ReadU16(image + PrefVolume);
    out.reserved6 = image[6];
    out.GameSpeed = image[PrefSpeed];
    out.reserved8 = image[8];
    std::memcpy(out.reserved9, image + 9, 3);
    std::memcpy(out.reserved12, image + 12, 12);
    if (out.VolumeLevel > MaxVolumeLevel) {
        Note(repairs, PrefVolume,
             "the volume level " + std::to_string(out.VolumeLevel) +
                 " is out of range: reset to " + std::to_string(DefaultVolumeLevel));
        out.VolumeLevel = DefaultVolumeLevel;
    }
    if (out.GameSpeed < MinGameSpeed || out.GameSpeed > MaxGameSpeed) {
        Note(repairs, PrefSpeed,
             "the game speed " + std::to_string(out.GameSpeed) + " is out of range: reset to " +
                 std::to_string(DefaultGameSpeed));
        out.GameSpeed = DefaultGameSpeed;
    }
    NoteLength(repairs, size, PreferencesSize, lost);
}

void EncodePreferences(const Preferences& prefs, uint8_t out[PreferencesSize]) {
    std::memcpy(out, prefs.reserved0, 4);
    WriteU16(out + PrefVolume, prefs.VolumeLevel);
    out[6] = prefs.reserved6;
    out[PrefSpeed] = prefs.GameSpeed;
    out[8] = prefs.reserved8;
    std::memcpy(out + 9, prefs.reserved9, 3);
    std::memcpy(out + 12, prefs.reserved12, 12);
}

void DefaultSavedGame(SavedGame& out) {
    std::memset(&out, 0, sizeof out);
    DefaultSeatRecords(out.seats);
    out.lastFormId = 1400;
    DefaultTableState(out);
}

namespace {

bool AnyScore(const PlayerRecord& s) {
    for (int16_t score : s.scores)
        if (score != -1) return true;
    return false;
}

bool AllScores(const PlayerRecord& s) {
    for (int16_t score : s.scores)
        if (score == -1) return false;
    return true;
}

// A seat of a game: playing, and named (the setup names every seat it starts) or with
// a score. The seats of a first run play too, but unnamed and with none.
bool HoldsGame(const PlayerRecord seats[SeatCount]) {
    for (int i = 0; i < SeatCount; ++i) {
        const PlayerRecord& s = seats[i];
        if (s.seatState == SeatPlaying && (s.name[0] != '\0' || AnyScore(s))) return true;
    }
    return false;
}

// The turn has not begun: only Roll is offered, nothing spins, nothing was entered.
bool TurnUntouched(const game::SavedControlsData& c) {
    if (!c.roll || c.stop || c.undo || c.next) return false;
    for (uint8_t f : c.combinations)
        if (f) return false;
    for (uint8_t f : c.spinning)
        if (f) return false;
    return true;
}

// Puts right the one bad field of a seat that BadSeatField found at `field` (offset in
// the seat), when the game stays consistent without it: a name without its end is cut
// to 7 letters, a computer flag takes its lowest bit (one flipped bit gives back the
// flag), a seat state follows the sheet, a box goes back to open, rolls made go to 0,
// rolls left to 0 (3 at the start of the seat's turn), a die to 1. The seat whose turn
// is being played is checked against the table: its rolls and dice only before its
// first roll (or a die in the air, which lands anew), a box not the one it entered
// this turn. The sentence said, or empty when the seat cannot be mended alone.
std::string MendSeatField(PlayerRecord& s, size_t field, bool playingTurn, bool inProgress,
                          const SavedGame& table) {
    const bool untouched = TurnUntouched(table.controls);
    if (field == 7) {
        s.name[7] = '\0';
        return "cut to its first 7 letters";
    }
    if (field == SeatComputer) {
        s.computer &= 1;
        if (playingTurn && !s.computer && table.computerStep != 0) return {};
        return std::string("taken as ") + (s.computer ? "a computer" : "a person");
    }
    if (field == SeatStateOffset) {
        // The seat of the turn plays until it passes, even with its sheet full; the
        // setup names every seat it starts.
        if (playingTurn) {
            s.seatState = SeatPlaying;
        } else if (AllScores(s)) {
            s.seatState = SeatFinished;
        } else if (AnyScore(s) || s.name[0] != '\0') {
            s.seatState = SeatPlaying;
        } else {
            s.seatState = SeatNotInGame;
        }
        static const char* const names[] = {"playing", "not in the game", "finished"};
        return std::string("taken as ") + names[s.seatState] + " by its sheet";
    }
    if (field >= SeatScores && field < SeatRollsMade) {
        size_t box = (field - SeatScores) / 2;
        // A finished seat is in the hall of fame already; a box entered in this turn
        // would leave a turn that passes without a score.
        if (inProgress && s.seatState == SeatFinished) return {};
        if (playingTurn && table.controls.undo &&
            table.undo.combinationId == int16_t(1010 + box))
            return {};
        s.scores[box] = -1;
        return "the box opened again";
    }
    if (field == SeatRollsMade) {
        if (playingTurn && !untouched) return {};
        s.rollsMade = 0;
        return "reset to 0";
    }
    if (field == SeatRollsLeft) {
        if (playingTurn && !untouched) return {};
        s.rollsLeft = playingTurn ? 3 : 0;
        return "reset to " + std::to_string(s.rollsLeft);
    }
    if (field >= SeatDice && field < SeatDice + DiceCount) {
        size_t die = field - SeatDice;
        if (playingTurn && !untouched && !table.controls.spinning[die]) return {};
        s.dice[die] = 1;
        return "reset to 1";
    }
    return {};
}

// The game-in-progress flag against the seats, which decide it: clear (one bit
// flipped) or out of range while they hold a game, the game goes on; set while they
// hold none (nobody playing, or only the unnamed seats of a first run), there is no
// game. The seat of the turn must be playing. False (the game in progress cannot be
// kept) with the sentence in `why`.
bool SettleInProgress(SavedGame& out, Repairs* repairs, std::string& why) {
    const uint8_t flag = out.gameInProgress;
    if (HoldsGame(out.seats)) {
        if (out.seats[out.currentPlayer].seatState != SeatPlaying) {
            why = "the current player " + std::to_string(out.currentPlayer + 1) +
                  " is not playing";
            return false;
        }
        if (flag != 1)
            Note(repairs, InProgressOffset,
                 "the game-in-progress flag " + std::to_string(flag) +
                     " disagrees with the seats, which hold a game: the game kept in progress");
        out.gameInProgress = 1;
        return true;
    }
    if (flag != 0)
        Note(repairs, InProgressOffset,
             "the game-in-progress flag " + std::to_string(flag) +
                 " disagrees with the seats, which hold no game: taken as 0");
    out.gameInProgress = 0;
    return true;
}

}  // namespace

void DecodeSavedGame(const uint8_t* bytes, size_t size, SavedGame& out, Repairs* repairs) {
    DefaultSavedGame(out);
    if (bytes == nullptr) return;
    size_t held = std::min(size, SavedGameSize);
    std::vector<std::string> lost;

    DecodeHallOfFame(bytes, held, out.hallOfFame, repairs, lost);

    if (held >= LastFormOffset + 2) {
        uint16_t id = ReadU16(bytes + LastFormOffset);
        if (IsFormId(id))
            out.lastFormId = id;
        else
            Note(repairs, LastFormOffset,
                 "the last form id " + std::to_string(id) + " is out of range: reset to 1400");
    } else {
        lost.push_back("the last form");
    }

    // The game in progress: the table state, then the seats checked against it. A bad
    // field of a seat is mended alone where the game stays consistent (MendSeatField);
    // otherwise, and for a bad field of the table state, the game in progress is reset.
    bool gameKept = held >= TableStateEnd;
    if (!gameKept) lost.push_back("the game in progress");
    size_t field = 0;
    const char* bad = gameKept ? DecodeTableState(bytes, out, field) : nullptr;
    if (bad != nullptr) {
        gameKept = false;
        Note(repairs, field, std::string(bad) + " is out of range: the game in progress reset");
    }
    PlayerRecord raw[SeatCount];
    for (int i = 0; gameKept && i < SeatCount; ++i)
        ReadSeat(bytes + SeatsOffset + size_t(i) * PlayerRecordSize, raw[i]);
    // Judged by the flag and the seats as the file holds them: a flag the seats
    // contradict counts as set, so that the checks are the stricter ones.
    const bool inProgress = gameKept && (out.gameInProgress != 0 || HoldsGame(raw));
    for (int i = 0; gameKept && i < SeatCount; ++i) {
        size_t at = SeatsOffset + size_t(i) * PlayerRecordSize;
        PlayerRecord seat = raw[i];
        const bool playingTurn = inProgress && i == out.currentPlayer;
        std::string name = "seat " + std::to_string(i + 1);
        // Each bad field in turn; the first that cannot be mended resets the game.
        for (int guard = 0; gameKept && guard < 64; ++guard) {
            size_t field = 0;
            const char* bad = BadSeatField(seat, field);
            if (bad == nullptr) break;
            std::string mended = MendSeatField(seat, field, playingTurn, inProgress, out);
            if (mended.empty()) {
                gameKept = false;
                Note(repairs, at + field,
                     std::string(bad) + " of " + name + " is out of range: the game in progress reset");
            } else {
                Note(repairs, at + field,
                     std::string(bad) + " of " + name + " is out of range: " + mended);
            }
        }
        out.seats[i] = seat;
    }
    std::string why;
    if (gameKept && !SettleInProgress(out, repairs, why)) {
        gameKept = false;
        Note(repairs, CurrentPlayerOffset, why + ": the game in progress reset");
    }
    if (!gameKept) {
        DefaultSeatRecords(out.seats);
        DefaultTableState(out);
    }
    NoteLength(repairs, size, SavedGameSize, lost);
}

void EncodeSavedGame(const SavedGame& saved, uint8_t out[SavedGameSize]) {
    std::memset(out, 0, SavedGameSize);
    WriteU16(out, saved.hallOfFame.count);
    for (int i = 0; i < HallOfFameCapacity; ++i)
        WriteEntry(out + 2 + i * HallOfFameEntrySize, saved.hallOfFame.entries[i]);
    for (int i = 0; i < SeatCount; ++i)
        WriteSeat(out + SeatsOffset + i * PlayerRecordSize, saved.seats[i]);
    WriteU16(out + CurrentPlayerOffset, saved.currentPlayer);
    WriteU16(out + LastFormOffset, saved.lastFormId);
    out[InProgressOffset] = saved.gameInProgress;
    out[UndoOffset] = saved.undo.rollUsable;
    out[UndoOffset + 1] = saved.undo.stopUsable;
    out[UndoOffset + 2] = saved.undo.nextUsable;
    out[UndoOffset + 3] = saved.undo.reserved;
    WriteI16(out + UndoOffset + 4, saved.undo.combinationId);
    WriteU32(out + ComputerStepOffset, saved.computerStep);
    std::memcpy(out + ThrowFlagsOffset, saved.throwFlags, DiceCount);
    std::memcpy(out + SpinningOffset, saved.controls.spinning, DiceCount);
    out[ControlsOffset] = saved.controls.roll;
    out[ControlsOffset + 1] = saved.controls.stop;
    out[ControlsOffset + 2] = saved.controls.undo;
    out[ControlsOffset + 3] = saved.controls.next;
    std::memcpy(out + CombinationFlagsOffset, saved.controls.combinations, 15);
}

void GatherSavedGame(SavedGame& out) {
    std::memset(&out, 0, sizeof out);
    out.hallOfFame = HallOfFame;
    std::memcpy(out.seats, Seats, sizeof Seats);
    out.currentPlayer = game::CurrentPlayer;
    out.lastFormId = runtime::LastFormId;
    out.gameInProgress = game::GameInProgress;
    out.undo = game::UndoRecord;
    out.computerStep = game::ComputerStep;
    std::memcpy(out.throwFlags, game::ThrowFlags, DiceCount);
    out.controls = game::SavedControls;
}

void SpreadSavedGame(const SavedGame& saved) {
    HallOfFame = saved.hallOfFame;
    std::memcpy(Seats, saved.seats, sizeof Seats);
    runtime::LastFormId = saved.lastFormId;
    game::CurrentPlayer = saved.currentPlayer;
    game::GameInProgress = saved.gameInProgress;
    game::UndoRecord = saved.undo;
    game::ComputerStep = saved.computerStep;
    std::memcpy(game::ThrowFlags, saved.throwFlags, DiceCount);
    for (int16_t i = 0; i < DiceCount; ++i)
        if (saved.controls.spinning[i] != 0) game::StartRolling(i, i);
    game::SavedControls = saved.controls;
}

namespace {

void ReportRepairs(const char* path, const Repairs& repairs) {
    for (const Repair& r : repairs)
        std::fprintf(stderr, "%s: offset %zu: %s\n", path, r.offset, r.what.c_str());
}

}  // namespace

void LoadPreferencesFrom(const char* path) {
    uint8_t bytes[PreferencesSize + 1];
    long size = ReadFilePrefix(path, bytes, sizeof bytes);
    Repairs repairs;
    DecodePreferences(size < 0 ? nullptr : bytes, size < 0 ? 0 : size_t(size), Prefs, &repairs);
    ReportRepairs(path, repairs);
}

void LoadSavedGameFrom(const char* path) {
    uint8_t bytes[SavedGameSize + 1];
    long size = ReadFilePrefix(path, bytes, sizeof bytes);
    SavedGame saved;
    Repairs repairs;
    DecodeSavedGame(size < 0 ? nullptr : bytes, size < 0 ? 0 : size_t(size), saved, &repairs);
    ReportRepairs(path, repairs);
    SpreadSavedGame(saved);
}

bool SavePreferencesTo(const char* path) {
    uint8_t bytes[PreferencesSize];
    EncodePreferences(Prefs, bytes);
    return platform::WriteFileAtomically(path, bytes, sizeof bytes);
}

bool SaveSavedGameTo(const char* path) {
    SavedGame saved;
    GatherSavedGame(saved);
    return SaveSavedGameRecord(path, saved);
}

bool SaveSavedGameRecord(const char* path, const SavedGame& saved) {
    uint8_t bytes[SavedGameSize];
    EncodeSavedGame(saved, bytes);
    return platform::WriteFileAtomically(path, bytes, sizeof bytes);
}

void LoadPreferences() {
    LoadPreferencesFrom(PreferencesPath());
}
void LoadSavedGame() {
    LoadSavedGameFrom(SavedGamePath());
}
bool SavePreferences() {
    return SavePreferencesTo(PreferencesPath());
}
namespace {

// The game as the table last stood between two events, while the table is open.
SavedGame snapshot;
bool snapshotHeld = false;

}  // namespace

void KeepGameSnapshot(const game::SavedControlsData& controls, uint16_t runningForm) {
    GatherSavedGame(snapshot);
    snapshot.controls = controls;
    snapshot.lastFormId = runningForm;
    snapshotHeld = true;
}

void DropGameSnapshot() {
    snapshotHeld = false;
}

bool SaveSavedGame() {
    if (snapshotHeld) return SaveSavedGameRecord(SavedGamePath(), snapshot);
    return SaveSavedGameTo(SavedGamePath());
}

bool SaveProgress(uint16_t runningForm) {
    SavedGame saved;
    GatherSavedGame(saved);
    if (runningForm != 0) saved.lastFormId = runningForm;
    bool ok = SavePreferences();
    ok = SaveSavedGameRecord(SavedGamePath(), saved) && ok;
    platform::TraceLine("autosave %s", ok ? "done" : "failed");
    return ok;
}

void RemoveUnfinishedSaves() {
    platform::RemoveUnfinishedWrites(PreferencesPath());
    platform::RemoveUnfinishedWrites(SavedGamePath());
}

void ClearHallOfFame() {
    std::memset(&HallOfFame, 0, sizeof HallOfFame);
}

}  // namespace persist
