// Builds little-endian byte images of the game's records and sections.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Grows an image field by field in the order of the calls and adds no alignment padding. Wider
// values are split into bytes by shifting, so the result does not depend on the host's byte order:
// u16(0x1234) appends 0x34, then 0x12.
class ByteWriter {
public:
    void u8(uint8_t v) { bytes_.push_back(v); }
    void i8(int8_t v) { u8(static_cast<uint8_t>(v)); }
    void u16(uint16_t v) { u8(uint8_t(v)); u8(uint8_t(v >> 8)); }
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void u32(uint32_t v) { u16(uint16_t(v)); u16(uint16_t(v >> 16)); }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    // Copies the bytes as they lie in memory. The source must not be this writer's own buffer,
    // which may move as it grows.
    void raw(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
    }
    void raw(const std::vector<uint8_t>& data) { raw(data.data(), data.size()); }
    // Text in a fixed-size field, NUL-padded (cut to size - 1 characters).
    void fixedText(std::string_view text, size_t size) {
        // The size must be at least 1. In a field of four, "ab" gets two NULs and "abcd" becomes
        // "abc" and one.
        size_t n = text.size() < size ? text.size() : size - 1;
        raw(text.data(), n);
        bytes_.insert(bytes_.end(), size - n, 0);
    }
    void zeros(size_t count) { bytes_.insert(bytes_.end(), count, 0); }

    size_t size() const { return bytes_.size(); }
    std::vector<uint8_t>& bytes() { return bytes_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Writes little-endian values into an existing image at a byte offset.
inline void putU16(std::vector<uint8_t>& image, size_t offset, uint16_t v) {
    // The image is not extended: both bytes must already exist.
    image[offset] = uint8_t(v);
    image[offset + 1] = uint8_t(v >> 8);
}
inline void putU32(std::vector<uint8_t>& image, size_t offset, uint32_t v) {
    // Low half first; four bytes from the offset must exist.
    putU16(image, offset, uint16_t(v));
    putU16(image, offset + 2, uint16_t(v >> 16));
}
