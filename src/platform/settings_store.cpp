/*
 * Keeps registry-like keys and values in a text file that is read afresh for each operation, so an
 * open SettingsKey holds only a file path and a section name, no cached values. A read goes from
 * readLines through findSection and findValueLine to parseValue. A write loads the lines, replaces
 * or inserts one of them and saves the whole list through writeLines, which carries lines it does
 * not understand along unchanged. A key must be opened before it is read or written.
 */
#include "platform/settings_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"

namespace plat {

namespace {

// A settings file holds a handful of values; anything this big is not ours,
// and reading it whole would only invite trouble.
constexpr long MAX_FILE_BYTES = 1L << 20;

// Missing and Unusable are kept apart because writers treat a missing file as an empty one and
// create it, but must give up on an unusable one, or they would replace contents they never saw.
enum class FileState { Read, Missing, Unusable };

// One parsed line; isDword tells which of text and dword holds the value, and the other keeps its
// default.
struct Value {
    std::string name;
    bool isDword = false;
    std::string text;
    uint32_t dword = 0;
};


std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The whole file as lines without their ends. A file that is too big or
// cannot be read is unusable: callers must then neither trust nor overwrite it.
FileState readLines(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // Only ENOENT counts as missing, which includes a missing folder on the way; a refused
    // permission, for example, makes the file unusable.
    if (!file) return errno == ENOENT ? FileState::Missing : FileState::Unusable;
    std::string contents;
    char buffer[4096];
    size_t got = 0;
    bool tooBig = false;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        contents.append(buffer, got);
        // Tested after each block, so memory use passes the limit by less than one buffer; a file
        // of exactly 1048576 bytes is still accepted.
        if (contents.size() > static_cast<size_t>(MAX_FILE_BYTES)) {
            tooBig = true;
            break;
        }
    }
    // fread returns 0 both at the end and on an error, and the stream can only be asked which it
    // was before it is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (tooBig || failed) return FileState::Unusable;

    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        // The last line may lack its newline. A final newline adds no empty line: "a\r\nb\n" gives
        // "a" and "b", while "a\n\nb" keeps the blank line between them.
        if (end == std::string::npos) end = contents.size();
        std::string line = contents.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return FileState::Read;
}

// Saves through a temporary file and a rename, so a crash mid-write leaves
// either the old file or the new one, never half of one.
bool writeLines(const std::string& path, const std::vector<std::string>& lines) {
    const std::string folder = parentPath(path);
    if (!folder.empty() && !createDirectories(folder)) return false;
    // In the same folder as the target, because rename cannot cross file systems; the process
    // number keeps two running copies from writing the same temporary file.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) return false;
    bool ok = true;
    for (const std::string& line : lines) {
        // Once a write fails, ok stays false and the remaining writes are skipped, but control
        // still reaches the close and the removal below.
        ok = ok && std::fwrite(line.data(), 1, line.size(), file) == line.size();
        ok = ok && std::fputc('\n', file) != EOF;
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    ok = ok && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    // fclose stands on the left so that the file is closed even when ok is already false.
    ok = (std::fclose(file) == 0) && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}

// The inverse of unquote. Control bytes are escaped because a raw newline would split the value
// over two lines; a tab becomes \x09, and bytes from 0x20 up, Latin-1 letters included, pass
// unchanged.
std::string quote(std::string_view raw) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\x";
            out += HEX[byte >> 4];
            out += HEX[byte & 0x0F];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = asciiLower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads a quoted string at the start of `s` and drops it from `s`.
std::optional<std::string> unquote(std::string_view& s) {
    // On failure `s` is left as it was; it is shortened only after the closing quote is found.
    if (s.empty() || s.front() != '"') return std::nullopt;
    std::string out;
    size_t i = 1;
    while (i < s.size() && s[i] != '"') {
        if (s[i] != '\\') {
            out += s[i++];
            continue;
        }
        if (i + 1 >= s.size()) return std::nullopt;
        const char kind = s[i + 1];
        if (kind == '\\' || kind == '"') {
            out += kind;
            i += 2;
        } else if (kind == 'x' && i + 3 < s.size() && hexDigit(s[i + 2]) >= 0 &&
                   hexDigit(s[i + 3]) >= 0) {
            // Exactly two digits are taken: \x41 gives 4 * 16 + 1 = 65, the letter A.
            out += static_cast<char>(hexDigit(s[i + 2]) * 16 + hexDigit(s[i + 3]));
            i += 4;
        } else {
            // An unknown escape rejects the whole string, so its line counts as no value and is
            // kept as it stands.
            return std::nullopt;
        }
    }
    if (i >= s.size()) return std::nullopt;  // no closing quote
    // i stands on the closing quote, so for "name"=dword:2 what remains is =dword:2.
    s.remove_prefix(i + 1);
    return out;
}

std::optional<uint32_t> parseDword(std::string_view s) {
    constexpr std::string_view PREFIX = "dword:";
    // The length test also refuses a prefix with no digits after it.
    if (s.size() <= PREFIX.size() || !equalsIgnoringCase(s.substr(0, PREFIX.size()), PREFIX)) {
        return std::nullopt;
    }
    s.remove_prefix(PREFIX.size());
    // Eight hex digits fill 32 bits; a ninth would push the first one out. Fewer are accepted, so
    // dword:1f is 1 * 16 + 15 = 31.
    if (s.size() > 8) return std::nullopt;
    uint32_t value = 0;
    for (char c : s) {
        const int digit = hexDigit(c);
        if (digit < 0) return std::nullopt;
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    return value;
}

// `"name"="text"` or `"name"=dword:hhhhhhhh`; anything else is not a value.
std::optional<Value> parseValue(std::string_view line) {
    // Spaces and tabs are allowed around the line and around the equals sign, but text after a
    // closing quote makes the line no value.
    line = trim(line);
    Value value;
    auto name = unquote(line);
    if (!name) return std::nullopt;
    value.name = std::move(*name);
    line = trim(line);
    if (line.empty() || line.front() != '=') return std::nullopt;
    line = trim(line.substr(1));
    if (!line.empty() && line.front() == '"') {
        auto text = unquote(line);
        if (!text || !trim(line).empty()) return std::nullopt;
        value.text = std::move(*text);
        return value;
    }
    auto dword = parseDword(line);
    if (!dword) return std::nullopt;
    value.isDword = true;
    value.dword = *dword;
    return value;
}

// The result points into `line` and is valid only as long as that text is. Blanks inside the
// brackets belong to the name.
std::optional<std::string_view> sectionName(std::string_view line) {
    line = trim(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    return line.substr(1, line.size() - 2);
}

// The index of the section's header line, or lines.size() when it is absent.
size_t findSection(const std::vector<std::string>& lines, const std::string& section) {
    for (size_t i = 0; i < lines.size(); ++i) {
        auto name = sectionName(lines[i]);
        // With two headers of the same name the first one wins, for reading and writing alike.
        if (name && equalsIgnoringCase(*name, section)) return i;
    }
    return lines.size();
}

// `header` must be the index of a real header line. Blank and unreadable lines count as part of
// the section, which runs to the next header or the end of the file.
size_t sectionEnd(const std::vector<std::string>& lines, size_t header) {
    size_t i = header + 1;
    while (i < lines.size() && !sectionName(lines[i])) ++i;
    return i;
}

// The line of the named value inside the section, or the section's end.
size_t findValueLine(const std::vector<std::string>& lines, size_t header,
                     const std::string& name) {
    const size_t end = sectionEnd(lines, header);
    for (size_t i = header + 1; i < end; ++i) {
        auto value = parseValue(lines[i]);
        // Key and value names ignore letter case, as the registry's do.
        if (value && equalsIgnoringCase(value->name, name)) return i;
    }
    return end;
}

void appendSection(std::vector<std::string>& lines, const std::string& section) {
    // Puts one blank line before the new header unless the file is empty or already ends in a
    // blank line.
    if (!lines.empty() && !trim(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + section + "]");
}

// Key paths become section headers; characters that would break the line or
// the brackets are refused.
bool validKeyPath(std::string_view path) {
    if (path.empty()) return false;
    for (char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '[' || c == ']') return false;
    }
    return true;
}

std::optional<Value> lookUp(const std::string& file, const std::string& section,
                            const std::string& name) {
    std::vector<std::string> lines;
    if (readLines(file, lines) != FileState::Read) return std::nullopt;
    const size_t header = findSection(lines, section);
    if (header == lines.size()) return std::nullopt;
    const size_t at = findValueLine(lines, header, name);
    // findValueLine signals "not found" with the section's end, which may be the next header or
    // one past the last line, so it must be compared before indexing.
    if (at == sectionEnd(lines, header)) return std::nullopt;
    return parseValue(lines[at]);
}

}  // namespace

std::string homeFolder() {
    // An empty HOME counts as unset and falls through to the password database.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return std::string();
}

std::string settingsFileProblem(const std::string& path) {
    std::vector<std::string> lines;
    // Cleared so that an error left by an earlier call is not reported as this file's; an unusable
    // file with no error set is reported as too big.
    errno = 0;
    switch (readLines(path, lines)) {
        case FileState::Read: return std::string();
        case FileState::Missing: return "does not exist";
        case FileState::Unusable: break;
    }
    const int error = errno;
    return error ? std::string("cannot be read: ") + std::strerror(error) : "cannot be read: it is too big";
}

std::string settingsFilePath() {
    if (const char* explicitPath = std::getenv("VESKARN_REGISTRY"); explicitPath && *explicitPath) {
        return explicitPath;
    }
    std::string base;
    // Relative values of XDG_CONFIG_HOME are invalid by its own rules.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const std::string home = homeFolder();
        base = home.empty() ? std::string(".config") : joinPath(home, ".config");
    }
    return joinPath(joinPath(base, "veskarn"), "registry.ini");
}

bool SettingsKey::open(SettingsScope scope, const std::string& keyPath, bool create) {
    return open(scope, keyPath, create, settingsFilePath());
}

bool SettingsKey::open(SettingsScope scope, const std::string& keyPath, bool create,
                       const std::string& filePath) {
    // Closing first means that a failed open leaves the key closed, not still tied to its former
    // section.
    close();
    std::string_view path(keyPath);
    while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
    while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    if (!validKeyPath(path)) return false;
    const char* root = scope == SettingsScope::Machine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
    std::string section = std::string(root) + "\\" + std::string(path);

    std::vector<std::string> lines;
    const FileState state = readLines(filePath, lines);
    if (state == FileState::Unusable) return false;
    // A missing file arrives here as an empty list, so it is handled like a missing section:
    // refused without `create`, written with it.
    if (findSection(lines, section) == lines.size()) {
        if (!create) return false;
        appendSection(lines, section);
        if (!writeLines(filePath, lines)) return false;
    }
    // The key counts as open only from here, after the section was found or saved.
    section_ = std::move(section);
    file_ = filePath;
    open_ = true;
    return true;
}

void SettingsKey::close() {
    open_ = false;
    section_.clear();
    file_.clear();
}

bool SettingsKey::readString(const std::string& name, std::string& out) const {
    // On each failure, a closed key included, `out` keeps the caller's value, so a default can be
    // set beforehand.
    if (!open_) return false;
    auto value = lookUp(file_, section_, name);
    if (!value || value->isDword) return false;
    out = std::move(value->text);
    return true;
}

bool SettingsKey::readDword(const std::string& name, uint32_t& out) const {
    if (!open_) return false;
    auto value = lookUp(file_, section_, name);
    if (!value || !value->isDword) return false;
    out = value->dword;
    return true;
}

// `line` must already be in file form, with the name and value encoded; `name` serves only to find
// the line to replace.
bool SettingsKey::writeLine(const std::string& name, const std::string& line) {
    if (!open_) return false;
    std::vector<std::string> lines;
    // Re-read so that values written by others since the open are kept.
    if (readLines(file_, lines) == FileState::Unusable) return false;
    size_t header = findSection(lines, section_);
    // The section, or the whole file, may have gone since the open; it is made again, and its
    // header is then the last line.
    if (header == lines.size()) {
        appendSection(lines, section_);
        header = lines.size() - 1;
    }
    const size_t at = findValueLine(lines, header, name);
    // Replacing in place keeps the order of the file; only a name not found is inserted.
    if (at < sectionEnd(lines, header)) {
        lines[at] = line;
    } else {
        // After the section's last non-blank line, so blank separators stay put.
        size_t insertAt = at;
        while (insertAt > header + 1 && trim(lines[insertAt - 1]).empty()) --insertAt;
        // With the header at 0, a value at 1, a blank at 2 and the next header at 3, the search
        // gives 3 and the new line goes in at 2, right after the value.
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), line);
    }
    return writeLines(file_, lines);
}

bool SettingsKey::writeString(const std::string& name, const std::string& value) {
    return writeLine(name, quote(name) + "=" + quote(value));
}

bool SettingsKey::writeDword(const std::string& name, uint32_t value) {
    char hex[16];
    // The prefix, eight digits and the terminator take 15 of the 16 bytes; the value 2 becomes
    // dword:00000002.
    std::snprintf(hex, sizeof hex, "dword:%08x", static_cast<unsigned>(value));
    return writeLine(name, quote(name) + "=" + hex);
}

}  // namespace plat
