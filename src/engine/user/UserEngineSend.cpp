// Engine-wide sends: coded once and sent per gate, or queued per player.
#include <atomic>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/user/UserEngine.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn {

using ojson = nlohmann::ordered_json;

namespace {
// Bytes that are not valid UTF-8 come out as U+FFFD. The library's default handler would throw on
// them, so one badly coded name or text would abort the whole send. Indent -1 keeps the JSON on
// one line.
std::string Dump(const ojson& j) { return j.dump(-1, ' ', false, ojson::error_handler_t::replace); }
}  // namespace

// Takes plain text and codes it once for all gates. The length is set after coding because nLength
// counts the coded bytes, not those of sMsg. An empty sMsg skips the coding and goes out as a bare
// header with nLength 0.
void TUserEngine::SendWorldBaroadCast(std::int32_t nIdent, std::int64_t nParam1, std::int64_t nParam2,
                                      std::int64_t nParam3, std::int64_t nParam4, std::string_view sMsg) {
  TDefaultMessage h = MakeDefaultMsg(static_cast<std::uint16_t>(nIdent), nParam1, nParam2, nParam3, nParam4);
  std::string text = sMsg.empty() ? std::string() : EncodeString(sMsg);
  h.nLength = static_cast<std::int32_t>(text.size());
  h.nIsZlib = 0;
  if (m_Gate) m_Gate->SendWorldMsg(h, text);
}

// Expects text that has already been through EncodeString, since it is passed on as it stands. The
// JSON overloads below therefore code before they call this.
void TUserEngine::SendWorldMsg(std::string_view sCodedMsg) {
  TDefaultMessage h = MakeDefaultMsg(SM_SYSMESSAGE, 0, 0, 0, 0);
  h.nLength = static_cast<std::int32_t>(sCodedMsg.size());
  h.nIsZlib = 0;
  if (m_Gate) m_Gate->SendWorldMsg(h, sCodedMsg);
}

void TUserEngine::SendSystemMsg(const TChatMsg& chat) {
  ojson j;
  j["Msg"] = chat.sMsg;
  j["FColor"] = chat.nFColor;
  j["BColor"] = chat.nBColor;
  j["Type"] = chat.nClientType;
  j["Y"] = chat.nY;
  // The JSON goes in uncoded because SendWorldBaroadCast does the coding; calling EncodeString
  // here as well would code it twice.
  SendWorldBaroadCast(SM_SYSMESSAGE, 0, 0, 0, 0, Dump(j));
}

void TUserEngine::SendBroadCastMsg(std::string_view sMsg) {
  ojson j;
  j["Msg"] = std::string(sMsg);
  // One copy of the settings supplies both colours, so they belong together even if the live
  // settings change meanwhile.
  const TUserEngineSettings set = LiveSet();
  j["FColor"] = set.btRedMsgFColor;
  j["BColor"] = set.btRedMsgBColor;
  SendWorldMsg(EncodeString(Dump(j)));
}

void TUserEngine::SendBroadCastMsg(std::string_view sMsg, std::int32_t FColor, std::int32_t BColor,
                                   std::int32_t nType) {
  ojson j;
  j["Msg"] = std::string(sMsg);
  j["FColor"] = FColor;
  j["BColor"] = BColor;
  j["Type"] = nType;
  SendWorldMsg(EncodeString(Dump(j)));
}

void TUserEngine::SendBroadCastMsgOfFilter(std::string_view sMsg, std::int32_t FColor, std::int32_t BColor,
                                           std::int32_t nMsgType, std::string_view sSrcName, std::string_view sSrcID,
                                           std::int32_t nSendMsgType) {
  ojson j;
  j["Msg"] = std::string(sMsg);
  j["FColor"] = FColor;
  j["BColor"] = BColor;
  j["Type"] = 0;
  // The message type travels as "mt", and only when positive; "Type" stays 0 whatever nMsgType is.
  if (nMsgType > 0) j["mt"] = nMsgType;
  // 1 adds the sender even when the name is empty, 0 adds it only when there is a name, and other
  // values leave it out. With nSendMsgType 0 and an empty sSrcName, neither SendName nor SendId
  // appears.
  if (nSendMsgType == 1 || (nSendMsgType == 0 && !sSrcName.empty())) {
    j["SendName"] = std::string(sSrcName);
    j["SendId"] = std::string(sSrcID);
  }
  SendWorldMsg(EncodeString(Dump(j)));
}

