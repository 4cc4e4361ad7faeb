// Fuzz target: the settings file. Input: the file.
// Opening and reading never change the file; a value written reads back as
// written, and every other value keeps what it read before.
#include <cstdio>
#include <string>
#include <vector>

#include "base/byte_codec.h"
#include "fuzz_support.h"
#include "platform/settings_store.h"

namespace {

const char* const kKeyPath = "SOFTWARE\\Marvolden\\Veskarn";
const char* const kNames[] = {"pathApp", "AppLanguage", "Player", "x"};

struct tRead {
    bool isString = false;
    bool isDword = false;
    std::string text;
    uint32_t dword = 0;
};

tRead readValue(const plat::SettingsKey& key, const std::string& name) {
    tRead r;
    r.isString = key.readString(name, r.text);
    r.isDword = key.readDword(name, r.dword);
    FUZZ_CHECK(!(r.isString && r.isDword));
    return r;
}

bool sameRead(const tRead& a, const tRead& b) {
    return a.isString == b.isString && a.isDword == b.isDword && (!a.isString || a.text == b.text) &&
           (!a.isDword || a.dword == b.dword);
}

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    uint8_t buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzFile settings("registry.ini");
    // The last bytes, up to 16, are also the value written; the scope comes
    // from the first byte.
    const size_t valueSize = size < 16 ? size : 16;
    const std::string newValue(reinterpret_cast<const char*>(data + size - valueSize), valueSize);
    const auto scope = (size > 0 && (data[0] & 1)) ? plat::SettingsScope::User : plat::SettingsScope::Machine;
    settings.write(data, size);

    plat::SettingsKey key;
    if (!key.open(scope, kKeyPath, false, settings.path())) {
        FUZZ_CHECK(!key.isOpen());
        FUZZ_CHECK(fileBytes(settings.path()) == std::vector<uint8_t>(data, data + size));
        return 0;
    }
    tRead before[4];
    for (int i = 0; i < 4; ++i) before[i] = readValue(key, kNames[i]);
    FUZZ_CHECK(fileBytes(settings.path()) == std::vector<uint8_t>(data, data + size));

    const bool asDword = size > 0 && (data[0] & 2);
    const uint32_t newDword = size >= 4 ? loadLe<uint32_t>(data) >> 8 : 7;  // bytes 1..3; byte 0 chose the kind
    const bool written = asDword ? key.writeDword(kNames[0], newDword) : key.writeString(kNames[0], newValue);
    FUZZ_CHECK(written);
    const tRead after = readValue(key, kNames[0]);
    if (asDword) FUZZ_CHECK(after.isDword && after.dword == newDword);
    else FUZZ_CHECK(after.isString && after.text == newValue);
    for (int i = 1; i < 4; ++i) FUZZ_CHECK(sameRead(before[i], readValue(key, kNames[i])));
    // Opened again, the key finds the same values.
    plat::SettingsKey again;
    FUZZ_CHECK(again.open(scope, kKeyPath, false, settings.path()));
    FUZZ_CHECK(sameRead(after, readValue(again, kNames[0])));
    return 0;
}
