/*
 * LoadParentConfig parses the file and, depending on the root, takes settings from the first array
 * element or hands the raw text to LoadLineForm. The two flags are atomics and the two strings
 * share g_textMu, so a reader during a load can meet a new game id beside an old server name. Each
 * key is checked by itself: a bad or absent one does not stop the others.
 */
#include "foundation/globals/ParentConfig.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "foundation/FileUtil.h"
#include "foundation/globals/NumberText.h"
#include "foundation/globals/ProgramDir.h"

namespace quarn {

std::atomic<std::int32_t> g_GameId{0};
std::atomic<bool> g_bVerifySdk{false};

namespace {
std::mutex g_textMu;
std::string g_sSdkVerifyURL;
std::string g_sServerName;

// Takes the digits between the key and the next comma. For a line starting
// {"nPlateformId":37,"a":1} the remainder after the key is 37,"a":1} and the id becomes 37.
// Without the key the current id stays; with the key but no comma after the number, the id is set
// to 0.
void LoadLineForm(const std::string& text, const std::filesystem::path& file) {
  std::string line = text.substr(0, text.find('\n'));
  size_t at = line.find("nPlateformId");
  if (at == std::string::npos) return;
  // 14 is the 12 letters of the key plus the closing quote and the colon; a blank after the colon
  // is trimmed by the parser.
  std::string rest = at + 14 <= line.size() ? line.substr(at + 14) : std::string();
  size_t comma = rest.find(',');
  std::int32_t id = comma == std::string::npos ? 0 : StrToIntDef(rest.substr(0, comma), 0);
  if (comma == std::string::npos || !ParseInt32(rest.substr(0, comma)))
    OutErrorLog("Config.json: nPlateformId in the first line of " + file.string() +
                " is not a number followed by a comma, game id 0");
  g_GameId.store(id);
}
}  // namespace

// Returns a copy made under the lock, so a later load cannot change it under the caller.
std::string GetSdkVerifyURL() {
  std::lock_guard<std::mutex> g(g_textMu);
  return g_sSdkVerifyURL;
}

std::string GetParentServerName() {
  std::lock_guard<std::mutex> g(g_textMu);
  return g_sServerName;
}

void LoadParentConfig() { LoadParentConfig(ProgramPath("../Config.json")); }

void LoadParentConfig(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  std::string text;
  if (!ReadFileBytes(file.string(), text)) {
    OutErrorLog("Config.json: cannot read " + file.string());
    return;
  }
  // The last argument turns exceptions off; a parse error comes back as a discarded value.
  nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    OutErrorLog("Config.json: " + file.string() + " is not valid JSON, settings kept");
    return;
  }
  if (!root.is_array()) {
    LoadLineForm(text, file);
    return;
  }
  if (root.empty()) return;
  const nlohmann::json& o = root[0];
  if (!o.is_object()) {
    OutErrorLog("Config.json: the first element of " + file.string() + " is not an object");
    return;
  }
  auto bad = [&](const char* key) {
    OutErrorLog(std::string("Config.json: \"") + key + "\" has the wrong type, kept");
  };
  if (auto it = o.find("bVerifySdk"); it != o.end()) {
    if (it->is_boolean()) g_bVerifySdk.store(it->get<bool>()); else bad("bVerifySdk");
  }
  if (auto it = o.find("nPlateformId"); it != o.end()) {
    // The range is checked in 64 bits before narrowing. A value such as 37.0 is a float to the
    // parser and counts as the wrong type.
    if (it->is_number_integer() && it->get<std::int64_t>() >= INT32_MIN &&
        it->get<std::int64_t>() <= INT32_MAX)
      g_GameId.store(static_cast<std::int32_t>(it->get<std::int64_t>()));
    else
      bad("nPlateformId");
  }
  std::lock_guard<std::mutex> g(g_textMu);
  if (auto it = o.find("sVerifyUrl"); it != o.end()) {
    if (it->is_string()) g_sSdkVerifyURL = it->get<std::string>(); else bad("sVerifyUrl");
  }
  if (auto it = o.find("sServerName"); it != o.end()) {
    if (it->is_string()) g_sServerName = it->get<std::string>(); else bad("sServerName");
  }
}

}  // namespace quarn
