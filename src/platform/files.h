// Files by name: the C library's buffered files and deletion.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// fopen with a mode of "rb", "wb", "at", "wt", ... Null when it cannot be opened.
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

enum class FileRead { Read, Missing, NotRegular, TooLarge };

// Reads a whole file of at most `limit` bytes. It is opened without blocking and read
// only if it is a regular file: a FIFO or a device named by mistake neither stops the
// program nor fills its memory.
FileRead ReadBoundedFile(const char* path, std::string& out, size_t limit = MaxReadBytes);

// The line said on stderr for a file refused ("<what> <path> is not a regular file; not
// read"); nothing for Read and Missing.
void SayRefused(FileRead result, const char* what, const char* path);

// True when path names a regular file (links followed).
bool IsRegularFile(const char* path);

bool FileExists(const char* path);

// Creates one directory (0700); true when it exists afterwards as a directory.
bool MakeDirectory(const char* path);

// Writes bytes to path through a temporary file and a rename, so that a kill in
// the middle never leaves a damaged file.
bool WriteFileAtomically(const char* path, const void* data, size_t size);

// Removes what a write to path that was interrupted left: the temporary files of
// WriteFileAtomically (path + "." + six letters or digits), regular files of this
// user only, in path's own folder. Only while no other copy of the game can be
// writing (the instance lock is held). Each removal is said on standard error; the
// number removed.
int RemoveUnfinishedWrites(const char* path);

}  // namespace platform
