/*
 * Writes the program's text log. logLine and logFatalError format a message and hand it to the
 * global `logFile`, and drop it while none is set. open() starts the file afresh with a banner and
 * closes it, after which write() reopens it in append mode for each text. Once hold() has been
 * called, write() goes through that one open handle until close().
 */
#include "base/log_file.h"

#include <cstdarg>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/system.h"

cLogFile* logFile = nullptr;

namespace {

// printf into a string of any length.
std::string formatText(const char* format, va_list args) {
    // vsnprintf uses up its argument list, so the measuring pass runs on a copy and `args` stays
    // fresh for the second pass.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return std::string();
    // One byte more for the NUL: "abc" measures 3, needs a buffer of 4 and is returned as 3
    // characters.
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<size_t>(length));
}

void writeBanner(std::FILE* file) {
    std::fputs("================\n", file);
    std::fputs("VESKARN LOG FILE\n", file);
    std::fputs("================\n\n", file);
    std::fputs("[System Information]\n", file);
    std::fprintf(file, "Operating System: %s\n", plat::osDescription().c_str());
    std::fprintf(file, "Physical Memory : %llu kb\n",
                 static_cast<unsigned long long>(plat::physicalMemoryBytes() / 1024));
}

}  // namespace

void cLogFile::open(const std::string& path) {
    if (!enabled()) return;
    // A held handle still belongs to the earlier path, and write() would go on using it.
    close();
    path_ = path;
    // Mode "w" discards what an earlier run left. If this fails, `path_` stays set, so later
    // writes still try to append.
    std::FILE* file = plat::openFile(path_, "w");
    if (!file) return;
    writeBanner(file);
    std::fclose(file);
}

int cLogFile::write(const char* text) {
    if (!enabled() || !text) return 0;
    const size_t length = std::strlen(text);
    if (file_) {
        // Text written to the held handle may sit in its buffer until close(), unlike the path
        // below.
        const size_t written = std::fwrite(text, 1, length, file_);
        return written == length ? static_cast<int>(written) : 0;
    }
    if (path_.empty()) return 0;
    // Opened and closed for every line so that a crash loses nothing.
    std::FILE* file = plat::openFile(path_, "a");
    if (!file) return 0;
    const size_t written = std::fwrite(text, 1, length, file);
    // Closing flushes the buffer, so a full disk may show up only here; that is why the result
    // depends on it too.
    const bool closed = std::fclose(file) == 0;
    return written == length && closed ? static_cast<int>(written) : 0;
}

int cLogFile::writef(const char* format, ...) {
    if (!enabled()) return 0;
    va_list args;
    va_start(args, format);
    const std::string text = formatText(format, args);
    va_end(args);
    // The result is 0 for a failure and also for a text that formats to nothing.
    return write(text.c_str());
}

std::FILE* cLogFile::hold() {
    if (!enabled()) return nullptr;
    // Append mode keeps the banner and earlier lines. A second call returns the same handle, which
    // this object owns, so callers must leave closing to close().
    if (!file_ && !path_.empty()) file_ = plat::openFile(path_, "a");
    return file_;
}

void cLogFile::close() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

void logLine(const char* format, ...) {
    if (!logFile) return;
    va_list args;
    va_start(args, format);
    std::string text = formatText(format, args);
    va_end(args);
    // A line of its own, so the next one does not run on.
    if (text.empty() || text.back() != '\n') text += '\n';
    logFile->write(text.c_str());
}

// Both texts are passed as arguments, so percent signs in them print as they are.
void logFatalError(const char* text, const std::string& cause) {
    if (cause.empty())
        logLine("Fatal error: %s\n", text ? text : "");
    else
        logLine("Fatal error: %s (%s)\n", text ? text : "", cause.c_str());
}
