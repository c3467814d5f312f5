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

bool ValidTime(const platform::SYSTEMTIME& t) {
    if (t.wYear < 1601 || t.wYear > 30827) return false;
    if (t.wMonth < 1 || t.wMonth > 12) return false;
    if (t.wDay < 1 || t.wDay > DaysInMonth(t.wYear, t.wMonth)) return false;
    return t.wDayOfWeek <= 6 && t.wHour <= 23 && t.wMinute <= 59 && t.wSecond <= 59 &&
           t.wMilliseconds <= 999;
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

bool ValidEntry(const HallOfFameEntry& e) {
    return IsFlag(e.computer) && e.name[7] == '\0' && e.total <= MaxTotal() && ValidTime(e.time);
}

// The hall of fame keeps the complete entries a short file holds; a value out of
// range anywhere in the list empties it.
void DecodeHallOfFame(const uint8_t* bytes, size_t size, HallOfFameRecord& out) {
    std::memset(&out, 0, sizeof out);
    if (size < 2) return;
    uint16_t count = ReadU16(bytes);
    if (count > HallOfFameCapacity) return;
    size_t whole = (std::min(size, HallOfFameSize) - 2) / HallOfFameEntrySize;
    for (size_t i = 0; i < whole; ++i)
        ReadEntry(bytes + 2 + i * HallOfFameEntrySize, out.entries[i]);
    if (count > whole) count = uint16_t(whole);
    for (int i = 0; i < count; ++i) {
        const HallOfFameEntry& e = out.entries[i];
        if (!ValidEntry(e) || (i > 0 && e.total > out.entries[i - 1].total)) {
            std::memset(&out, 0, sizeof out);
            return;
        }
    }
    out.count = count;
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

bool ValidSeatRecord(const PlayerRecord& s) {
    if (std::memchr(s.name, 0, sizeof s.name) == nullptr) return false;
    if (!IsFlag(s.computer)) return false;
    if (s.seatState < SeatPlaying || s.seatState > SeatFinished) return false;
    for (int i = 0; i < CombinationCount; ++i)
        if (s.scores[i] < -1 || s.scores[i] > MaxScores[i]) return false;
    if (s.rollsMade < 0 || s.rollsMade > MaxRolls) return false;
    if (s.rollsLeft < 0 || s.rollsLeft > MaxRolls) return false;
    for (uint8_t die : s.dice)
        if (die < 1 || die > 6) return false;
    return true;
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
    out.undo = game::UndoRecordData{0, 0, 0, 0};
    out.computerStep = 0;
    std::memset(out.throwFlags, 0, sizeof out.throwFlags);
    std::memset(&out.controls, 0, sizeof out.controls);
    out.controls.roll = 1;
}

// The table state means something only together with the seats it was saved with.
bool DecodeTableState(const uint8_t* b, SavedGame& out) {
    out.currentPlayer = ReadU16(b + CurrentPlayerOffset);
    out.gameInProgress = b[InProgressOffset];
    out.undo.rollUsable = b[UndoOffset];
    out.undo.stopUsable = b[UndoOffset + 1];
    out.undo.nextUsable = b[UndoOffset + 2];
    out.undo.combinationId = ReadI16(b + UndoOffset + 4);
    out.computerStep = ReadU32(b + ComputerStepOffset);
    std::memcpy(out.throwFlags, b + ThrowFlagsOffset, DiceCount);
    std::memcpy(out.controls.spinning, b + SpinningOffset, DiceCount);
    out.controls.roll = b[ControlsOffset];
    out.controls.stop = b[ControlsOffset + 1];
    out.controls.undo = b[ControlsOffset + 2];
    out.controls.next = b[ControlsOffset + 3];
    std::memcpy(out.controls.combinations, b + CombinationFlagsOffset, 15);

    bool ok = out.currentPlayer < SeatCount && IsFlag(out.gameInProgress) &&
              IsFlag(out.undo.rollUsable) && IsFlag(out.undo.stopUsable) &&
              IsFlag(out.undo.nextUsable) && IsUndoCombination(out.undo.combinationId) &&
              IsComputerStep(out.computerStep) && IsFlag(out.controls.roll) &&
              IsFlag(out.controls.stop) && IsFlag(out.controls.undo) && IsFlag(out.controls.next);
    for (int i = 0; i < DiceCount; ++i)
        ok = ok && IsFlag(out.throwFlags[i]) && IsFlag(out.controls.spinning[i]);
    for (uint8_t flag : out.controls.combinations) ok = ok && IsFlag(flag);
    return ok;
}

// Reads at most `capacity` bytes; the size read, or -1 when the file cannot be opened.
long ReadFilePrefix(const char* path, uint8_t* buffer, size_t capacity) {
    FILE* file = platform::OpenFile(path, "rb");
    if (file == nullptr) return -1;
    size_t got = std::fread(buffer, 1, capacity, file);
    platform::CloseFile(file);
    return long(got);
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
        long size = ReadFilePrefix(runtime::DataPath(name).c_str(), bytes, limit);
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

// A short file gives the defaults for what it does not reach; the reserved bytes
// it holds are kept as they are.
void DecodePreferences(const uint8_t* bytes, size_t size, Preferences& out) {
    DefaultPreferences(out);
    if (bytes == nullptr) return;
    uint8_t image[PreferencesSize];
    EncodePreferences(out, image);
    std::memcpy(image, bytes, std::min(size, PreferencesSize));
    if (size < PrefVolume + 2) WriteU16(image + PrefVolume, DefaultVolumeLevel);
    if (size < PrefSpeed + 1) image[PrefSpeed] = DefaultGameSpeed;

    std::memcpy(out.reserved0, image, 4);
    out.VolumeLevel = ReadU16(image + PrefVolume);
    out.reserved6 = image[6];
    out.GameSpeed = image[PrefSpeed];
    out.reserved8 = image[8];
    std::memcpy(out.reserved9, image + 9, 3);
    std::memcpy(out.reserved12, image + 12, 12);
    if (out.VolumeLevel > MaxVolumeLevel) out.VolumeLevel = DefaultVolumeLevel;
    if (out.GameSpeed < MinGameSpeed || out.GameSpeed > MaxGameSpeed)
        out.GameSpeed = DefaultGameSpeed;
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

void DecodeSavedGame(const uint8_t* bytes, size_t size, SavedGame& out) {
    DefaultSavedGame(out);
    if (bytes == nullptr) return;
    if (size > SavedGameSize) size = SavedGameSize;

    DecodeHallOfFame(bytes, size, out.hallOfFame);

    bool seatsValid = size >= CurrentPlayerOffset;
    PlayerRecord seats[SeatCount];
    for (int i = 0; seatsValid && i < SeatCount; ++i) {
        ReadSeat(bytes + SeatsOffset + i * PlayerRecordSize, seats[i]);
        seatsValid = ValidSeatRecord(seats[i]);
    }
    if (seatsValid) std::memcpy(out.seats, seats, sizeof seats);

    if (size >= LastFormOffset + 2) {
        uint16_t id = ReadU16(bytes + LastFormOffset);
        if (IsFormId(id)) out.lastFormId = id;
    }

    if (seatsValid && size >= TableStateEnd && !DecodeTableState(bytes, out))
        DefaultTableState(out);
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

void LoadPreferencesFrom(const char* path) {
    uint8_t bytes[PreferencesSize];
    long size = ReadFilePrefix(path, bytes, sizeof bytes);
    DecodePreferences(size < 0 ? nullptr : bytes, size < 0 ? 0 : size_t(size), Prefs);
}

void LoadSavedGameFrom(const char* path) {
    uint8_t bytes[SavedGameSize];
    long size = ReadFilePrefix(path, bytes, sizeof bytes);
    SavedGame saved;
    DecodeSavedGame(size < 0 ? nullptr : bytes, size < 0 ? 0 : size_t(size), saved);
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
bool SaveSavedGame() {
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

void ClearHallOfFame() {
    std::memset(&HallOfFame, 0, sizeof HallOfFame);
}

}  // namespace persist
