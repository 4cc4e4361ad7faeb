// Little-endian fields at byte offsets: the one codec every record, saved
// form, section reader, message decoder and data-kit writer goes through.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// Packed records whose layout is their byte layout (each checks its offsets
// with static_assert where it is declared) are copied whole; that holds only
// on a little-endian host.
static_assert(std::endian::native == std::endian::little);

// A read-only view of outside bytes. Every read is bounds-checked: a field
// that does not fit leaves `ok()` false and reads as 0, so a decoder can read
// a whole record and check once at the end.
class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit ByteReader(std::span<const uint8_t> bytes) : data_(bytes.data()), size_(bytes.size()) {}

    size_t size() const { return size_; }
    bool ok() const { return ok_; }
    // True when `count` bytes starting at `offset` lie inside the view.
    bool fits(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }

    uint8_t u8(size_t offset) { return uint8_t(load(offset, 1)); }
    int8_t i8(size_t offset) { return int8_t(load(offset, 1)); }
    uint16_t u16(size_t offset) { return uint16_t(load(offset, 2)); }
    int16_t i16(size_t offset) { return int16_t(load(offset, 2)); }
    uint32_t u32(size_t offset) { return uint32_t(load(offset, 4)); }
    int32_t i32(size_t offset) { return int32_t(load(offset, 4)); }
    // Copies `count` bytes into `out`; on a short view `out` is zeroed.
    bool bytes(size_t offset, void* out, size_t count);
    // The raw bytes at `offset`, or null when they do not fit.
    const uint8_t* at(size_t offset, size_t count);
    // A packed record at `offset`; zeroed on a short view.
    template <class T>
    bool record(size_t offset, T& out) {
        static_assert(std::is_trivially_copyable_v<T>);
        return bytes(offset, &out, sizeof(T));
    }

private:
    uint32_t load(size_t offset, size_t width);

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool ok_ = true;
};

// A writable view of a fixed-size record. Writes that do not fit are dropped
// and leave `ok()` false.
class ByteWriter {
public:
    ByteWriter(uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit ByteWriter(std::span<uint8_t> bytes) : data_(bytes.data()), size_(bytes.size()) {}

    bool ok() const { return ok_; }
    void u8(size_t offset, uint8_t value) { store(offset, value, 1); }
    void u16(size_t offset, uint16_t value) { store(offset, value, 2); }
    void u32(size_t offset, uint32_t value) { store(offset, value, 4); }
    void i8(size_t offset, int8_t value) { store(offset, uint8_t(value), 1); }
    void i16(size_t offset, int16_t value) { store(offset, uint16_t(value), 2); }
    void i32(size_t offset, int32_t value) { store(offset, uint32_t(value), 4); }
    void bytes(size_t offset, const void* in, size_t count);
    template <class T>
    void record(size_t offset, const T& in) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(offset, &in, sizeof(T));
    }

private:
    void store(size_t offset, uint32_t value, size_t width);

    uint8_t* data_;
    size_t size_;
    bool ok_ = true;
};

// A growing byte buffer for writers that append (the data kit, messages).
class ByteBuffer {
public:
    ByteBuffer() = default;
    // Writes over `reuse` from its start, keeping its storage: a writer that
    // runs every turn grows its buffer once instead of on every call.
    explicit ByteBuffer(std::vector<uint8_t>&& reuse) : data_(std::move(reuse)) { data_.clear(); }

    void u8(uint8_t value) { append(value, 1); }
    void i8(int8_t value) { append(uint8_t(value), 1); }
    void u16(uint16_t value) { append(value, 2); }
    void u32(uint32_t value) { append(value, 4); }
    void i16(int16_t value) { append(uint16_t(value), 2); }
    void i32(int32_t value) { append(uint32_t(value), 4); }
    void bytes(const void* in, size_t count);
    void bytes(const std::vector<uint8_t>& in) { bytes(in.data(), in.size()); }
    template <class T>
    void record(const T& in) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&in, sizeof(T));
    }
    // Text in a fixed-size field, NUL-padded and cut to size - 1 characters.
    void fixedText(std::string_view text, size_t size);
    // Zero bytes up to `count` (a fixed-width text field, padding).
    void zeros(size_t count) { data_.insert(data_.end(), count, 0); }
    // Overwrites an earlier field (a count or offset known only later).
    void patchU32(size_t offset, uint32_t value) { ByteWriter(data_.data(), data_.size()).u32(offset, value); }

    size_t size() const { return data_.size(); }
    const std::vector<uint8_t>& data() const { return data_; }
    std::vector<uint8_t>& data() { return data_; }

private:
    void append(uint32_t value, size_t width);
    std::vector<uint8_t> data_;
};

// Unchecked little-endian access for fields whose offset is a compile-time
// constant inside a record whose size is checked at compile time. The host is
// little-endian (asserted above), so a byte copy is the field; it compiles to
// one load or store, which the blitters' inner loops rely on.
template <class T>
T loadLe(const uint8_t* p) {
    static_assert(std::is_integral_v<T> && sizeof(T) <= 4);
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T>
void storeLe(uint8_t* p, T value) {
    static_assert(std::is_integral_v<T> && sizeof(T) <= 4);
    std::memcpy(p, &value, sizeof value);
}