// Reaches one map only, so it walks the players instead of using the gates. The JSON is built once
// before the lock is taken, and each player gets it without EncodeString being applied here. An
// empty map name sends nothing.
void TUserEngine::SendBroadCastMsg(std::string_view sMsg, std::int32_t FColor, std::int32_t BColor,
                                   std::string_view sMap, std::string_view sSendName, std::string_view sSendId) {
  if (sMap.empty()) return;
  ojson j;
  j["Msg"] = std::string(sMsg);
  j["FColor"] = FColor;
  j["BColor"] = BColor;
  j["Type"] = 0;
  j["SendName"] = std::string(sSendName);
  j["SendId"] = std::string(sSendId);
  const std::string text = Dump(j);
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (auto& [k, p] : m_PlayObjectList) {
    if (!p || p->Ghost() || p->MapName() != sMap) continue;
    p->SendDefMessage(SM_SYSMESSAGE, 0, 0, 0, 0, text);
  }
}

void TUserEngine::SendBroadCastMsg(std::string_view sMsg, int MsgType) {
  // Held for the whole walk, so AddPlayer and DelPlayer on other threads cannot change the table
  // under the iterator.
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (auto& [k, p] : m_PlayObjectList) {
    if (p->Ghost() || !p->ReadyRun() || p->DummyObject() || p->FilterGlobalMsg()) continue;
    p->SysMsg(sMsg, c_Red, MsgType);
  }
}

void TUserEngine::SendWorldTopChat(std::string_view sMsg, int FColor, int BColor, int iTime,
                                   std::string_view sSrcName, std::string_view sSrcID, int AType) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  // Unlike the SysMsg broadcast above, this neither leaves out dummies nor asks FilterGlobalMsg.
  for (auto& [k, p] : m_PlayObjectList)
    if (!p->Ghost() && p->ReadyRun()) p->SysTopChatMsg(sMsg, FColor, BColor, iTime, sSrcName, sSrcID, AType);
}

void TUserEngine::SendCustomMsg(std::string_view sMsg, int FColor, int BColor, int iX, int iY, std::string_view sMap) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (auto& [k, p] : m_PlayObjectList) {
    if (p->Ghost() || !p->ReadyRun()) continue;
    // An empty sMap means every map.
    if (!sMap.empty() && p->MapName() != sMap) continue;
    p->SendCustomMsg(sMsg, FColor, BColor, iX, iY);
  }
}

void TUserEngine::SendBroadCastReChargeConfig() {
  std::vector<IEnginePlayer*> list;
  // The lock is held only while the pointers are copied, so the sends below run without m_Lock.
  GetPlayerList(list);
  for (IEnginePlayer* p : list)
    if (!p->Ghost() && !p->DummyObject()) p->SendReChargeConfig();
}

namespace {
// Null until a source is set, and SendClientConfig then does nothing. Atomic because it is stored
// and loaded without a lock.
std::atomic<TClientConfigSource> g_clientConfigSource{nullptr};
}  // namespace

void SetClientConfigSource(TClientConfigSource source) { g_clientConfigSource.store(source); }

// Param of a table copy pushed to the players online after a reload (the
// copies sent at log-on carry 0).
constexpr std::int64_t kClientConfigPushed = 1;

void TUserEngine::SendClientConfig(std::string_view sLabel) {
  // Loaded once, so the null test and the call use the same source even if another thread replaces
  // it in between.
  TClientConfigSource source = g_clientConfigSource.load();
  std::string copy;
  if (!source || !source(sLabel, copy)) return;
  std::vector<IEnginePlayer*> list;
  GetPlayerList(list);
  for (IEnginePlayer* p : list)
    if (!p->Ghost() && !p->DummyObject()) p->SendDefMessage(SM_CLIENTCONFIG, 0, kClientConfigPushed, 0, 0, copy);
}

void TUserEngine::SendQuestMsg(std::string_view sQuestName) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (auto& [k, p] : m_PlayObjectList)
    if (!p->Death() && !p->Ghost()) p->SetQuest(sQuestName);
}

// Runs a label for the players on sMap. Here an empty sMap is not a wildcard: it matches only a
// player whose map name is empty. The sender is left out only when btself is 1.
void TUserEngine::GotoLabel(std::string_view sLabel, std::string_view sMap, IEnginePlayer* sender, int btself,
                            int btRange, bool boEx) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (auto& [k, p] : m_PlayObjectList) {
    if (p->MapName() != sMap) continue;
    if (btself == 1 && p == sender) continue;
    // The range is a square around the sender, edges included. With btRange 5 and the sender at
    // 100,100, a player at 105,95 is reached and one at 106,100 is not. A range of 0 or a null
    // sender covers the whole map.
    if (btRange > 0 && sender &&
        (std::abs(p->CurrX() - sender->CurrX()) > btRange || std::abs(p->CurrY() - sender->CurrY()) > btRange))
      continue;
    p->GotoLabel(sLabel, boEx);
  }
}

void TUserEngine::RefreshWhiteListIP() {
  if (m_Front) m_Front->PostMsg(TM_RefreshWhiteListIP, 0, nullptr);
}

}  // namespace quarn
