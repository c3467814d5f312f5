#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/trace.h"

namespace platform {

FILE* OpenFile(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    return std::fopen(path, mode);
}

void CloseFile(FILE* file) {
    if (file) std::fclose(file);
}

bool DeleteFileByName(const char* path) {
    return path && unlink(path) == 0;
}

FileRead ReadBoundedFile(const char* path, std::string& out, size_t limit) {
    out.clear();
    if (path == nullptr) return FileRead::Missing;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return FileRead::Missing;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return FileRead::NotRegular;
    }
    if (size_t(info.st_size) > limit) {
        close(fd);
        return FileRead::TooLarge;
    }
    // A file that grows while it is read is still cut at the limit.
    char chunk[65536];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (out.size() + size_t(got) > limit) {
            close(fd);
            out.clear();
            return FileRead::TooLarge;
        }
        out.append(chunk, size_t(got));
    }
    close(fd);
    return FileRead::Read;
}

void SayRefused(FileRead result, const char* what, const char* path) {
    if (result == FileRead::NotRegular)
        std::fprintf(stderr, "%s %s is not a regular file; not read\n", what, path);
    if (result == FileRead::TooLarge)
        std::fprintf(stderr, "%s %s is larger than %zu bytes; not read\n", what, path,
                     MaxReadBytes);
}

bool IsRegularFile(const char* path) {
    struct stat info;
    return path != nullptr && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool ReadWholeFile(const char* path, std::vector<unsigned char>& bytes) {
    bytes.clear();
    std::string text;
    FileRead result = ReadBoundedFile(path, text);
    SayRefused(result, "the file", path);
    if (result != FileRead::Read) return false;
    bytes.assign(text.begin(), text.end());
    return true;
}

bool FileExists(const char* path) {
    struct stat info;
    return path && stat(path, &info) == 0;
}

bool MakeDirectory(const char* path) {
    if (mkdir(path, 0700) == 0) return true;
    struct stat info;
    return errno == EEXIST && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

// The suffix mkstemp puts in place of "XXXXXX".
constexpr size_t TempSuffixLength = 6;

}  // namespace

bool WriteFileAtomically(const char* path, const void* data, size_t size) {
    std::string temp = std::string(path) + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    bool ok = true;
    while (done < size) {
        ssize_t wrote = write(fd, bytes + done, size - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(wrote);
    }
    // The new file keeps the permissions an ordinary fopen would have given it.
    mode_t mask = umask(0);
    umask(mask);
    if (ok) ok = fchmod(fd, 0666 & ~mask) == 0;
    if (ok) ok = fsync(fd) == 0;
    if (close(fd) != 0) ok = false;
    const char* slash = std::strrchr(path, '/');
    const char* base = slash ? slash + 1 : path;
    if (ok) StopPoint("save %s", base);
    if (ok) ok = rename(name.data(), path) == 0;
    if (!ok) unlink(name.data());
    if (ok) StopPoint("saved %s", base);
    return ok;
}

int RemoveUnfinishedWrites(const char* path) {
    if (path == nullptr) return 0;
    std::string full = path;
    size_t slash = full.rfind('/');
    std::string folder = slash == std::string::npos ? "." : full.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? full : full.substr(slash + 1);
    if (base.empty()) return 0;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return 0;
    int removed = 0;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, base.c_str(), base.size()) != 0 || name[base.size()] != '.')
            continue;
        const char* suffix = name + base.size() + 1;
        if (std::strlen(suffix) != TempSuffixLength) continue;
        bool ours = true;
        for (const char* c = suffix; *c; ++c) ours = ours && std::isalnum(uint8_t(*c));
        std::string candidate = folder + name;
        struct stat info;
        if (!ours || lstat(candidate.c_str(), &info) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) continue;
        if (unlink(candidate.c_str()) == 0) {
            std::fprintf(stderr, "removed %s, left by a save that was interrupted\n",
                         candidate.c_str());
            ++removed;
        }
    }
    closedir(dir);
    return removed;
}

}  // namespace platform
