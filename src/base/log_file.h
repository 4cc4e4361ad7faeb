// The text log in the installation folder. Every write opens, appends and
// closes the file unless the log is held open, so a crash loses nothing.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

class cLogFile {
public:
    // `loggingOn` is the flag that switches the log; the log touches the disc
    // only while it is non-zero. Null means always on.
    explicit cLogFile(const int32_t* loggingOn = nullptr) : loggingOn_(loggingOn) {}
    ~cLogFile() { close(); }
    cLogFile(const cLogFile&) = delete;
    cLogFile& operator=(const cLogFile&) = delete;

    // Creates the file anew and writes the banner.
    void open(const std::string& path);
    int write(const char* text);
    // printf-style convenience over write().
    int writef(const char* format, ...) __attribute__((format(printf, 2, 3)));
    std::FILE* hold();
    void close();
    const std::string& path() const { return path_; }

private:
    bool enabled() const { return !loggingOn_ || *loggingOn_ != 0; }
    const int32_t* loggingOn_;
    std::string path_;
    std::FILE* file_ = nullptr;
};

// Null until the start-up creates it; modules write through logLine().
extern cLogFile* logFile;
// The line of a failure that ends the process, "Fatal error: text (cause)",
// written to logFile when it exists; the cause is left out when empty.
void logFatalError(const char* text, const std::string& cause);
// Writes one line to logFile when it exists; a text without a final newline
// gets one.
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
