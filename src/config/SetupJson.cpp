#include "config/SetupJson.h"

#include <arpa/inet.h>

#include <cstdint>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "config/ConfigRegistry.h"
#include "config/ConfigRules.h"
#include "config/GameConfig.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/files/TextLines.h"

namespace quarn {
namespace {

bool ValidPort(std::int32_t p) { return p >= 0 && p <= 65535; }

bool IsAddressLiteral(const std::string& a) {
  unsigned char buf[16];
  return ::inet_pton(AF_INET, a.c_str(), buf) == 1 || ::inet_pton(AF_INET6, a.c_str(), buf) == 1;
}

}  // namespace

bool DecodeSetupJsonBytes(std::string_view b, std::string& utf8, std::string* err) {
  auto starts = [&](std::string_view mark) { return b.substr(0, mark.size()) == mark; };
  using namespace std::string_view_literals;
  if (starts("\xFF\xFE\x00\x00"sv) || starts("\x00\x00\xFE\xFF"sv)) {
    if (err) *err = "UTF-32 text is not accepted";
    return false;
  }
  // Read as any text file is, refusing what a text file would forgive.
  if (HasUtf16Mark(b) && b.size() % 2) {
    if (err) *err = "odd number of bytes in UTF-16 text";
    return false;
  }
  TTextEncoding enc = TTextEncoding::Gbk;
  utf8 = DecodeTextBytes(b, &enc);
  if (enc == TTextEncoding::Utf8Bom && !IsValidUtf8(utf8)) {
    if (err) *err = "invalid UTF-8 text";
    return false;
  }
  return true;
}

TSetupJsonResult ReadSetupJson(const std::string& path, TGameConfig& c) {
  std::string bytes, err;
  if (!ReadFileBytes(path, bytes, &err)) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return TSetupJsonResult::Missing;
    OutErrorLog("Setup.json cannot be read: " + err);
    return TSetupJsonResult::Failed;
  }
  std::string text;
  if (!DecodeSetupJsonBytes(bytes, text, &err)) {
    OutErrorLog(path + ": " + err);
    return TSetupJsonResult::Failed;
  }
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    OutErrorLog(path + ": not a JSON object");
    return TSetupJsonResult::Failed;
  }
  bool ok = true;
  {
    auto db = doc.find(kJsonQuarnDB.name);
    c.boQuarnDBSection = db != doc.end() && db->is_object();
  }
  for (const TCfgKeyRef& ref : TConfigRegistry::Instance().All()) {
    const TCfgKey& k = *ref.desc;
    if (k.file != TCfgFile::Json) continue;
    auto sec = doc.find(k.section);
    if (sec == doc.end()) continue;
    if (!sec->is_object()) {
      OutErrorLog(path + ": section \"" + k.section + "\" is not an object");
      return TSetupJsonResult::Failed;
    }
    void* f = ref.Field(c);
    const std::string where = path + ": \"" + k.section + "\"." + ref.name;
    auto it = sec->find(ref.name);
    const bool keep = k.rule == TCfgRule::ReadOnly || k.port;
    if (it == sec->end() || it->is_null()) {
      if (keep) continue;
      if (k.type == TCfgValType::Text) static_cast<std::string*>(f)->clear();
      else CfgStoreInt(k, f, 0);
      continue;
    }
    if (k.type == TCfgValType::Text) {
      std::string v;
      if (it->is_string()) {
        v = it->get<std::string>();
      } else if (it->is_array()) {
        // A list of texts (the gate allow list) is kept comma-separated.
        for (auto& e : *it) {
          if (!e.is_string()) {
            v.clear();
            break;
          }
          v += (v.empty() ? "" : ",") + e.get<std::string>();
        }
        if (v.empty()) {
          OutErrorLog(where + ": expected a text or a list of texts; ignored");
          ok = false;
          continue;
        }
      } else {
        OutErrorLog(where + ": expected a text; ignored");
        ok = false;
        continue;
      }
      *static_cast<std::string*>(f) = k.shortLen ? CfgShortText(v, k.shortLen) : v;
      continue;
    }
    if (!it->is_number_integer()) {
      OutErrorLog(where + ": expected a whole number; ignored");
      ok = false;
      continue;
    }
    const bool huge = it->is_number_unsigned() && it->get<std::uint64_t>() > 0x7FFFFFFFull;
    std::int64_t v = huge ? std::int64_t{INT64_MAX} : it->get<std::int64_t>();
    if (v < INT32_MIN || v > INT32_MAX || (k.port && !ValidPort(static_cast<std::int32_t>(v)))) {
      OutErrorLog(where + ": number out of range; ignored");
      ok = false;
      continue;
    }
    if (k.port && v == 0) continue;
    CfgStoreInt(k, f, v);
  }
  return ok ? TSetupJsonResult::Loaded : TSetupJsonResult::Failed;
}

bool ValidateEndpoints(const TGameConfig& c) {
  bool ok = true;
  auto need = [&](const char* what, const std::string& addr, std::int32_t port) {
    if (addr.empty()) {
      OutErrorLog(std::string("Setup.json: the ") + what + " address is empty; the server cannot start");
      ok = false;
    }
    if (port <= 0 || port > 65535) {
      OutErrorLog(std::string("Setup.json: the ") + what + " port " + std::to_string(port) +
                  " is not usable; the server cannot start");
      ok = false;
    }
  };
  need("gate listener (Iocp-Service)", c.sGateAddr, c.nGatePort);
  need("database server (DGate-Service)", c.sDBAddr, c.nDBPort);
  need("session server (Ssid-Service)", c.sIDSAddr, c.nIDSPort);
  auto optional = [&](const char* what, std::int32_t port) {
    if (!ValidPort(port)) {
      OutErrorLog(std::string("Setup.json: the ") + what + " port " + std::to_string(port) + " is out of range");
      ok = false;
    }
  };
  optional("SQL database (QuarnDB-Config)", c.nQuarnDBPort);
  optional("console (Console-Service)", c.nConsolePort);
  optional("log server (Logger-Service)", c.nLogDBPort);
  if (!c.sGateAddr.empty() && !IsAddressLiteral(c.sGateAddr)) {
    OutErrorLog("Setup.json: the gate listener address \"" + c.sGateAddr + "\" is not an IP address");
    ok = false;
  }
  auto allow = c.GateAllowList();
  if (allow.empty()) {
    OutErrorLog("Setup.json: the gate allow list (IOCPAllowAddrs) is empty; no gate could connect");
    ok = false;
  }
  for (auto& a : allow)
    if (!IsAddressLiteral(a)) {
      OutErrorLog("Setup.json: the gate allow list holds \"" + a + "\", which is not an IP address");
      ok = false;
    }
  return ok;
}

}  // namespace quarn
