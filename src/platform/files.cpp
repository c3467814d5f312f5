/*
 * Opens, reads, replaces and deletes files by path. Both text readers take a descriptor from
 * OpenForReading, which rejects anything but a regular file, and drain it through ReadUpTo under a
 * byte limit. The readers and the writer share one list of held paths: ReadSavedFile adds a path
 * it could not read, and WriteFileAtomically refuses the paths on it, so a saved file has to be
 * read before it is first written for that protection to work. Failures travel in errno as well as
 * in the result, so errno is put back after cleanup calls that could change it.
 */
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

int OpenForReading(const char* path, FileRead* why) {
    FileRead result = FileRead::Read;
    int fd = -1;
    if (path == nullptr || *path == '\0') {
        result = FileRead::Missing;
    } else {
        fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            // ENOTDIR means a folder part of the path is not a folder, so nothing can exist there:
            // that counts as Missing, like ENOENT.
            result = errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Unreadable;
        } else {
            struct stat info;
            if (fstat(fd, &info) != 0) {
                result = FileRead::Unreadable;
            } else if (!S_ISREG(info.st_mode)) {
                result = FileRead::NotRegular;
            } else {
                // Reads of a regular file never wait anyway; the flag goes for what the
                // descriptor is handed to (zlib, stdio).
                int flags = fcntl(fd, F_GETFL);
                if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            }
            if (result != FileRead::Read) {
                // close may overwrite errno, and callers report the reason of an Unreadable file
                // from it.
                int error = errno;
                close(fd);
                fd = -1;
                errno = error;
            }
        }
    }
    if (why) *why = result;
    return fd;
}

FILE* OpenFile(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    // A '+' makes even an "r" mode writable, so "r+b" goes to plain fopen while "rb" takes the
    // checked open.
    bool readOnly = mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
    if (!readOnly) return std::fopen(path, mode);
    int fd = OpenForReading(path);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, mode);
    // Once fdopen succeeds the stream owns the descriptor and fclose closes it; on failure it is
    // still ours to close.
    if (file == nullptr) close(fd);
    return file;
}

void CloseFile(FILE* file) {
    if (file) std::fclose(file);
}

bool DeleteFileByName(const char* path) {
    return path && unlink(path) == 0;
}

namespace {

// Reads at most limit bytes; false (errno set) when a read fails. tooLarge is set when
// more than limit bytes are there.
bool ReadUpTo(int fd, size_t limit, std::string& out, bool& tooLarge) {
    tooLarge = false;
    char chunk[65536];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        // out never exceeds limit here, so the subtraction cannot wrap. With a limit of 100000, a
        // first chunk of 65536 fits; a second full one would make 131072, so only 34464 bytes of
        // it are added. A file of exactly limit bytes ends at the next read, which returns 0, and
        // is not too large.
        if (out.size() + size_t(got) > limit) {
            out.append(chunk, limit - out.size());
            tooLarge = true;
            return true;
        }
        out.append(chunk, size_t(got));
    }
}

// One list for the whole run, made at first use. It is handed out by reference so that HoldFile
// can add to it; no path is taken off again.
std::vector<std::string>& HeldFiles() {
    static std::vector<std::string> held;
    return held;
}

}  // namespace

FileRead ReadBoundedFile(const char* path, std::string& out, size_t limit) {
    out.clear();
    FileRead result = FileRead::Read;
    int fd = OpenForReading(path, &result);
    if (fd < 0) return result;
    struct stat info;
    // Spares reading a file already known to be too large. If fstat fails, the limit in ReadUpTo
    // still applies.
    if (fstat(fd, &info) == 0 && size_t(info.st_size) > limit) {
        close(fd);
        return FileRead::TooLarge;
    }
    // A file that grows while it is read is still cut at the limit.
    bool tooLarge = false;
    bool ok = ReadUpTo(fd, limit, out, tooLarge);
    int error = errno;
    close(fd);
    if (!ok || tooLarge) {
        out.clear();
        errno = error;
        return ok ? FileRead::TooLarge : FileRead::Unreadable;
    }
    return FileRead::Read;
}

void SayRefused(FileRead result, const char* what, const char* path) {
    if (result == FileRead::NotRegular)
        std::fprintf(stderr, "%s %s is not a regular file; not read\n", what, path);
    if (result == FileRead::TooLarge)
        std::fprintf(stderr, "%s %s is larger than %zu bytes; not read\n", what, path,
                     MaxReadBytes);
    if (result == FileRead::Unreadable)
        std::fprintf(stderr, "%s %s cannot be read: %s; not read\n", what, path,
                     std::strerror(errno));
}

