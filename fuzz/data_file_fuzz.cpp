// Fuzz target: the data file's directory and the opening of a section.
// Input: one byte choosing the tag asked for, then the file.
#include <cstring>

#include "base/byte_codec.h"
#include "base/data_file.h"
#include "fuzz_support.h"

namespace {

// Real tags, near misses (prefixes, longer, other case) and the empty tag.
const char* const kTags[] = {"[STRING]", "[INFOTIPO]", "[RESEARCH]", "[RESEARCH_BUTTON]",
                             "[STR",     "[STRING]X",  "[string]",   "",
                             "[A]",      "[B]",        "[C]",        "0123456789012345678901234567890"};
constexpr size_t kTagCount = sizeof kTags / sizeof kTags[0];

// A section that must be found: the first entry with exactly this tag, when
// the directory is sound up to it and its offset lies inside the file. Every
// reading of a damaged directory finds it.
int64_t surelyFoundAt(ByteReader file, const char* tag) {
    const int32_t count = file.i32(0);
    if (!file.ok() || count <= 0 || int64_t(count) > (int64_t(file.size()) - 4) / kDirectoryEntrySize)
        return -1;
    for (int32_t i = 0; i < count; ++i) {
        const size_t entry = 4 + size_t(i) * kDirectoryEntrySize;
        const int32_t offset = file.i32(entry + kSectionTagSize);
        if (offset < 0 || size_t(offset) > file.size()) return -1;
        const char* field = reinterpret_cast<const char*>(file.at(entry, kSectionTagSize));
        if (strnlen(field, kSectionTagSize) == std::strlen(tag) && std::memcmp(field, tag, std::strlen(tag)) == 0)
            return offset;
    }
    return -1;
}

// An entry of the directory that names this tag exactly at this offset.
bool namesSectionAt(ByteReader file, const char* tag, long offset) {
    const int32_t count = file.i32(0);
    for (int64_t i = 0; i < count && file.fits(4 + size_t(i) * kDirectoryEntrySize, kDirectoryEntrySize); ++i) {
        const size_t entry = 4 + size_t(i) * kDirectoryEntrySize;
        const char* field = reinterpret_cast<const char*>(file.at(entry, kSectionTagSize));
        if (file.i32(entry + kSectionTagSize) == offset && strnlen(field, kSectionTagSize) == std::strlen(tag) &&
            std::memcmp(field, tag, std::strlen(tag)) == 0)
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const FuzzFile dataFile("data.dat");
    const char* tag = kTags[data[0] % kTagCount];
    const ByteReader file(data + 1, size - 1);
    dataFile.write(data + 1, size - 1);

    std::FILE* section = openDataSection(dataFile.path(), tag);
    const int64_t expected = surelyFoundAt(file, tag);
    if (!section) {
        FUZZ_CHECK(expected < 0);
        return 0;
    }
    // Positioned inside the file, at an entry of exactly this tag.
    const long position = std::ftell(section);
    FUZZ_CHECK(position >= 0 && size_t(position) <= file.size());
    FUZZ_CHECK(namesSectionAt(file, tag, position));
    if (expected >= 0) FUZZ_CHECK(position == expected);
    FUZZ_CHECK(bytesToEnd(section) == int64_t(file.size()) - position);
    FUZZ_CHECK(fileSize(section) == long(file.size()));
    FUZZ_CHECK(std::ftell(section) == position);
    std::fclose(section);
    return 0;
}
