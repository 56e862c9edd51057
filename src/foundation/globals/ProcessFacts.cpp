/*
 * Each call asks the system afresh and keeps no state; a failed query yields an empty string or 0
 * rather than an error, and IsServerRun is then false.
 */
#include "foundation/globals/ProcessFacts.h"

#include <cstdio>
#include <fstream>
#include <pwd.h>
#include <random>
#include <sys/random.h>
#include <unistd.h>

#include "foundation/FileUtil.h"

namespace quarn {

std::string GetFileVersion() { return kServerFileVersion; }

std::string GetProcessUser() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf may give -1 for no fixed limit, hence the fallback size.
  std::string buf(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
  passwd pw{};
  passwd* out = nullptr;
  // A user id without an account entry returns 0 with out left null, so both are checked. pw_name
  // points into buf and is copied into the result before buf goes.
  if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &out) != 0 || !out || !out->pw_name)
    return {};
  return out->pw_name;
}

bool IsSystemAccountName(std::string_view name) {
  const std::string up = UpperAscii(name);
  return up == "SYSTEM" || up == "SYSTEM1";
}

bool IsServerRun() { return IsSystemAccountName(GetProcessUser()); }

std::uint64_t GetUsedMemory() {
  std::ifstream f("/proc/self/statm");
  std::uint64_t total = 0, resident = 0;
  // The first two fields of statm count pages, not bytes: 25600 resident pages of 4096 bytes give
  // 104857600.
  if (!(f >> total >> resident)) return 0;
  long page = ::sysconf(_SC_PAGESIZE);
  return resident * static_cast<std::uint64_t>(page > 0 ? page : 4096);
}

std::string GetGuid() {
  unsigned char b[16];
  if (::getrandom(b, sizeof b, 0) != static_cast<ssize_t>(sizeof b)) {
    std::random_device rd;
    for (auto& x : b) x = static_cast<unsigned char>(rd());
  }
  // Only the upper half of the byte is fixed: 0xAB becomes 0x4B.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  // The top two bits become 10, so the fourth group starts with 8, 9, A or B.
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // variant
  // The text takes 38 characters and the closing zero.
  char out[40];
  std::snprintf(out, sizeof out,
                "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
  return out;
}

}  // namespace quarn
