// Facts about the machine and the process.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// Total physical memory in bytes.
uint64_t physicalMemoryBytes();
// The operating system line of the log banner, e.g. "Linux 6.1.0 (x86_64)".
std::string osDescription();

// Reserves and commits `bytes` of zero-filled read/write memory; nullptr on failure.
void* commitMemory(size_t bytes);
void releaseMemory(void* block, size_t bytes);

// Holds an exclusive lock on `lockPath` for the rest of the process.
// False when another process (or another open of this one) holds it.
bool acquireSingleInstance(const std::string& lockPath);
void releaseSingleInstance();
// The lock path of this installation: the settings file's path with ".lock".
std::string singleInstanceLockPath();

// A message box with a warning icon (SDL's); on stderr when no display
// exists or no box can be shown. Texts are Latin-1.
void messageBox(const char* caption, const char* text);

[[noreturn]] void exitProcess(int code);

}  // namespace plat
