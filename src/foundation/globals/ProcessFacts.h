#pragma once
// Small facts about the running process: version, account, memory use
// and new GUIDs.
#include <cstdint>
#include <string>
#include <string_view>

namespace quarn {

// The server version shown to players and scripts.
constexpr const char* kServerFileVersion = "21.09.27.0";
std::string GetFileVersion();  // g_FileVersion

// The account name the process runs under; empty when it cannot be read.
std::string GetProcessUser();
// True for the account names "SYSTEM" and "SYSTEM1", letter case ignored.
bool IsSystemAccountName(std::string_view name);
// Whether the process runs under the system account (g_boServerRun).
bool IsServerRun();

// Resident memory of the process in bytes; 0 when it cannot be read.
std::uint64_t GetUsedMemory();

// A new random GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::string GetGuid();

}  // namespace quarn
