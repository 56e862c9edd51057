#pragma once
// Small facts about the running process: version, account, memory use,
// stack texts and new GUIDs.
#include <cstdint>
#include <string>
#include <string_view>

namespace quarn {

// The server version shown to players and scripts.
constexpr const char* kServerFileVersion = "21.09.27.0";
std::string GetFileVersion();  // g_FileVersion
// A program file's version: this platform keeps none in the file, so the
// current version text is returned.
std::string Quarn_GetFileVersion(std::string_view fileName);

// The account name the process runs under; empty when it cannot be read.
std::string GetProcessUser();
// True for the account names "SYSTEM" and "SYSTEM1", letter case ignored.
bool IsSystemAccountName(std::string_view name);
// Whether the process runs under the system account (g_boServerRun).
bool IsServerRun();

// Resident memory of the process in bytes; 0 when it cannot be read.
std::uint64_t GetUsedMemory();

// The stack of the calling thread (inside a handler: where it was caught),
// one frame a line.
std::string GetExceptStr();
// The stack of a thread by id (as from gettid): the calling thread's own
// stack; empty for other threads.
std::string GetThreadStackInfo(std::uint64_t nId);

// A new random GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::string GetGuid();

}  // namespace quarn
