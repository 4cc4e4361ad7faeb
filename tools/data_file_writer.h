// Writes a packed data file: an int32 section count, a directory of 36-byte
// entries {32-byte tag, int32 absolute offset}, then the sections in order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class DataFileWriter {
public:
    // Sections are written in the order they are added; a tag added twice
    // appears twice in the directory (the reader takes the first).
    void addSection(const std::string& tag, std::vector<uint8_t> bytes);
    bool hasSection(const std::string& tag) const;
    // The bytes of the first section under `tag` (null when none), for
    // writers that fill in numbers known only once later sections exist.
    std::vector<uint8_t>* findSection(const std::string& tag);

    std::vector<uint8_t> image() const;
    bool write(const std::string& path) const;

private:
    struct Section {
        std::string tag;
        std::vector<uint8_t> bytes;
    };
    std::vector<Section> sections_;
};

// A string section: int32 count, int32 blob size, count int32 offsets, the blob.
std::vector<uint8_t> buildStringSection(const std::vector<std::string>& texts);
// A constants section: int32 count, then the int32 values.
std::vector<uint8_t> buildConstSection(const std::vector<int32_t>& values);
