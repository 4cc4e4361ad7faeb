// The packed data file: an int32 count, that many 36-byte directory entries
// {32-byte NUL-terminated tag, int32 absolute offset}, then the sections.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

constexpr int kSectionTagSize = 32;
constexpr int kDirectoryEntrySize = 36;

// The open file positioned at the section with exactly this tag, or null when
// the file cannot be opened, has no sections, or has no such section. A
// directory whose count or offsets do not fit the file is treated as having no
// sections. The caller closes the file.
std::FILE* openDataSection(const std::string& path, const char* tag);
// The same, and where the section ends: at the next section's offset in the
// file, or at the file's end for the last one.
std::FILE* openDataSection(const std::string& path, const char* tag, int64_t& end);

// Names, for the player and the log, why the section `tag` of the data file
// could not be used: the file cannot be opened, it has no such section, or
// the section opened but its contents were refused.
std::string describeSectionProblem(const std::string& path, const char* tag);

// The file's size in bytes; the read position is unchanged.
long fileSize(std::FILE* file);
// Bytes from the read position to the end of the file (0 when unknown): the
// most that a section's counts and lengths may claim.
int64_t bytesToEnd(std::FILE* file);

// Little-endian reads from a section; false on a short read.
bool readInt32(std::FILE* file, int32_t& value);
bool readBytes(std::FILE* file, void* buffer, size_t bytes);
