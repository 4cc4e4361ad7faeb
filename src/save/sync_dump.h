// The texts of the synchronisation check: the short state text (the random
// generator, the credits, the cheat toggles and the object counters) and the
// readable dump of the whole world that the debug mode checks instead.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>

// A bounded text in a caller's buffer. It stops `kSyncSlack` bytes short of
// the buffer's end (room for the NUL and the checksum's zero bytes); a text
// that would not fit ends with kSyncTruncatedLine and takes nothing more.
class cSyncText {
public:
    static constexpr size_t kSyncSlack = 4;
    cSyncText(char* buffer, size_t capacity);
    void put(const char* format, ...) __attribute__((format(printf, 2, 3)));
    size_t length() const { return length_; }
    bool truncated() const { return full_; }

private:
    char* buffer_;
    size_t limit_;
    size_t length_ = 0;
    bool full_ = false;
};

constexpr const char kSyncTruncatedLine[] = "\n*** dump cut short: the text buffer is full ***\n";

// How a dump file that could not be written is told: string-table text
// `text` in the message lines with the sound of constants entry `soundEntry`,
// and into the message history (installed by the application).
struct tSyncCheckHooks {
    void (*showFailure)(int32_t text, int32_t soundEntry) = nullptr;
};
extern tSyncCheckHooks syncCheckHooks;

// The short state text of the globals' world; returns its length (the NUL
// follows it in the buffer).
size_t writeSyncStateText(char* buffer, size_t capacity);
// The whole-world dump, sections in their fixed order; returns its length.
size_t writeSyncDumpText(char* buffer, size_t capacity);
