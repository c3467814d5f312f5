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
// (size, header, checksum) before its first use. It is mapped a filled set at a time (the
// few pages holding that set's values), as the system may map a whole 2 MiB folio of a
// file kept in huge pages on one fault of a larger mapping.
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

// A table file mapped read-only, a window at a time (one thread).
class MappedTable : public FutureValues {
public:
    MappedTable() = default;
    ~MappedTable() override;
    MappedTable(const MappedTable&) = delete;
    MappedTable& operator=(const MappedTable&) = delete;

    // Checks the file's size, header and checksum and maps it; false with a reason.
    bool Open(const std::string& path, std::string& problem);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    float Value(uint16_t filled, int upper, int rollsInHand) const override;
    uint16_t Raw(size_t slot) const;
    size_t SlotCount() const { return count_; }
    // Unmaps a filled set's values once they are read (they stay in the system's cache),
    // so that the program's resident memory does not grow with the positions it has
    // looked at: a turn solve holds a few pages at a time.
    void Done(uint16_t filled) const override;
    // Unmaps whatever is mapped.
    void ReleasePages() const;

private:
    // The bytes [from, to) of the file, mapped (the window moves when they lie outside it).
    const uint8_t* Map(size_t from, size_t to) const;
    void Unmap() const;
    int fd_ = -1;
    size_t fileSize_ = 0;
    size_t count_ = 0;
    mutable void* window_ = nullptr;
    mutable size_t windowFrom_ = 0, windowSize_ = 0;
};

}  // namespace game::strategy
