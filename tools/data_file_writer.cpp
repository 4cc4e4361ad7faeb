/*
 * Collects tagged sections in memory and lays them out as one packed image, which is built afresh
 * on each call and can be written to disk. Two free functions encode string and constant tables as
 * section bytes, ready to be added under a tag.
 */
#include "data_file_writer.h"

#include <cstdio>

#include "base/byte_codec.h"

namespace {
constexpr size_t kTagSize = 32;
// The tag and its four-byte offset.
constexpr size_t kEntrySize = 36;
}  // namespace

void DataFileWriter::addSection(const std::string& tag, std::vector<uint8_t> bytes) {
    sections_.push_back({tag, std::move(bytes)});
}

bool DataFileWriter::hasSection(const std::string& tag) const {
    for (const Section& s : sections_)
        if (s.tag == tag) return true;
    return false;
}

// The pointer holds only until the next addSection, which may move the sections.
std::vector<uint8_t>* DataFileWriter::findSection(const std::string& tag) {
    for (Section& s : sections_)
        if (s.tag == tag) return &s.bytes;
    return nullptr;
}

std::vector<uint8_t> DataFileWriter::image() const {
    ByteBuffer out;
    out.i32(static_cast<int32_t>(sections_.size()));
    // Two sections of 10 and 20 bytes start at 4 + 72 = 76 and at 86.
    size_t offset = 4 + kEntrySize * sections_.size();
    for (const Section& s : sections_) {
        out.fixedText(s.tag, kTagSize);
        out.i32(static_cast<int32_t>(offset));
        offset += s.bytes.size();
    }
    for (const Section& s : sections_) out.bytes(s.bytes);
    return std::move(out.data());
}

bool DataFileWriter::write(const std::string& path) const {
    std::vector<uint8_t> bytes = image();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first so that it runs even after a short write; buffered data may fail only
    // then.
    return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> buildStringSection(const std::vector<std::string>& texts) {
    ByteBuffer blob;
    ByteBuffer out;
    out.i32(static_cast<int32_t>(texts.size()));
    size_t blobSize = 0;
    for (const std::string& t : texts) blobSize += t.size() + 1;
    out.i32(static_cast<int32_t>(blobSize));
    for (const std::string& t : texts) {
        // Offsets count from the blob's start: "ab" and "c" get 0 and 3.
        out.i32(static_cast<int32_t>(blob.size()));
        blob.bytes(t.data(), t.size());
        blob.u8(0);
    }
    out.bytes(blob.data());
    return std::move(out.data());
}

std::vector<uint8_t> buildConstSection(const std::vector<int32_t>& values) {
    ByteBuffer out;
    out.i32(static_cast<int32_t>(values.size()));
    for (int32_t v : values) out.i32(v);
    return std::move(out.data());
}
