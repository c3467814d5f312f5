// The file of the best strategy's values ("strategy" in the data folder): a 32-byte
// header and one little-endian 16-bit value (0.1 point steps) per reachable turn-start
// position, in the order of strategy::Layout.
//
//   0  8  "QMBEST1\n"
//   8  4  slot count
//  12  4  steps per point (10)
//  16  4  CRC-32 (zlib's) of the values
//  20 12  zero
//
// The game maps the file and never reads it into its own memory; it is checked whole
// (size, header, checksum) before its first use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/strategy.h"

namespace game::strategy {

constexpr size_t TableHeaderSize = 32;
extern const char TableMagic[8];
constexpr const char* TableFileName = "strategy";

// The 32 header bytes for these values.
void TableHeader(const uint16_t* values, size_t count, uint8_t header[TableHeaderSize]);

// Writes the table beside path and renames it over path; false with a reason.
bool WriteTable(const std::string& path, const uint16_t* values, size_t count, std::string& problem);

// A table file mapped read-only.
class MappedTable : public FutureValues {
public:
    MappedTable() = default;
    ~MappedTable() override;
    MappedTable(const MappedTable&) = delete;
    MappedTable& operator=(const MappedTable&) = delete;

    // Checks the file's size, header and checksum and maps it; false with a reason.
    bool Open(const std::string& path, std::string& problem);
    void Close();
    bool IsOpen() const { return values_ != nullptr; }
    float Value(uint16_t filled, int upper, int rollsInHand) const override;
    uint16_t Raw(size_t slot) const;
    size_t SlotCount() const { return count_; }
    // Gives back the pages of a filled set's values once they are read (they stay in
    // the system's cache), so that the program's resident memory does not grow with the
    // positions it has looked at: a turn solve holds a few pages at a time.
    void Done(uint16_t filled) const override;
    // Gives back every page read so far.
    void ReleasePages() const;

private:
    void* map_ = nullptr;
    size_t mapSize_ = 0;
    const uint8_t* values_ = nullptr;
    size_t count_ = 0;
};

}  // namespace game::strategy