// Unlike ReadBoundedFile, a file beyond the limit is no failure here: tooLarge is not looked at,
// and the cut text is returned as Read. Missing also returns early without a hold, so a first save
// can create the file.
FileRead ReadSavedFile(const char* path, std::string& out, size_t limit) {
    out.clear();
    FileRead result = FileRead::Read;
    int fd = OpenForReading(path, &result);
    bool tooLarge = false;
    if (fd >= 0) {
        bool ok = ReadUpTo(fd, limit, out, tooLarge);
        int error = errno;
        close(fd);
        errno = error;
        if (!ok) {
            out.clear();
            result = FileRead::Unreadable;
        }
    }
    if (result == FileRead::Read || result == FileRead::Missing) return result;
    // The reason is taken before anything else can change errno.
    const char* why = result == FileRead::NotRegular ? "it is not a regular file"
                                                     : std::strerror(errno);
    if (!FileHeld(path)) {
        std::fprintf(stderr,
                     "quillomar: %s cannot be read (%s): it is left as it is, and not saved "
                     "in this run\n",
                     path, why);
        HoldFile(path);
    }
    return result;
}

bool FileHeld(const char* path) {
    if (path == nullptr) return false;
    // Paths are compared as text: "prefs" and "./prefs" count as different files, so reader and
    // writer must spell a path alike.
    for (const std::string& held : HeldFiles())
        if (held == path) return true;
    return false;
}

void HoldFile(const char* path) {
    if (path != nullptr && !FileHeld(path)) HeldFiles().push_back(path);
}

bool IsRegularFile(const char* path) {
    struct stat info;
    return path != nullptr && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool ReadWholeFile(const char* path, std::vector<unsigned char>& bytes) {
    bytes.clear();
    std::string text;
    FileRead result = ReadBoundedFile(path, text);
    // Has to follow the read directly, because the message for Unreadable is built from errno.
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
    // errno is tested before stat runs, since stat may change it. An existing plain file of that
    // name gives false.
    return errno == EEXIST && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

// The suffix mkstemp puts in place of "XXXXXX".
constexpr size_t TempSuffixLength = 6;

}  // namespace

namespace {

// The folder of path synced, so that a rename in it survives a power cut. A file system
// that cannot sync folders (EINVAL) has nothing more to do.
bool SyncFolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    // For "/prefs" the slash is at 0 and substr would give an empty name, hence the separate case
    // for the root.
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    return ok;
}

}  // namespace

bool WriteFileAtomically(const char* path, const void* data, size_t size, bool durable) {
    if (path == nullptr) return false;
    if (FileHeld(path)) {
        errno = EPERM;
        return false;
    }
    std::string temp = std::string(path) + ".XXXXXX";
    // mkstemp writes the chosen name into its argument, so it needs a writable, zero-terminated
    // array; the same array later names the file for rename and unlink.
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
            // A write of 0 bytes sets no errno, so one is supplied for the caller to report.
            if (wrote == 0) errno = ENOSPC;
            ok = false;
            break;
        }
        done += static_cast<size_t>(wrote);
    }
    // The new file keeps the permissions an ordinary fopen would have given it.
    mode_t mask = umask(0);
    umask(mask);
    if (ok) ok = fchmod(fd, 0666 & ~mask) == 0;
    if (ok && durable) ok = fsync(fd) == 0;
    int error = errno;
    // A late write error may show up only at close, so a failed close also stops the rename. An
    // earlier error keeps its own errno.
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    const char* slash = std::strrchr(path, '/');
    const char* base = slash ? slash + 1 : path;
    if (ok) {
        StopPoint("save %s", base);
        ok = rename(name.data(), path) == 0;
        error = errno;
    }
    if (!ok) {
        unlink(name.data());
        errno = error;
        return false;
    }
    // The rename has already happened: false from here on means the new contents are in place but
    // the folder could not be synced.
    bool synced = !durable || SyncFolderOf(path);
    StopPoint("saved %s", base);
    return synced;
}

int RemoveUnfinishedWrites(const char* path) {
    if (path == nullptr) return 0;
    std::string full = path;
    size_t slash = full.rfind('/');
    std::string folder = slash == std::string::npos ? "." : full.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? full : full.substr(slash + 1);
    // A path ending in a slash names no file, so there is nothing to match.
    if (base.empty()) return 0;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return 0;
    int removed = 0;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        // Equal first characters prove the name is at least as long as base, so reading
        // name[base.size()] stays inside it. For base "prefs", "prefs.a1B2c3" goes on with the
        // suffix "a1B2c3", while "prefs2" is passed over.
        if (std::strncmp(name, base.c_str(), base.size()) != 0 || name[base.size()] != '.')
            continue;
        const char* suffix = name + base.size() + 1;
        if (std::strlen(suffix) != TempSuffixLength) continue;
        bool ours = true;
        for (const char* c = suffix; *c; ++c) ours = ours && std::isalnum(uint8_t(*c));
        std::string candidate = folder + name;
        struct stat info;
        // lstat judges a link itself rather than its target, so a link with a matching name is
        // left alone.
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
