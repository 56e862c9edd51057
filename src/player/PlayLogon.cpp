// The player's way into the world: the login notice and its confirmation,
// the entry sequence of sends, and the settings text of map changes.
#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "engine/startup/Placeholders.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/LogThrottle.h"
#include "foundation/TextCoding.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/body/Body.h"
#include "items/client/ClientConfig.h"
#include "items/bag/Bagt.h"
#include "player/PlayObject.h"
#include "player/move/PlayScriptSkills.h"
#include "player/PlayOperate.h"
#include "world/abil/MyAbil.h"
#include "world/creature/TimesTask.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// A client that never confirms the notice is sent away after this long.
constexpr Tick kNoticeWaitMs = 60000;
// The notice reply is a small JSON object of table versions.
constexpr std::size_t kMaxNoticeReplyBytes = 64 * 1024;
// The soft-close code of a refused (black-listed) entry.
constexpr std::uint8_t kBlackListSoftClose = 3;
constexpr std::int32_t kBlackListNoticeLines = 3;
constexpr const char* kBlackListText = "您的账号或角色已被服务器封禁！！！";

// The play-setup bits of m_SysVal[0], bit 0 first.
constexpr const char* kClienSetupKeys[] = {"AllowGroup",    "AllowAdd",   "AllowDeal",
                                           "AllowChallenge", "AllowShow",  "AllowGGroup",
                                           "ShowShiZhuang", "ShowShenMo", "VIPPaiMai"};

// RM_ idents lie in one band; everything else a client may have sent.
bool IsObjectMessage(std::int32_t id) { return id >= 10000 && id <= 33050; }


std::string Dump(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// Added to a map's player list: at its login, and again at every change
// of map. Only a player that has not entered yet starts the login notice;
// one that has entered keeps its state (a map change is no second login).
void TPlayObject::Init() {
  if (!IWorldPlayer::m_boReadyRun) {
    IWorldPlayer::m_boLoginNoticeOK = false;
    m_dwNoticeStartTick = 0;
  }
  LinkDirectory();
}

// The login notice: sent on the first call; the client's CM_LOGINNOTICEOK
// lets the player enter. Meanwhile other client requests are dropped and
// object messages are held for the first run. Closes are honoured.
void TPlayObject::RunNotice() {
  if (RunCloses()) return;
  if (!SendsAllowed()) {
    IWorldPlayer::m_boLoginNoticeOK = true;
    return;
  }
  const Tick now = GetTickCount64();
  if (m_dwNoticeStartTick == 0) {
    m_dwNoticeStartTick = now == 0 ? 1 : now;
    m_boLoginNoticeSent = true;
    SendNotice();
  } else if (TickSince(now, m_dwNoticeStartTick) >= kNoticeWaitMs) {
    OutErrorLogF("[TPlayObject] %s (%s) did not confirm the login notice within %llu s; sent away",
                 m_sCharName.c_str(), m_sUserID.c_str(), static_cast<unsigned long long>(kNoticeWaitMs / 1000));
    Leave("login notice not confirmed");
    return;
  }
  TProcessMessage msg;
  bool boThread = false;
  while (uMsg->GetMessage(msg, 0, boThread)) {
    if (msg.wIdent == CM_LOGINNOTICEOK) {
      LoginNoticeOK(msg.sMsg);
      return;
    }
    if (IsObjectMessage(msg.wIdent)) m_HeldMsgs.push_back(std::move(msg));
  }
}

void TPlayObject::LoginNoticeOK(const std::string& body) {
  nlohmann::json versions = nlohmann::json::object();
  if (body.size() > kMaxNoticeReplyBytes) {
    OutErrorLogFromF("notice reply too long", m_sAccount,
                     "[TPlayObject] notice reply of %s too long (%zu bytes); versions ignored", m_sUserID.c_str(),
                     body.size());
  } else if (!body.empty()) {
    const std::size_t first = body.find_first_not_of(" \t\r\n");
    const std::string text =
        first != std::string::npos && body[first] == '{' ? GbkToUtf8(body) : DeCodeString(body);
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_object())
      versions = std::move(j);
    else
      OutErrorLogFromF("malformed notice reply", m_sAccount, "[TPlayObject] malformed notice reply of %s; versions ignored",
                       m_sUserID.c_str());
  }
  auto clientVersion = [&](const std::string& name) -> std::string {
    for (auto it = versions.begin(); it != versions.end(); ++it)
      if (SameTextAscii(it.key(), name)) return it->is_string() ? it->get<std::string>() : it->dump();
    return {};
  };
  // The machine data of the reply; on the cross server the player keeps
  // what its home server read.
  const TGameConfig* kfCfg = g_DataConfig.Get();
  if (!kfCfg || kfCfg->nKuafuServer != 1) {
    m_nModeType = Str_ToInt(clientVersion("platform"), 0);
    m_nMACID = clientVersion("macid");
    m_nCPUID = clientVersion("cpuid");
    m_nHDDID = clientVersion("hddid");
  }
  for (const std::string& name : g_ClientConfig.Names()) {
    bool send = SameTextAscii(name, "cfg_groupbuff");
    if (!send && (SameTextAscii(name, "cfg_npclist") || SameTextAscii(name, "cfg_serverItemCfg")))
      send = clientVersion(name) != g_ClientConfig.GetValue(name);
    if (send) SendDefMessage(SM_CLIENTCONFIG, 0, 0, 0, 0, g_ClientConfigValue.GetValue(name));
  }
  IWorldPlayer::m_boLoginNoticeOK = true;
  m_dwSleepTick = GetTickCount64();
}

