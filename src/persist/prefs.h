// The preferences and the saved game: the two files that carry the game from one run to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/table_state.h"
#include "persist/seats.h"
#include "platform/file_time.h"

namespace persist {

constexpr size_t PreferencesSize = 24;
constexpr size_t SavedGameSize = 444;
constexpr size_t HallOfFameSize = 170;
constexpr size_t HallOfFameEntrySize = 28;
constexpr size_t PlayerRecordSize = 56;
constexpr int HallOfFameCapacity = 6;

constexpr uint16_t DefaultVolumeLevel = 3;
constexpr uint8_t DefaultGameSpeed = 8;
constexpr uint16_t MaxVolumeLevel = 7;
constexpr uint8_t MinGameSpeed = 2;
constexpr uint8_t MaxGameSpeed = 8;

// The whole content of "prefs". The reserved bytes are carried unchanged.
struct Preferences {
    uint8_t reserved0[4];
    uint16_t VolumeLevel;  // 0..7, index into the volume level table
    uint8_t reserved6;
    uint8_t GameSpeed;  // 2..8, divides the animation delays; higher is faster
    uint8_t reserved8;
    uint8_t reserved9[3];
    uint8_t reserved12[12];
};

extern Preferences Prefs;

struct HallOfFameEntry {
    uint8_t computer;  // 1 = a computer seat made the score
    char name[8];      // 7 characters, zero-filled, then a zero
    uint8_t reserved;
    uint16_t total;
    platform::SYSTEMTIME time;  // local date and time of the entry
};

struct HallOfFameRecord {
    uint16_t count;                               // 0..6
    HallOfFameEntry entries[HallOfFameCapacity];  // best first
};

extern HallOfFameRecord HallOfFame;

// "prefsUns" gathered into one record: the pieces of global state it carries.
struct SavedGame {
    HallOfFameRecord hallOfFame;
    PlayerRecord seats[SeatCount];
    uint16_t currentPlayer;
    uint16_t lastFormId;
    uint8_t gameInProgress;
    game::UndoRecordData undo;
    uint32_t computerStep;
    uint8_t throwFlags[DiceCount];
    game::SavedControlsData controls;
};

// Start-up and the orderly end.
void LoadPreferences();
void LoadSavedGame();
bool SavePreferences();
// Saves the game; while the table holds a snapshot (below), the snapshot.
bool SaveSavedGame();
// The game table hands over the game as it stands between two of its events (controls
// as shown, runningForm as the last form); a save that may come in the middle of an
// event (the display lost) takes it instead of a half-done throw or press. Dropped when
// the table closes, where the live game is whole again.
void KeepGameSnapshot(const game::SavedControlsData& controls, uint16_t runningForm);
void DropGameSnapshot();
void ClearHallOfFame();
// Writes both files now, as the orderly end would (the same atomic writes), so that a
// crash loses no more than the turn being played. runningForm, when not 0, is saved as
// the last form: the form still open is the one the player was in.
bool SaveProgress(uint16_t runningForm);
// Removes the temporary files of saves that a kill interrupted; called with the
// instance lock held, before the files are read.
void RemoveUnfinishedSaves();

// The orderly end's writes; false (said on standard error) when a file could not be saved.
bool SaveOnExit();

// The files in the player's folder (platform/user_dir.h).
constexpr const char* PreferencesName = "prefs";
constexpr const char* SavedGameName = "prefsUns";
const char* PreferencesPath();
const char* SavedGamePath();

// A player with neither file yet takes over the ones the data folder holds (a game
// played from the build folder before these files moved); the number copied.
int AdoptInstalledFiles();

// One piece of a damaged file that decoding reset: the offset of the value (or of
// the end of a short file) and a sentence saying what was reset.
struct Repair {
    size_t offset;
    std::string what;
};
using Repairs = std::vector<Repair>;

// The records as bytes. Decoding checks every value and resets the smallest piece
// that holds a bad one, so that a little damage costs little: a volume or a speed
// alone, one hall-of-fame entry (entries out of order are sorted), one seat that is
// not in the game, or else the game in progress (the seats and the table state); the
// hall of fame and the preferences stay. A file of `size` bytes (null for a missing
// file) gives the defaults of a missing file for what it does not hold whole. Each
// reset is added to `repairs` when given.
void DecodePreferences(const uint8_t* bytes, size_t size, Preferences& out,
                       Repairs* repairs = nullptr);
void EncodePreferences(const Preferences& prefs, uint8_t out[PreferencesSize]);
void DecodeSavedGame(const uint8_t* bytes, size_t size, SavedGame& out,
                     Repairs* repairs = nullptr);
void EncodeSavedGame(const SavedGame& saved, uint8_t out[SavedGameSize]);

// The defaults of a missing file (the seats as ResetSeats gives them).
void DefaultPreferences(Preferences& out);
void DefaultSavedGame(SavedGame& out);

// Between the record and the live state; spreading restarts the dice that were
// spinning when the game table last closed.
void GatherSavedGame(SavedGame& out);
void SpreadSavedGame(const SavedGame& saved);

// Reads and writes a given file; the plain calls above use the player's folder.
// Loading writes one line on standard error for each piece of a damaged file it reset.
void LoadPreferencesFrom(const char* path);
void LoadSavedGameFrom(const char* path);
bool SavePreferencesTo(const char* path);
bool SaveSavedGameTo(const char* path);
bool SaveSavedGameRecord(const char* path, const SavedGame& saved);

}  // namespace persist
