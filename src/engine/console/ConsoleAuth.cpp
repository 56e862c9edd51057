/*
 * Makes the console's token, writes it to its file, and checks a request's token, Host and Origin
 * by plain comparison, without keeping any state between calls.
 */
#include "engine/console/ConsoleAuth.h"


#include <cstdio>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/RandomText.h"

namespace quarn {

std::string NewConsoleToken() { return RandomHexText(32); }

bool WriteConsoleTokenFile(const std::string& path, const std::string& token) {
  std::string err;
  if (!WriteFileAtomic(path, token + "\n", 0600, &err)) {
    OutErrorLog("web console: token file not written: " + err);
    return false;
  }
  return true;
}

bool ConsoleTokenMatches(std::string_view given, std::string_view token) {
  if (token.empty() || given.size() != token.size()) return false;
  unsigned char diff = 0;
  // Gathers the differing bits of every pair without leaving early, so the time does not tell
  // where the first mismatch stands; the equal sizes checked above keep both indexes in range.
  for (std::size_t i = 0; i < token.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ token[i]);
  return diff == 0;
}

bool ConsoleHostAllowed(std::string_view host, int port) {
  std::string p = ":" + std::to_string(port);
  return host == "127.0.0.1" + p || host == "localhost" + p;
}

bool ConsoleOriginAllowed(std::string_view origin, int port) {
  if (origin.empty()) return true;
  std::string p = ":" + std::to_string(port);
  return origin == "http://127.0.0.1" + p || origin == "http://localhost" + p;
}

std::string ConsoleWho(std::string_view remoteAddr, int remotePort, std::string_view user) {
  std::string u;
  for (char c : user) {
    if (u.size() >= 32) break;
    // Blanks, control characters and non-ASCII bytes drop out: "a b" becomes "ab". The limit of 32
    // counts the kept characters only.
    if (c > 32 && c < 127) u += c;
  }
  std::string who = std::string(remoteAddr) + ":" + std::to_string(remotePort);
  return u.empty() ? who : u + "@" + who;
}

}  // namespace quarn
