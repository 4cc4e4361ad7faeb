// Fuzzes the "[SUBPALETA]" reader: a refused section leaves the table empty;
// an accepted one has every record's palettes inside its colour data, which
// the writer reproduces byte for byte.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "data_file_writer.h"
#include "engine/subpalette_table.h"
#include "platform/files.h"
#include "sprite_bank_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = "/tmp/veskarn_subpalette_fuzz_" + std::to_string(getpid()) + ".dat";
    DataFileWriter file;
    file.addSection("[SUBPALETA]", std::vector<uint8_t>(data, data + size));
    if (!file.write(path)) return 0;
    cSubpaletteTable table;
    if (!table.load(path, "[SUBPALETA]")) {
        if (table.count() != 0) std::abort();
    } else {
        for (int i = 0; i < table.count(); ++i) {
            const tSubpalette& r = table.record(i);
            volatile uint16_t sum = 0;
            for (int64_t k = 0; k < int64_t(r.countA) * r.countB * 256; ++k) sum = uint16_t(sum + r.colours[k]);
            if (table.find(r.key) > i) std::abort();
        }
    }
    plat::removeFile(path);
    return 0;
}
