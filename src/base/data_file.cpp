#include "base/data_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/byte_codec.h"
#include "platform/files.h"

namespace {

// The tag of a directory entry: its text up to the NUL, or all 32 bytes when
// the field holds none.
bool tagMatches(const char* field, const char* tag) {
    size_t length = strnlen(field, kSectionTagSize);
    return std::strlen(tag) == length && std::memcmp(field, tag, length) == 0;
}

// The directory gives no sizes: a section runs to the nearest offset after
// its own, or to the end of the file.
int64_t sectionEnd(const std::vector<uint8_t>& directory, int32_t count, int32_t offset, long size) {
    int64_t end = size;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t other = loadLe<int32_t>(directory.data() + size_t(i) * kDirectoryEntrySize + kSectionTagSize);
        if (other > offset && other < end) end = other;
    }
    return end;
}

}  // namespace

std::FILE* openDataSection(const std::string& path, const char* tag) {
    int64_t end = 0;
    return openDataSection(path, tag, end);
}

std::FILE* openDataSection(const std::string& path, const char* tag, int64_t& end) {
    if (!tag) return nullptr;
    std::FILE* file = plat::openFile(path, "rb");
    if (!file) return nullptr;

    // The directory is outside input: its count and offsets must fit the file
    // before anything is read or sought through them.
    const long size = fileSize(file);
    int32_t count = 0;
    if (size < 4 || !readInt32(file, count) || count <= 0 ||
        int64_t(count) > (int64_t(size) - 4) / kDirectoryEntrySize) {
        std::fclose(file);
        return nullptr;
    }
    std::vector<uint8_t> directory(size_t(count) * kDirectoryEntrySize);
    if (!readBytes(file, directory.data(), directory.size())) {
        std::fclose(file);
        return nullptr;
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* entry = directory.data() + size_t(i) * kDirectoryEntrySize;
        // Only the entry that will be used must be sound: a damaged entry of
        // another section must not hide the sections after it.
        if (!tagMatches(reinterpret_cast<const char*>(entry), tag)) continue;
        const int32_t offset = loadLe<int32_t>(entry + kSectionTagSize);
        if (offset < 0 || offset > size || std::fseek(file, offset, SEEK_SET) != 0) break;
        end = sectionEnd(directory, count, offset, size);
        return file;
    }
    std::fclose(file);
    return nullptr;
}

long fileSize(std::FILE* file) {
    if (!file) return -1;
    const long position = std::ftell(file);
    if (position < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(file);
    std::fseek(file, position, SEEK_SET);
    return size;
}

int64_t bytesToEnd(std::FILE* file) {
    const long size = fileSize(file);
    const long position = file ? std::ftell(file) : -1;
    return (size < 0 || position < 0 || position > size) ? 0 : int64_t(size) - position;
}

bool readInt32(std::FILE* file, int32_t& value) {
    uint8_t b[4];
    if (!readBytes(file, b, sizeof b)) return false;
    value = loadLe<int32_t>(b);
    return true;
}

bool readBytes(std::FILE* file, void* buffer, size_t bytes) {
    if (bytes == 0) return true;
    return file && buffer && std::fread(buffer, 1, bytes, file) == bytes;
}

std::string describeSectionProblem(const std::string& path, const char* tag) {
    std::FILE* file = plat::openFile(path, "rb");
    if (!file) return "cannot open the data file " + path + ": " + std::strerror(errno);
    std::fclose(file);
    if (std::FILE* section = openDataSection(path, tag)) {
        std::fclose(section);
        return "the section " + std::string(tag ? tag : "") + " of the data file " + path + " is damaged";
    }
    return "the data file " + path + " has no readable section " + (tag ? tag : "");
}
