/*
 * Holds the process-wide hooks through which pets are saved and loaded, makes pet GUIDs, and codes
 * the variables text of a pet record. The GUID source is guarded by a mutex, while the links are
 * not, so they have to be set before other threads use them. ParsePetVars splits the text first
 * and unescapes each part afterwards, which is what lets escaped separators survive inside keys
 * and values.
 */
#include "companions/pet/PetLinks.h"

#include <mutex>

#include "foundation/Log.h"
#include "foundation/globals/ProcessFacts.h"

namespace quarn {

namespace {

TPetLinks& PetLinksStore() {
  // Built on first use, so it does not depend on the order in which global objects are
  // initialised.
  static TPetLinks links;
  return links;
}

std::mutex g_PetGuidMu;
std::function<std::string()> g_PetGuidSource;

int PetVarHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

void SetPetLinks(TPetLinks links) { PetLinksStore() = std::move(links); }
const TPetLinks& PetLinks() { return PetLinksStore(); }

std::string NewPetGUID() {
  std::string g;
  {
    // The source runs while the lock is held, so it must not call NewPetGUID or SetPetGuidSource
    // itself. An empty answer falls back to GetGuid.
    std::lock_guard<std::mutex> lk(g_PetGuidMu);
    if (g_PetGuidSource) g = g_PetGuidSource();
  }
  if (g.empty()) g = GetGuid();
  // Without the braces and dashes.
  std::string out;
  out.reserve(32);
  for (char c : g)
    if (c != '{' && c != '}' && c != '-') out += c;
  return out;
}

void SetPetGuidSource(std::function<std::string()> source) {
  std::lock_guard<std::mutex> lk(g_PetGuidMu);
  g_PetGuidSource = std::move(source);
}

std::string PetVarEscape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      // The escape sign must be escaped too, or a literal "%3B" in a value would come back as ";".
      case '%': out += "%25"; break;
      case ';': out += "%3B"; break;
      case '=': out += "%3D"; break;
      case ' ': out += "%20"; break;
      default: out += c;
    }
  }
  return out;
}

std::string PetVarUnescape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A "%" without two hexadecimal digits behind it stays as it is: "%3D" gives "=", but "%3" and
    // "%zz" are kept.
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = PetVarHexDigit(s[i + 1]), lo = PetVarHexDigit(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// "a=1;b;a=2" gives a the value "2" and b an empty one; empty items are passed over.
void ParsePetVars(const std::string& sVarStr, std::map<std::string, std::string>& out) {
  out.clear();
  std::size_t pos = 0;
  while (pos <= sVarStr.size()) {
    std::size_t end = sVarStr.find(';', pos);
    if (end == std::string::npos) end = sVarStr.size();
    const std::string item = sVarStr.substr(pos, end - pos);
    pos = end + 1;
    if (!item.empty()) {
      const std::size_t eq = item.find('=');
      std::string key = PetVarUnescape(item.substr(0, eq));
      std::string value = eq == std::string::npos ? std::string() : PetVarUnescape(item.substr(eq + 1));
      // The value is passed as a copy, because it is still needed below when the key exists
      // already.
      auto [it, added] = out.try_emplace(std::move(key), value);
      if (!added) {
        OutErrorLog("[TPetObject] duplicate variable " + it->first + " in a stored pet record; the last value is kept");
        it->second = std::move(value);
      }
    }
    if (end == sVarStr.size()) break;
  }
}

}  // namespace quarn
