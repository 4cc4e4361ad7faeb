// veskarn-datakit: writes the game's data for tests and for playing without
// any original data.
#include <cstdio>
#include <cstring>
#include <string>

#include "demo_installation.h"

namespace {

// Command-line entry that passes the folder to writeDemoInstallation and reports the outcome
// through the exit code, with the error text on stderr.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void printUsage(std::FILE* out) {
    std::fputs(
        "Usage: veskarn-datakit <command> [arguments]\n"
        "\n"
        "Commands:\n"
        "  demo <folder>   write a complete demo installation into <folder>\n"
        "                  (created when missing; the game finds it when\n"
        "                  VESKARN_REGISTRY names <folder>/registry.ini)\n"
        "  --help          show this text\n",
        out);
}

int runDemo(const char* folder) {
    std::string error;
    if (!writeDemoInstallation(folder, error)) {
        std::fprintf(stderr, "veskarn-datakit: %s\n", error.c_str());
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    // Argument counts must match exactly, so a surplus argument ends in the usage text and exit
    // code 2.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        printUsage(stdout);
        return kExitOk;
    }
    if (argc == 3 && std::strcmp(argv[1], "demo") == 0) return runDemo(argv[2]);
    // Usage shown for a wrong call goes to stderr, while requested help goes to stdout.
    printUsage(stderr);
    return kExitUsage;
}