// The entry into the world on a home server.
void TPlayObject::UserLogon() {
  if (!m_boDummyObject && !m_boNonePlay) {
    if (TPlayLoginBlackCheck black = PlayLoginBlackCheck()) {
      if (black(*this)) {
        OutDebugLogF(">>UserLogon: %s (%s) is on the black list", m_sCharName.c_str(), m_sAccount.c_str());
        SendDefMessage(SM_BINDHUM, 0, 0, 0, 0, kBlackListText);
        for (int i = 0; i < kBlackListNoticeLines; ++i) SysMsg(std::string(kBlackListText), c_Red, t_Hint);
        m_boReconnection = true;
        m_boSoftClose = kBlackListSoftClose;
        return;
      }
    } else {
      NotPresent("back-office lists", "the login black list (nobody is refused)");
    }
  }
  Initialize();
  // The worn equipment's log-on step (suits, extras, timed items ageing
  // while away) comes before the abilities and items are sent.
  BodyLogon();
  ItemsLogonCountDown();
  if (SendsAllowed()) {
    SendDefMessage(SM_NEWMAP, m_nIdx, m_nCurrX, m_nCurrY, 0, m_sMapName);
    SendLogon();
    SendDefMessage(SM_SENDSERVERCONFIG, 0, 0, 0, 0, ServerConfig());
    SendAbility(true);
    SendBagItems();
    SendUseItems();
    SendMyMagic();
    SendGoldChanged();
    SendWeightChanged();
    ClientSendPlaySetup();
  }
  // The timed tasks a save or a pause kept come back before the log-on
  // steps and "@Login" run, so those see them and add to them.
  if (m_TimesTask) m_TimesTask->LoadTask();
  RunPlaySteps(TPlayStepKind::Logon, *this);
  FuncNpcCallEx("@Login", {});
  m_dwLogonTick = GetTickCount64();
  m_dLogonTime = GetUnixTime();
  // Natural recovery counts from the log-in: its first accounting adds the
  // time since then to the HP and MP counters, not the clock's whole age.
  m_dwHPMPTick = static_cast<std::int64_t>(m_dwLogonTick);
  // The record was just loaded: the first periodic save is one interval on.
  IWorldPlayer::m_dwSaveRcdTick = m_dwLogonTick;
}

