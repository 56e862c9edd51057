// The dialog entry points of the client: a click on an NPC, a selection on
// its page and a click on a script button. Every label a client names is
// checked against what the server showed it before it runs.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/wire/SixBitCoding.h"
#include "player/DialogLinks.h"
#include "player/NpcDialogParams.h"
#include "player/PlayJson.h"
#include "player/PlayObject.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldNpc.h"

namespace quarn {

namespace {

// While this is on, an "@diyfunc_" label must be found among the player's stored buttons; switched
// off, the prefix alone lets it through. One switch serves all players, whose world threads may
// differ, hence the atomic.
std::atomic<bool> g_CheckDiyFuncButtons{true};

// A client body is JSON, plain or in the 6-bit coding.
bool ParseDialogJson(const std::string& sMsg, nlohmann::json& out) {
  // The length is checked before decoding and parsing, so an oversized body costs neither.
  if (sMsg.size() > kMaxDialogText * 4) return false;
  std::size_t i = sMsg.find_first_not_of(" \t");
  // A first non-blank "{" marks plain JSON; anything else, blank text included, goes through the
  // decoder.
  std::string text = (i != std::string::npos && sMsg[i] == '{') ? sMsg : DeCodeString(sMsg);
  // With exceptions turned off, malformed text yields a discarded value, which fails the object
  // test below.
  out = nlohmann::json::parse(text, nullptr, false);
  return out.is_object();
}

// ClientMerchantDlgSelect joins label and input with "\r", so a break inside either part would
// blur where the label ends.
bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// Controls of one dialog submission kept per kind; the rest are dropped.
constexpr std::size_t kMaxNpcParamsPairs = 64;

// The (id, value) pairs of one control array of the submission.
void ReadNpcParamsPairs(const nlohmann::json& j, const char* key, TNpcParamsJson::TPairs& out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array()) return;
  for (const nlohmann::json& e : *it) {
    // Only kept pairs count towards the limit: entries that are not objects are skipped, while an
    // object lacking "id" or "value" is kept with empty text.
    if (out.size() == kMaxNpcParamsPairs) break;
    if (!e.is_object()) continue;
    out.emplace_back(PlayJsonText(e, "id"), PlayJsonText(e, "value"));
  }
}

// The submission's controls ("commonInput", "CheckBox", "Slider",
// "MenuItem") and its numbers ("InputInt", up to ten; others read 0).
void TakeNpcDialogParams(const nlohmann::json& j, TPlayTextVarFields& f) {
  // Each submission gets a new object instead of changing the last one, so a holder of the earlier
  // shared pointer keeps consistent contents.
  auto params = std::make_shared<TNpcParamsJson>();
  params->commonInput = PlayJsonText(j, "commonInput");
  ReadNpcParamsPairs(j, "CheckBox", params->CheckBox);
  ReadNpcParamsPairs(j, "Slider", params->Slider);
  ReadNpcParamsPairs(j, "MenuItem", params->MenuItem);
  f.m_NPCParamsJson = std::move(params);
  // Cleared before the early return, so a submission without "InputInt" cannot leave the previous
  // numbers behind.
  f.m_InputInt.fill(0);
  auto it = j.find("InputInt");
  if (it == j.end() || !it->is_array()) return;
  std::size_t i = 0;
  for (const nlohmann::json& e : *it) {
    if (i == f.m_InputInt.size()) break;
    std::int64_t v = 0;
    // The library also reports unsigned numbers as integers, so they are tested first; a value
    // above the signed 64-bit range would otherwise be converted to a wrong one.
    if (e.is_number_unsigned())
      v = e.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX) ? static_cast<std::int64_t>(e.get<std::uint64_t>()) : 0;
    else if (e.is_number_integer())
      v = e.get<std::int64_t>();
    // Each entry uses up its slot even when unusable, which keeps the positions aligned: ["a", 7,
    // 5000000000] gives 0, 7, 0.
    f.m_InputInt[i++] = v >= INT32_MIN && v <= INT32_MAX ? static_cast<std::int32_t>(v) : 0;
  }
}

// The "UserID" of a click or a selection names the NPC, as on the page the
// server sent (and as a buy request names its merchant); the NPC itself is
// found by "index". A request without one is taken as it is; one that names
// another NPC than the index is refused.
bool RequestNamesNpc(const std::string& sUserID, const IWorldNpc* npc) {
  return sUserID.empty() || sUserID == npc->NpcUserID();
}

bool StartsWithNoCase(const std::string& s, const char* prefix) {
  const std::string p(prefix);
  return s.size() >= p.size() && UpperAscii(s.substr(0, p.size())) == UpperAscii(p);
}

}  // namespace

