#pragma once
// The parent configuration "../Config.json" that the launcher's installation
// provides: the platform identity of the game and the companion platform's
// address and server name.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace quarn {

extern std::atomic<std::int32_t> g_GameId;
extern std::atomic<bool> g_bVerifySdk;  // kept; nothing consults it
std::string GetSdkVerifyURL();          // g_sSdkVerifyURL
std::string GetParentServerName();      // g_sServerName

// Reads "../Config.json" below the program directory when it exists (or the
// given file). A JSON array's first object sets "bVerifySdk", "sVerifyUrl",
// "nPlateformId" and "sServerName"; any other root falls back to reading
// "nPlateformId" from the first line. Invalid JSON and values of the wrong
// type keep their current values and are logged.
void LoadParentConfig();
void LoadParentConfig(const std::filesystem::path& file);

}  // namespace quarn