// SM_LOGON: number, cell and direction, with the description record as
// the player itself sees it, sent as its bytes.
void TPlayObject::SendLogon() {
  TDefaultMessage dm = MakeDefaultMsg(SM_LOGON, m_nIdx, m_nCurrX, m_nCurrY, m_btDirection);
  SendRecord(&dm, GetCharDesc(0, this, true));
}

void TPlayObject::SendAbility(bool boTrigger) {
  if (SendsAllowed()) {
    TDefaultMessage dm = MakeDefaultMsg(SM_ABILITY, 0, 0, 0, 0);
    SendSocket(&dm, uAbil->GetAbil(false, m_sUserID));
  }
  // The cross server's copy follows while travelling (dropped while the
  // trip's start is under way).
  if (m_boKuafu) m_kuafuManager.SendAbilToKuafu(false);
  if (boTrigger) FuncNpcCallEx("@SendAbility", {});
}


void TPlayObject::SendBagItems() {
  SendDefMessage(SM_BAGITEMS, Bagt().Count(), 0, 0, 0, Bagt().ToClient());
}

void TPlayObject::SendUseItems() {
  // The worn items of the shown page as client JSON objects, like the bag's.
  std::int32_t nCount = 0;
  const std::string items = Bodyt().toClient("[]", nCount);
  SendDefMessage(SM_SENDUSEITEMS, nCount, 0, 0, 0, items);
}

void TPlayObject::SendMyMagic() {
  nlohmann::ordered_json arr = nlohmann::ordered_json::array();
  for (const TSaveUserMagic& m : m_MagicList) {
    nlohmann::ordered_json j;
    j["MagicID"] = m.wMagIdx;
    j["Level"] = m.btLevel;
    j["LevelUp"] = m.btLevelUp;
    j["TranPoint"] = m.nTranPoint;
    j["Key"] = m.btKey;
    arr.push_back(std::move(j));
  }
  SendDefMessage(SM_SENDMYMAGIC, static_cast<std::int64_t>(m_MagicList.size()), 0, 0, 0, Dump(arr));
  // The client knows its skills from here: a cool-down change after this,
  // even one before the player's first run, is told to it.
  m_nSkillCdGenSeen = SkillCdGeneration();
}

void TPlayObject::SendGoldChanged() {
  const auto gold = static_cast<std::uint64_t>(m_nGold);
  SendDefMessage(SM_GOLDCHANGED, static_cast<std::int64_t>(gold & 0xFFFFFFFFu), static_cast<std::int64_t>(gold >> 32),
                 0, 0, {});
}

void TPlayObject::SendWeightChanged() {
  const TAbility& a = uAbil->m_WAbil;
  SendDefMessage(SM_WEIGHTCHANGED, a.Weight, a.WearWeight, a.HandWeight, 0, {});
}

void TPlayObject::ClientSendPlaySetup() {
  const std::uint32_t bits = m_SysVal[0];
  nlohmann::ordered_json j;
  for (std::size_t i = 0; i < std::size(kClienSetupKeys); ++i) j[kClienSetupKeys[i]] = (bits >> i) & 1u;
  SendDefMessage(SM_PLAYSETUP, bits, 0, 0, 0, Dump(j));
}

std::string TPlayObject::ServerConfig() {
  nlohmann::ordered_json j;
  j["MapName"] = m_sMapName;
  j["MapTitle"] = m_PEnvir ? m_PEnvir->sMapDesc : std::string();
  if (const TGameConfig* cfg = g_DataConfig.Get()) j["ServerName"] = cfg->sServerName;
  return Dump(j);
}

void TPlayObject::NotifyWeather() {
  if (m_PEnvir && m_PEnvir->ValidEnvir()) m_PEnvir->NotifyPlayerWeather(this);
}

void TPlayObject::AfterMapEntered() {
  RefUserName(this, GetHeadShow(true));
  RefreshSelfFeature();
  NotifyWeather();
}

void TPlayObject::SendServerconfig() {
  if (SendsAllowed()) SendDefMessage(SM_SENDSERVERCONFIG, 0, 0, 0, 0, ServerConfig());
}

}  // namespace quarn