void TPlayObject::SetCheckDiyFuncButtons(bool on) { g_CheckDiyFuncButtons = on; }

// Decides whether a selected label may run. The dice label is tried last and cleared on a match,
// so it works once; a label the page itself offers leaves it pending.
bool TPlayObject::LableIsCanJmp(const std::string& sLabel) {
  if (sLabel.empty()) return false;
  const std::string up = UpperAscii(sLabel);
  if (up == "@MAIN" || up == "@EXIT") return true;
  if (PageOffersLabel(m_NPCSayMsg, sLabel)) return true;
  if (!m_sPlayDiceLabel.empty() && up == UpperAscii(m_sPlayDiceLabel)) {
    m_sPlayDiceLabel.clear();
    return true;
  }
  return false;
}

// Two reserved indexes give the manager and function NPCs and set boSystem, which tells the caller
// to skip the distance check. Other indexes are looked up on the player's map; without a map the
// result is null.
IWorldNpc* TPlayObject::DialogNpc(std::int32_t nIndex, bool& boSystem) {
  boSystem = false;
  if (nIndex == kManagerNpcIndex) {
    boSystem = true;
    return ManageNpc();
  }
  if (nIndex == kFunctionNpcIndex) {
    boSystem = true;
    return FunctionNpc();
  }
  return m_PEnvir ? PlayerScriptHost().FindMapNpc(m_PEnvir, nIndex) : nullptr;
}

bool TPlayObject::NpcInTalkRange(IWorldNpc* npc, bool boSameMapOnly) {
  TEnvirnoment* envir = nullptr;
  std::int32_t x = 0, y = 0;
  if (!PlayerScriptHost().NpcPlace(npc, envir, x, y)) return false;
  if (envir != m_PEnvir) return false;
  if (boSameMapOnly) return true;
  // Each axis is compared separately, so the reach is a square around the player, with its edge
  // included.
  return std::abs(x - m_nCurrX) <= kNpcTalkRange && std::abs(y - m_nCurrY) <= kNpcTalkRange;
}

void TPlayObject::ClientClickNPC(const std::string& sMsg, int nType) {
  nlohmann::json j;
  std::int64_t index = 0;
  if (!ParseDialogJson(sMsg, j) || !PlayJsonInt(j, "index", index)) {
    OutDebugLog("[TPlayObject] ClientClickNPC: unreadable request of " + m_sCharName);
    return;
  }
  const std::string uid = PlayJsonText(j, "UserID");
  if (!m_PEnvir) return;
  IWorldNpc* npc = PlayerScriptHost().FindMapNpc(m_PEnvir, static_cast<std::int32_t>(index));
  // Validity is tested first because the range check hands the pointer to the script host. Click
  // type 1 needs only the same map, not nearness.
  if (!ValidNpc(npc) || !NpcInTalkRange(npc, nType == 1)) return;
  if (!RequestNamesNpc(uid, npc)) {
    OutDebugLog("[TPlayObject] ClientClickNPC: request of " + m_sCharName + " names another NPC than its index");
    return;
  }
  m_NPC = npc;
  // "@ClickNPC" runs first, and a true result ends the click there; otherwise the NPC's own click
  // handling follows.
  if (FuncNpcCallEx("@ClickNPC", {std::to_string(index)}).Truth()) return;
  PlayerScriptHost().Click(npc, this);
}

