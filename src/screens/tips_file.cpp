// The tips text files: a gzip stream of a 4-byte LE length and the RTF document.
#include <unistd.h>
#include <zlib.h>

#include <algorithm>

#include "platform/files.h"
#include "screens/tips.h"

namespace screens {
namespace {

// Our longest help page is a few kilobytes; anything near this is a damaged file.
constexpr uint32_t MaxTipsBytes = 1u << 20;

uint32_t ReadLength(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

}  // namespace

bool ParseTipsData(const uint8_t* data, size_t size, std::vector<char>* text) {
    text->clear();
    if (data == nullptr || size < 4) return false;
    uint32_t length = ReadLength(data);
    if (length > MaxTipsBytes) return false;
    size_t available = std::min<size_t>(length, size - 4);
    text->assign(data + 4, data + 4 + available);
    return true;
}

bool ReadTipsFile(const char* path, std::vector<char>* text) {
    text->clear();
    // gzopen would wait for a FIFO's writer for ever.
    int fd = platform::OpenForReading(path);
    if (fd < 0) return false;
    gzFile file = gzdopen(fd, "rb");
    if (file == nullptr) {
        close(fd);
        return false;
    }
    uint8_t lengthBytes[4];
    bool ok = gzread(file, lengthBytes, 4) == 4;
    uint32_t length = ok ? ReadLength(lengthBytes) : 0;
    ok = ok && length <= MaxTipsBytes;
    if (ok) {
        text->resize(length);
        size_t got = 0;
        while (got < length) {
            int n = gzread(file, text->data() + got, static_cast<unsigned>(length - got));
            if (n < 0) {
                ok = false;  // damaged stream
                break;
            }
            if (n == 0) break;  // a short file is read as far as it goes
            got += static_cast<size_t>(n);
        }
        text->resize(ok ? got : 0);
    }
    gzclose(file);
    if (!ok) text->clear();
    return ok;
}

}  // namespace screens
