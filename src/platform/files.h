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

// Whole file into bytes; false when it cannot be opened.
bool ReadWholeFile(const char* path, std::vector<unsigned char>& bytes);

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
