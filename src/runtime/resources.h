// The form resource file "frm.rr" and the bitmap index "bmps" of the install directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "runtime/form.h"

namespace runtime {

struct TableBlocks;

// Forms loaded from "frm.rr": count used slots, capacity = the file's forms + 3
// spare slots (zero-filled) for forms made at run time. The table owns every
// object record and text buffer made for it (blocks), shared or not: resetting a
// form lets its working records point at the pristine tables' text buffers.
struct FormTable {
    int count;
    int capacity;
    Form* forms;
    TableBlocks* blocks;
};

extern FormTable WorkingForms;
extern FormTable PristineForms;

constexpr int BitmapNameSize = 50;

struct BitmapIndexTable {
    int count;
    uint16_t* ids;
    char** names;  // count buffers of BitmapNameSize bytes, NUL-terminated
};

extern BitmapIndexTable BitmapIndex;

constexpr int SpareFormSlots = 3;
constexpr int SpareObjectSlots = 3;
constexpr size_t FormRecordSize = 40;
constexpr size_t ObjectEntrySize = 12;
constexpr size_t FieldRecordSize = 48;
constexpr size_t ControlRecordSize = 32;
constexpr size_t BitmapEntrySize = 52;

// Reads DataDir + "frm.rr" twice (working and pristine forms) and DataDir + "bmps".
// False when one of them cannot be opened.
bool LoadResources();

// Builds a form table from the bytes of a "frm.rr". Data the bytes do not hold
// stays zero; counts the bytes cannot back are cut to what they hold.
void ParseFormFile(const unsigned char* data, size_t size, FormTable& table);

// Builds the bitmap index from the bytes of a "bmps", as far as whole entries go.
void ParseBitmapIndex(const unsigned char* data, size_t size, BitmapIndexTable& index);

// Zeroed memory that the table owns until it is released.
void* TableAllocate(FormTable& table, size_t size);
// The records made at run time for the table's forms, each with its own text
// buffer (a reset may point the record at another); emptied with the table.
std::unordered_map<ObjectRecord*, char*>& RunTimeRecords(FormTable& table);

// Frees the tables and all they own (tests load several files in one process).
void ReleaseFormTable(FormTable& table);
void ReleaseBitmapIndex(BitmapIndexTable& index);

// DataDir followed by the bitmap's file name; buffer unchanged (and false) when
// the id is not in the index. The last entry with the id wins.
bool BitmapFilePath(uint16_t bitmapId, char* buffer, size_t bufferSize);
// The file name alone.
bool BitmapFileName(uint16_t bitmapId, char* buffer, size_t bufferSize);

}  // namespace runtime
