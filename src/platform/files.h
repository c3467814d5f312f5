// Files by name: the one safe way to open a file for reading, whole-file reads, the
// atomic writes of saved files, and deletion.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

enum class FileRead { Read, Missing, Unreadable, NotRegular, TooLarge };

// Every file this program reads is opened here: without blocking (the open of a FIFO
// would wait for a writer for ever), then kept only when fstat says it is a regular
// file. The descriptor (close-on-exec, blocking again for its reads), or -1 with the
// reason in `why`: Missing when nothing is there, NotRegular for a FIFO, a device or a
// folder, Unreadable when the open failed otherwise (errno says why).
int OpenForReading(const char* path, FileRead* why = nullptr);

// fopen with a mode of "rb", "wb", "at", "wt", ... Null when it cannot be opened. A
// mode for reading only ("r", "rb", "rt") opens through OpenForReading.
FILE* OpenFile(const char* path, const char* mode);

// Closes a file opened here (null is allowed).
void CloseFile(FILE* file);

// Deletes a file; a missing file fails without effect.
bool DeleteFileByName(const char* path);

// The most any text or table the program reads whole may hold.
constexpr size_t MaxReadBytes = 1 << 20;

// Whole file into bytes; false when it cannot be opened, or, with one line on
// stderr, when it is no regular file or holds more than MaxReadBytes.
bool ReadWholeFile(const char* path, std::vector<unsigned char>& bytes);

// Reads a whole file of at most `limit` bytes, opened by OpenForReading.
FileRead ReadBoundedFile(const char* path, std::string& out, size_t limit = MaxReadBytes);

// The line said on stderr for a file refused ("<what> <path> is not a regular file; not
// read", "... cannot be read: <reason>; not read"); nothing for Read and Missing.
void SayRefused(FileRead result, const char* what, const char* path);

// Reads a file the program saves itself (preferences, saved game, statistics): at most
// `limit` bytes, a longer file giving its first `limit`. One that is there but cannot
// be read (another owner's, a FIFO, a folder) is said on stderr once and held: it is
// never written over in this run (WriteFileAtomically refuses it), so a file the
// program could not read is never replaced by defaults.
FileRead ReadSavedFile(const char* path, std::string& out, size_t limit);

// True when path was held by ReadSavedFile (or HoldFile).
bool FileHeld(const char* path);
void HoldFile(const char* path);

// True when path names a regular file (links followed).
bool IsRegularFile(const char* path);

bool FileExists(const char* path);

// Creates one directory (0700); true when it exists afterwards as a directory.
bool MakeDirectory(const char* path);

// Writes bytes to path through a temporary file of a unique name beside it and a
// rename, so that a kill in the middle never leaves a damaged file; the temporary file
// is removed when anything fails. Durable writes are synced, and so is the folder after
// the rename, so that a power cut keeps the save as a kill would; a file made afresh
// whenever it is needed (the rolling sound) may skip both. A held path is not
// written (false, errno EPERM).
bool WriteFileAtomically(const char* path, const void* data, size_t size, bool durable = true);

// Removes what a write to path that was interrupted left: the temporary files of
// WriteFileAtomically (path + "." + six letters or digits), regular files of this
// user only, in path's own folder. Only while no other copy of the game can be
// writing (the instance lock is held). Each removal is said on standard error; the
// number removed.
int RemoveUnfinishedWrites(const char* path);

}  // namespace platform
