// Bounds-checked little-endian reads and writes at byte offsets.
#include "base/byte_codec.h"

uint32_t ByteReader::load(size_t offset, size_t width) {
    if (!fits(offset, width)) {
        ok_ = false;
        return 0;
    }
    uint32_t v = 0;
    // Byte i supplies bits 8 * i and up, so the bytes 34 12 (hex) read as 0x1234.
    for (size_t i = 0; i < width; ++i) v |= uint32_t(data_[offset + i]) << (8 * i);
    return v;
}

bool ByteReader::bytes(size_t offset, void* out, size_t count) {
    if (!fits(offset, count)) {
        ok_ = false;
        if (count) std::memset(out, 0, count);
        return false;
    }
    // The count test keeps a null pointer of an empty view out of memcpy.
    if (count) std::memcpy(out, data_ + offset, count);
    return true;
}

const uint8_t* ByteReader::at(size_t offset, size_t count) {
    if (!fits(offset, count)) {
        ok_ = false;
        return nullptr;
    }
    return data_ + offset;
}

void ByteWriter::store(size_t offset, uint32_t value, size_t width) {
    // Testing offset first keeps size_ - offset from wrapping: with size_ 10, offset 8 and width
    // 4, 4 > 2 drops the whole write.
    if (offset > size_ || width > size_ - offset) {
        ok_ = false;
        return;
    }
    for (size_t i = 0; i < width; ++i) data_[offset + i] = uint8_t(value >> (8 * i));
}

void ByteWriter::bytes(size_t offset, const void* in, size_t count) {
    if (offset > size_ || count > size_ - offset) {
        ok_ = false;
        return;
    }
    if (count) std::memcpy(data_ + offset, in, count);
}

void ByteBuffer::append(uint32_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) data_.push_back(uint8_t(value >> (8 * i)));
}

void ByteBuffer::bytes(const void* in, size_t count) {
    const auto* p = static_cast<const uint8_t*>(in);
    // The source must not lie inside data_, since vector insert forbids a range of its own
    // elements.
    data_.insert(data_.end(), p, p + count);
}

void ByteBuffer::fixedText(std::string_view text, size_t size) {
    if (size == 0) return;
    // A text of exactly size characters loses its last one to the NUL: with size 4, "abcd" becomes
    // "abc" and one zero.
    const size_t n = text.size() < size ? text.size() : size - 1;
    bytes(text.data(), n);
    zeros(size - n);
}