void TPlayObject::ClientMerchantDlgSelect(const std::string& sMsg) {
  nlohmann::json j;
  std::int64_t index = 0;
  if (!ParseDialogJson(sMsg, j) || !PlayJsonInt(j, "index", index)) {
    OutDebugLog("[TPlayObject] ClientMerchantDlgSelect: unreadable request of " + m_sCharName);
    return;
  }
  const std::string uid = PlayJsonText(j, "UserID");
  const std::string act = PlayJsonText(j, "Act");
  const std::string input = PlayJsonText(j, "Input");
  if (act.empty() || act.size() > kMaxDialogText || input.size() > kMaxDialogText || HasLineBreak(act) ||
      HasLineBreak(input)) {
    OutDebugLog("[TPlayObject] ClientMerchantDlgSelect: label or input of " + m_sCharName + " refused");
    return;
  }
  bool boSystem = false;
  IWorldNpc* npc = DialogNpc(static_cast<std::int32_t>(index), boSystem);
  if (!ValidNpc(npc)) {
    // An NPC that is no longer valid makes the client close its page; the other refusals here only
    // write a log line.
    SendNpcClose(uid);
    return;
  }
  if (!RequestNamesNpc(uid, npc)) {
    OutDebugLog("[TPlayObject] ClientMerchantDlgSelect: request of " + m_sCharName +
                " names another NPC than its index");
    return;
  }
  if (!boSystem && !NpcInTalkRange(npc, false)) {
    OutDebugLog("[TPlayObject] ClientMerchantDlgSelect: " + m_sCharName + " is not near the NPC");
    return;
  }
  // Checked after the NPC tests because a match can use up the dice label, which a request refused
  // earlier must not do.
  if (!LableIsCanJmp(act)) {
    OutDebugLog("[TPlayObject] ClientMerchantDlgSelect: label " + act + " of " + m_sCharName + " was not offered");
    return;
  }
  // Stored before the selection runs, so the script reads the controls of this submission, not
  // those of the last.
  TakeNpcDialogParams(j, *this);
  // Label "@buy" with input "3" is passed as "@buy", a carriage return and "3"; without input the
  // label goes alone.
  PlayerScriptHost().UserSelect(npc, this, input.empty() ? act : act + "\r" + input);
}

// Runs a script button's label once one of several grounds allows it. Unlike in the NPC requests,
// "UserID" here must name the player, if present.
void TPlayObject::ClientClickNewbutton(const std::string& sMsg) {
  nlohmann::json j;
  std::int64_t index = 0, subid = 0;
  if (!ParseDialogJson(sMsg, j) || !PlayJsonInt(j, "index", index)) {
    OutDebugLog("[TPlayObject] ClientClickNewbutton: unreadable request of " + m_sCharName);
    return;
  }
  // The result is ignored because "subid" is optional: when absent it stays 0 and the button key
  // ends in "#0".
  PlayJsonInt(j, "subid", subid);
  const std::string uid = PlayJsonText(j, "UserID");
  const std::string act = PlayJsonText(j, "Act");
  if (!uid.empty() && uid != m_sUserID) {
    OutDebugLog("[TPlayObject] ClientClickNewbutton: request of " + m_sCharName + " names another player");
    return;
  }
  if (act.empty() || act.size() > kMaxDialogText || HasLineBreak(act)) {
    OutDebugLog("[TPlayObject] ClientClickNewbutton: label of " + m_sCharName + " refused");
    return;
  }
  bool allowed = false;
  if (!m_sPlayDiceLabel.empty() && UpperAscii(act) == UpperAscii(m_sPlayDiceLabel)) {
    m_sPlayDiceLabel.clear();
    allowed = true;
  } else if (StartsWithNoCase(act, "@Message_") || StartsWithNoCase(act, "@_Diary")) {
    allowed = true;
  } else if (StartsWithNoCase(act, "@diyfunc_") && !g_CheckDiyFuncButtons) {
    allowed = true;
  } else {
    // Index 3 with subid 2 looks up "3#2"; the label must then appear in the content stored for
    // that button.
    auto it = m_BtnNpcCallList.find(std::to_string(index) + "#" + std::to_string(subid));
    allowed = it != m_BtnNpcCallList.end() && PageOffersLabel(it->second, act);
  }
  if (!allowed) {
    OutDebugLog("[TPlayObject] ClientClickNewbutton: label " + act + " of " + m_sCharName + " was not offered");
    return;
  }
  bool boSystem = false;
  // Index 0 stands for a button tied to no particular NPC and goes to the function NPC.
  IWorldNpc* npc = index == 0 ? FunctionNpc() : DialogNpc(static_cast<std::int32_t>(index), boSystem);
  if (!ValidNpc(npc)) return;
  PlayerScriptHost().UserSelect(npc, this, act);
}

// Integers become decimal text, so 12 and "12" read alike; a missing key or another type gives
// empty text.
std::string PlayJsonText(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
  return {};
}

// Accepts an integer or a string that is wholly a decimal number: "12" passes, "12a" fails. A
// refused string may already have changed out.
bool PlayJsonInt(const nlohmann::json& j, const char* key, std::int64_t& out) {
  auto it = j.find(key);
  if (it == j.end()) return false;
  if (it->is_number_integer()) {
    out = it->get<std::int64_t>();
    return true;
  }
  if (it->is_string()) {
    const std::string s = it->get<std::string>();
    char* end = nullptr;
    out = std::strtoll(s.c_str(), &end, 10);
    // An empty string also stops at its terminator, so it needs its own test or it would pass as
    // 0.
    return !s.empty() && end && *end == 0;
  }
  return false;
}

}  // namespace quarn
