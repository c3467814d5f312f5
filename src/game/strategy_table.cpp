/*
 * Stores the strategy values in a file and reads them back one at a time without loading the whole
 * file. The file is a header with magic, count, step size and checksum, followed by 16-bit
 * little-endian values in Layout's slot order. Open checks all of this before the table counts as
 * open; after that, reads go through a single mapped window that Map replaces when a range falls
 * outside it. Const methods move that window too, so a pointer from Map lasts only until the next
 * Map, Unmap or Close, and calls on one table must not overlap.
 */
#include "game/strategy_table.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

namespace game::strategy {

const char TableMagic[8] = {'Q', 'M', 'B', 'E', 'S', 'T', '1', '\n'};

namespace {

// Has to match StepsPerPoint in strategy.h, which converts the values; Open refuses a file whose
// header holds another number.
constexpr uint32_t Steps = 10;

void Put32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Get32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

uLong Crc(uLong crc, const uint8_t* bytes, size_t n) {
    while (n > 0) {
        // zlib takes the length as a uInt, so longer input goes in pieces of at most 1 GiB; the
        // running value makes the result the same as one pass.
        uInt part = n > (1u << 30) ? (1u << 30) : static_cast<uInt>(n);
        crc = crc32(crc, bytes, part);
        bytes += part;
        n -= part;
    }
    return crc;
}

std::vector<uint8_t> LittleEndian(const uint16_t* values, size_t count) {
    std::vector<uint8_t> bytes(2 * count);
    for (size_t i = 0; i < count; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(values[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(values[i] >> 8);
    }
    return bytes;
}

}  // namespace

void TableHeader(const uint16_t* values, size_t count, uint8_t header[TableHeaderSize]) {
    std::vector<uint8_t> bytes = LittleEndian(values, count);
    std::memset(header, 0, TableHeaderSize);
    std::memcpy(header, TableMagic, 8);
    Put32(header + 8, static_cast<uint32_t>(count));
    Put32(header + 12, Steps);
    // The checksum covers the values only, not the header.
    Put32(header + 16, static_cast<uint32_t>(Crc(crc32(0, nullptr, 0), bytes.data(), bytes.size())));
}

bool WriteTable(const std::string& path, const uint16_t* values, size_t count, std::string& problem) {
    uint8_t header[TableHeaderSize];
    TableHeader(values, count, header);
    std::vector<uint8_t> bytes = LittleEndian(values, count);
    std::string temporary = path + ".new";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        problem = temporary + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(header, 1, TableHeaderSize, f) == TableHeaderSize &&
              std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so the file is closed even after a failed write. Its result counts
    // because buffered bytes may fail to reach the file only then.
    ok = std::fclose(f) == 0 && ok;
    // Renaming replaces the old table in one step, so a failed write leaves whatever was at path
    // untouched.
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        problem = path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

MappedTable::~MappedTable() {
    Close();
}

void MappedTable::Close() {
    Unmap();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    fileSize_ = 0;
    count_ = 0;
}

void MappedTable::Unmap() const {
    if (window_) munmap(window_, windowSize_);
    window_ = nullptr;
    windowFrom_ = windowSize_ = 0;
}

const uint8_t* MappedTable::Map(size_t from, size_t to) const {
    if (fd_ < 0 || to > fileSize_ || from >= to) return nullptr;
    if (!window_ || from < windowFrom_ || to > windowFrom_ + windowSize_) {
        Unmap();
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        // mmap needs an offset on a page boundary. With pages of 4096, bytes 10000 to 12000 map
        // from 8192 with size 3808, and the returned pointer is 1808 into the window.
        const size_t start = from - from % page;
        const size_t size = to - start;
        void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd_, static_cast<off_t>(start));
        if (map == MAP_FAILED) return nullptr;
        window_ = map;
        windowFrom_ = start;
        windowSize_ = size;
    }
    return static_cast<const uint8_t*>(window_) + (from - windowFrom_);
}

bool MappedTable::Open(const std::string& path, std::string& problem) {
    Close();
    const size_t count = Layout::Get().SlotCount();
    const size_t expected = TableHeaderSize + 2 * count;
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a FIFO, which the
    // regular-file check then turns away.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        problem = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = path + ": not a regular file";
        close(fd);
        return false;
    }
    if (static_cast<size_t>(st.st_size) != expected) {
        char text[96];
        std::snprintf(text, sizeof text, ": %lld bytes, expected %zu", static_cast<long long>(st.st_size),
                      expected);
        problem = path + text;
        close(fd);
        return false;
    }
    // The check reads the file through a small buffer: mapped pages read once would
    // stay counted in the program's memory.
    uint8_t header[TableHeaderSize];
    std::vector<uint8_t> buffer(1u << 16);
    uLong crc = crc32(0, nullptr, 0);
    bool ok = pread(fd, header, TableHeaderSize, 0) == static_cast<ssize_t>(TableHeaderSize);
    for (size_t at = TableHeaderSize; ok && at < expected;) {
        size_t want = std::min(buffer.size(), expected - at);
        ssize_t got = pread(fd, buffer.data(), want, static_cast<off_t>(at));
        // A short read just moves on by what it got; an error or an early end of file fails the
        // check.
        if (got <= 0) {
            ok = false;
            break;
        }
        crc = Crc(crc, buffer.data(), static_cast<size_t>(got));
        at += static_cast<size_t>(got);
    }
    if (!ok || std::memcmp(header, TableMagic, 8) != 0 || Get32(header + 8) != count ||
        Get32(header + 12) != Steps) {
        problem = path + ": not a strategy table of this game";
        close(fd);
        return false;
    }
    if (Get32(header + 16) != static_cast<uint32_t>(crc)) {
        problem = path + ": damaged (checksum)";
        close(fd);
        return false;
    }
    // The members are set only once all checks have passed, so a failed Open leaves the table
    // closed.
    fd_ = fd;
    fileSize_ = expected;
    count_ = count;
    return true;
}

uint16_t MappedTable::Raw(size_t slot) const {
    if (slot >= count_) return 0;
    // Read in order by the checks: a window of 1 MiB at a time.
    constexpr size_t Chunk = size_t{1} << 20;
    const size_t at = TableHeaderSize + 2 * slot;
    // The window runs to the next MiB boundary: at = 3000000 maps up to 3145728, and the slots
    // after it reuse it. at + 2 covers a value that crosses the boundary, and the file's end
    // limits both.
    const uint8_t* p = Map(at, std::min(std::max(at + 2, at - at % Chunk + Chunk), fileSize_));
    return p ? static_cast<uint16_t>(p[0] | p[1] << 8) : 0;
}

float MappedTable::Value(uint16_t filled, int upper, int rollsInHand) const {
    const Layout& layout = Layout::Get();
    if (fd_ < 0 || !layout.Reachable(filled, upper, rollsInHand)) return 0;
    // The window of the filled set's values, a few pages at most.
    const size_t from = TableHeaderSize + 2 * layout.FirstSlot(filled);
    const size_t at = TableHeaderSize + 2 * layout.Slot(filled, upper, rollsInHand);
    // Mapping the whole filled set lets its other sums and roll counts reuse the window. At most
    // 64 sums * 29 roll counts * 2 bytes = 3712 bytes are needed.
    const uint8_t* first = Map(from, TableHeaderSize + 2 * layout.EndSlot(filled));
    if (!first) return 0;
    const uint8_t* p = first + (at - from);
    return TableValue(static_cast<uint16_t>(p[0] | p[1] << 8));
}

void MappedTable::Done(uint16_t) const {
    // Drops the window whichever set it holds. The file stays open, so the next read simply maps
    // again.
    Unmap();
}

void MappedTable::ReleasePages() const {
    Unmap();
}

}  // namespace game::strategy
