// The trip's messages in the player's queue: the dispatch table and the
// handlers of the simpler messages (moves, pick-ups, health, variables,
// balances, chat, the visitor's items).
#include "links/kuafu/KuafuMessages.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>
#include <optional>

#include "config/ConfigStore.h"
#include "engine/GateOutput.h"
#include "engine/MsgManage.h"
#include "engine/user/EnginePlayer.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/NumberText.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/StringLists.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "links/kuafu/KuafuStateRecords.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/PlayVar.h"
#include "player/items/PlayMoney.h"
#include "player/kuafu/KuafuManager.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureServices.h"
#include "world/creature/CreatureWorld.h"
#include "world/thread/AssistChat.h"

namespace quarn {

namespace {

// The worn slots a message of the home server may name (0..149).
constexpr std::int32_t kKuafuBodySlots = 150;

// Where a message arrives in normal operation.
enum class TKuafuSide { Home, Cross, Any };

using TKuafuHandler = void (*)(TPlayObject& p, const TProcessMessage& m);

// One line of the dispatch table below. It holds a string literal and a plain function pointer, so
// the whole table can be constexpr. OperateKuafuMsg compares side with the running server before
// it calls fn, so a handler need not check where it runs.
struct TKuafuMsgRow {
  std::int32_t wIdent;
  const char* sName;
  TKuafuSide side;
  TKuafuHandler fn;  // nullptr: dropped (a debug line) or read without effect
};

// Asks the configuration anew for each message. While no configuration is loaded the answer is
// false, so the process then counts as a home server.
bool KuafuMsgOnCross() {
  const TGameConfig* cfg = g_DataConfig.Get();
  return cfg && cfg->nKuafuServer == 1;
}

// The body as UTF-8 JSON; nullopt (nothing to do) for an empty or
// unparsable text; a value that is not an object reads as an empty one.
std::optional<nlohmann::json> KuafuMsgJson(const TProcessMessage& m) {
  // An empty body is a normal case and ends quietly, before any parsing.
  if (m.sMsg.empty()) return std::nullopt;
  // The queue holds GBK text, while the JSON library takes UTF-8, so the conversion comes first.
  // The last argument turns exceptions off: bad text gives a discarded value, which the next line
  // tests.
  nlohmann::json j = nlohmann::json::parse(GbkToUtf8(m.sMsg), nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  // The helpers below look keys up by name, which needs an object. For a body such as [1,2] the
  // caller gets {} and then reads 0 or an empty string for its keys.
  if (!j.is_object()) return nlohmann::json::object();
  return j;
}

// Reads a number however the sender wrote it: 12, "12" and 12.9 all give 12, and true gives 1. A
// missing key, null, an array or an object gives 0, so a caller cannot tell an absent value from a
// real zero.
std::int64_t KuafuMsgInt(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return 0;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_float()) return static_cast<std::int64_t>(it->get<double>());
  if (it->is_string()) return StrToInt64Def(it->get<std::string>(), 0);
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  return 0;
}

// A number is turned back into its text, so a map sent as 3 instead of "3" still names map "3".
// Other kinds, and a missing key, give an empty string.
std::string KuafuMsgStr(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return it->dump();
  return {};
}

std::string KuafuMsgText(const TProcessMessage& m) { return GbkToUtf8(m.sMsg); }

// ---- moves ----

void KuafuMapMove(TPlayObject& p, const TProcessMessage& m) {
  const auto j = KuafuMsgJson(m);
  if (!j) return;
  const std::string sMap = KuafuMsgStr(*j, "map");
  OutDebugLogF(">>>KuafuMapMove:%s, %s", p.m_sCharName.c_str(), KuafuMsgText(m).c_str());
  p.SpaceMove(sMap, static_cast<std::int32_t>(KuafuMsgInt(*j, "x")), static_cast<std::int32_t>(KuafuMsgInt(*j, "y")));
}

// The home side's way back from the trip. KuafuEnd runs before the body is read, so the trip is
// ended even when the body is empty or does not parse; in that case just the move is left out.
void KuafuMove(TPlayObject& p, const TProcessMessage& m) {
  p.m_kuafuManager.KuafuEnd();
  const auto j = KuafuMsgJson(m);
  if (!j) return;
  OutDebugLogF(">>>KuafuMapMove:%s, %s", p.m_sCharName.c_str(), KuafuMsgText(m).c_str());
  p.SpaceMove(KuafuMsgStr(*j, "map"), static_cast<std::int32_t>(KuafuMsgInt(*j, "x")),
              static_cast<std::int32_t>(KuafuMsgInt(*j, "y")));
}

// Names the player's current map and passes 0, 0 with the kind 1000, so no position from the
// message plays a part. The message body is ignored.
void KuafuMsgRandomMove(TPlayObject& p, const TProcessMessage&) {
  constexpr std::int32_t kRandomMoveKind = 1000;
  p.BaseObjectMove(p.m_sMapName, 0, 0, kRandomMoveKind);
}

// Closes the connection through the gate, named by the gate index and socket the player's message
// part holds at this moment. Without an installed gate output nothing happens.
void KuafuCloseUser(TPlayObject& p, const TProcessMessage&) {
  TMsgManage& msg = p.Msg();
  if (IGateOutput* out = GateOutput()) out->CloseUser(msg.m_nGateIdx.load(), msg.m_nSocket.load());
}

// ---- pick-ups ----

void KuafuClientPickup(TPlayObject& p, const TProcessMessage& m) {
  const auto j = KuafuMsgJson(m);
  if (!j) return;
  // The request names the cell it was made on. If the player has moved since, for example from
  // 100,200 to 101,200, it is out of date and is dropped without a word. The full text goes on to
  // ClientPickUpItem, not just the two coordinates read here.
  if (KuafuMsgInt(*j, "x") != p.CurrX() || KuafuMsgInt(*j, "y") != p.CurrY()) return;
  p.ClientPickUpItem(KuafuMsgText(m));
}

void KuafuPickUpGold(TPlayObject& p, const TProcessMessage& m) {
  // The sign must be tested before the cast: -1 as an unsigned 64-bit number would be
  // 18446744073709551615 gold.
  if (m.nParam1 > 0) p.IncGold(static_cast<std::uint64_t>(m.nParam1), "IncGold");
}

// First half of the pick-up check, run at home. The bag count is taken here, on the player's own
// thread, and handed over with the text of the request; KuafuCheckPickupOk is the cross server's
// half.
void KuafuMsgCheckPickup(TPlayObject& p, const TProcessMessage& m) {
  if (m.sMsg.empty()) return;
  p.m_kuafuManager.KuafuCheckPickup(p.Bagt().Count(), KuafuMsgText(m));
}

void KuafuCheckPickupOk(TPlayObject& p, const TProcessMessage& m) {
  if (m.sMsg.empty()) return;
  p.DoKFAutoPickUpItems(static_cast<std::int32_t>(m.nParam1), KuafuMsgText(m));
}

// ---- health and power ----

void KuafuSetHpMp(TPlayObject& p, const nlohmann::json& j) {
  // All four values are overwritten, and an absent key reads as 0. A sender must therefore give
  // the full set: {"Hp":50} alone would leave MaxHP, MaxMP and MP at 0. The keys are
  // case-sensitive, "MaxHp" and not "MaxHP".
  MyAbil& a = p.Abil();
  a.m_WAbil.MaxHP = KuafuMsgInt(j, "MaxHp");
  a.m_WAbil.MaxMP = KuafuMsgInt(j, "MaxMp");
  a.m_WAbil.HP = KuafuMsgInt(j, "Hp");
  a.m_WAbil.MP = KuafuMsgInt(j, "Mp");
}

// The cross server's version: the new values are stored first and RM_HEALTHSPELLCHANGED goes out
// after them, so the refresh follows the change. KuafuVhangeHP stores the same values at home
// without a refresh.
void KuafuHpMp(TPlayObject& p, const TProcessMessage& m) {
  const auto j = KuafuMsgJson(m);
  if (!j) return;
  KuafuSetHpMp(p, *j);
  p.Msg().SendRefMsg(RM_HEALTHSPELLCHANGED, 0, 0, 0, 0, "");
}

// An exception ends here and is logged with the body that caused it, so one bad message does not
// break out through the dispatcher into the player's queue handling.
void KuafuVhangeHP(TPlayObject& p, const TProcessMessage& m) {
  try {
    const auto j = KuafuMsgJson(m);
    if (j) KuafuSetHpMp(p, *j);
  } catch (const std::exception&) {
    OutErrorLogF("[Exception]TKuafuManager.KuafuVhangeHP %s [%s]", p.m_sCharName.c_str(), KuafuMsgText(m).c_str());
  }
}

void KuafuWinExp(TPlayObject& p, const TProcessMessage& m) {
  // Zero and negative amounts are ignored, so this message can add experience but not take it
  // away.
  if (m.nParam1 > 0) p.WinExp(m.nParam1);
}

void KuafuDecMp(TPlayObject& p, const TProcessMessage& m) {
  p.DamageSpell(m.nParam1);
  p.HealthSpellChanged(0, 0, 0);
}

void KuafuReAlive(TPlayObject& p, const TProcessMessage&) { p.ReAlive(); }

void KuafuPowerUp(TPlayObject& p, const TProcessMessage& m) {
  const auto j = KuafuMsgJson(m);
  if (!j) return;
  p.AttPowerUp(KuafuMsgInt(*j, "power"), static_cast<std::int32_t>(KuafuMsgInt(*j, "time")));
}

void KuafuReAliveTime(TPlayObject& p, const TProcessMessage& m) {
  std::int64_t hp = 0;
  const std::string text = KuafuMsgText(m);
  // The body is a bare number, not JSON: "500" gives 500 health. Text that is empty or no number
  // falls back to kKuafuReAliveDefaultHp, so the revival goes ahead without a usable value.
  hp = StrToInt64Def(text, kKuafuReAliveDefaultHp);
  p.Abil().m_WAbil.HP = hp;
  // The death flag falls after the health is set, so the player is not marked alive with the old
  // value. StatusChanged comes last because it has to see both changes.
  p.m_boDeath = false;
  p.m_dwRevivalTick = GetTickCount64();
  p.StatusChanged();
}

// ---- the visitor's items and skills (cross server) ----

void KuafuLooks(TPlayObject& p, std::int32_t nWhere, bool boOn) {
  // Refreshes the looks after a slot has changed. Callers must update the body first, since the
  // clothing and weapon ids are asked from it here. Slots 0 and 17 share one refresh, and so do 1
  // and 18, so a change in either slot of a pair sends the same two features. Slots not listed
  // send nothing.
  TBody& b = p.Bodyt();
  switch (nWhere) {
    case 0:
    case 17:
      p.FeatureChanged(0, b.GetClodthID(), 0, false);
      p.FeatureChanged(50, 0, 0, false);
      break;
    case 1:
    case 18:
      p.FeatureChanged(1, b.GetWeaponID(), 0, false);
      p.FeatureChanged(51, 0, 0, false);
      break;
    case 13:
      // The cap index is asked from the body just when the item is put on; taking it off sends 0.
      // The shown name is refreshed in both cases.
      p.FeatureChanged(13, boOn ? b.GetCapIndex() : 0, 0, false);
      p.RefShowName();
      break;
    default:
      break;
  }
}

void KuafuTakeOnItem(TPlayObject& p, const TProcessMessage& m) {
  if (m.sMsg.empty()) return;
  const std::string bytes = DecodeBytes(m.sMsg);
  TUserItem item;
  // The record must read completely before the body is touched; a record that fails is logged and
  // leaves the worn items as they were.
  if (!item.Read(bytes.data(), bytes.size()).Ok()) {
    OutErrorLogF("[TKuafuManager] item put on at home for %s does not read, dropped", p.m_sCharName.c_str());
    return;
  }
  // The slot comes from the item record itself, not from a message parameter, so it is
  // range-checked before it is used: 149 is the last one accepted, 150 is dropped.
  const std::int32_t nWhere = item.btWhere;
  if (nWhere < 0 || nWhere >= kKuafuBodySlots) return;
  p.Bodyt().InitBody(nWhere, item);
  KuafuLooks(p, nWhere, true);
  OutDebugLogF(">>>KuafuTakeOn:%s, %lld, %d", p.m_sCharName.c_str(), static_cast<long long>(item.GetMakeIndex()),
               item.GetwIndex());
}

void KuafuTakeOffItem(TPlayObject& p, const TProcessMessage& m) {
  const auto nWhere = static_cast<std::int32_t>(m.nParam1);
  // Here the slot comes as a parameter. One out of range changes nothing, but the debug line below
  // is still written with the number received.
  if (nWhere >= 0 && nWhere < kKuafuBodySlots) {
    p.Bodyt().DelPosItem(nWhere, false, "");
    KuafuLooks(p, nWhere, false);
  }
  OutDebugLogF(">>>KuafuTakeOff:%s, %d", p.m_sCharName.c_str(), nWhere);
}

void KuafuAddMagic(TPlayObject& p, const TProcessMessage& m) {
  TCombatMagic def;
  const auto id = static_cast<std::int32_t>(m.nParam1);
  // The skill must be known to this server's own magic table, otherwise the message is dropped.
  // The record in def serves the lookup alone; AddSkill gets just the id.
  if (id <= 0 || !CreatureWorld().FindMagic(id, def)) return;
  p.AddSkill(id, 0);
}

// ---- scripts and NPCs at home ----

void KuafuClickNpc(TPlayObject& p, const TProcessMessage& m) {
  if (m.sMsg.empty()) return;
  p.ClientClickNPC(KuafuMsgText(m), static_cast<int>(m.nParam1));
}

void KuafuQFunc(TPlayObject& p, const TProcessMessage& m) {
  if (m.sMsg.empty()) return;
  p.FuncNpcCall(KuafuMsgText(m));
}

void KuafuNpcDlgSelect(TPlayObject& p, const TProcessMessage& m) {
  if (m.sMsg.empty()) return;
  p.ClientMerchantDlgSelect(KuafuMsgText(m));
}

void KuafuRefMsg(TPlayObject& p, const TProcessMessage& m) {
  const auto j = KuafuMsgJson(m);
  if (!j) return;
  // Two refreshes are let through and other ids are ignored. 10013 rebuilds the name from the
  // player object here and takes nothing else from the body, while 10015 passes the text under
  // "data" on as it came.
  switch (KuafuMsgInt(*j, "id")) {
    case 10013:
      p.RefShowName();
      break;
    case 10015:
      p.Msg().SendRefMsg(10015, 0, 0, 0, 0, KuafuMsgStr(*j, "data"));
      break;
    default:
      break;
  }
}

// ---- chat ----

void KuafuGuildMsg(TPlayObject& p, const TProcessMessage& m) {
  // The player may have no guild by the time the message is handled, so the pointer is tested
  // here, on the player's thread, right before its use.
  if (m.sMsg.empty() || p.m_MyGuild == nullptr) return;
  p.m_MyGuild->SendUserGuildMsg(KuafuMsgText(m));
}

// "target/message/kind" (the message may hold "/"): every part present.
void KuafuSayMsg(TPlayObject& p, const TProcessMessage& m) { KuafuSayLineToServer(&p, KuafuMsgText(m)); }

// ---- variables ----

void KuafuUVal(TPlayObject& p, std::int64_t nIndex, std::int64_t nValue, bool boBF) {
  // Limits the index to 1000..1254, which is 255 variables: 1254 is stored, 1255 is dropped. Zero
  // is a valid value, a negative one drops the message. boBF goes on to SetVar unchanged.
  if (nIndex < 1000 || nIndex > 1254 || nValue < 0) return;
  p.Vart().SetVar(static_cast<int>(nIndex), nValue, "", boBF);
}

// The index counts bytes of the quest flags, not single bits, so a message replaces a whole byte
// at once. The low eight bits of the value are kept: 511 is stored as 255.
void KuafuFlag(TPlayObject& p, std::int64_t nIndex, std::int64_t nValue) {
  if (nIndex < 0 || nIndex >= kQuestFlagBytes) return;
  p.m_QuestFlag[nIndex] = static_cast<std::uint8_t>(nValue & 0xFF);
}

void KuafuDiyVal(TPlayObject& p, const TProcessMessage& m, std::int64_t nType, bool boBF) {
  const std::string text = KuafuMsgText(m);
  // The first bar splits name from value, so a value may contain bars itself: "a|b|c" stores "b|c"
  // under "a". Text without a bar is ignored.
  const std::size_t bar = text.find('|');
  if (bar == std::string::npos) return;
  const std::string sName = text.substr(0, bar), sValue = text.substr(bar + 1);
  // An empty value drops the message as well, so a variable cannot be emptied this way.
  if (sName.empty() || sValue.empty()) return;
  p.Vart().SetSaveVar(sName, sValue, true, static_cast<TVarType>(nType & 0xFF), boBF);
}

// These six adapt two parameter layouts to the shared functions above. The home rows carry the
// index or type in wParam and a number in nParam1; the cross rows carry them in nParam1 and
// nParam2. The closing bool is false for home and true for cross. Mixing up a pair would read the
// value as the index.
void KuafuHomeUVal(TPlayObject& p, const TProcessMessage& m) { KuafuUVal(p, m.wParam, m.nParam1, false); }
void KuafuHomeFlag(TPlayObject& p, const TProcessMessage& m) { KuafuFlag(p, m.wParam, m.nParam1); }
void KuafuHomeDiyVal(TPlayObject& p, const TProcessMessage& m) { KuafuDiyVal(p, m, m.wParam, false); }
void KuafuCrossUVal(TPlayObject& p, const TProcessMessage& m) { KuafuUVal(p, m.nParam1, m.nParam2, true); }
void KuafuCrossFlag(TPlayObject& p, const TProcessMessage& m) { KuafuFlag(p, m.nParam1, m.nParam2); }
void KuafuCrossDiyVal(TPlayObject& p, const TProcessMessage& m) { KuafuDiyVal(p, m, m.nParam1, true); }

// ---- worn items lost on the cross server, balances ----

void KuafuDropToServer(TPlayObject& p, const TProcessMessage& m) {
  const std::string text = KuafuMsgText(m);
  std::size_t at = 0;
  // The bound is inclusive so that a closing semicolon ends cleanly: for "12;" at becomes 3, the
  // text's size, where substr still gives an empty string, and the loop breaks.
  while (at <= text.size()) {
    const std::size_t semi = text.find(';', at);
    const std::string one = text.substr(at, semi == std::string::npos ? std::string::npos : semi - at);
    // Each id is removed by a call of its own. Empty parts are skipped, so "12;;15" removes 12 and
    // 15.
    if (!one.empty()) p.Bodyt().Delitem(one, true, "唯一ID删除KuafuDropToServer");
    if (semi == std::string::npos) break;
    at = semi + 1;
  }
}

// Serves both directions: GM_KUAUF_TOMONEY brings balances to the cross server,
// GM_KUAFU_MONEYTOSERVER brings them home. A negative answer means the text was no list, and that
// is logged as an error.
void KuafuMoney(TPlayObject& p, const TProcessMessage& m) {
  if (ApplyMoneyListText(p, KuafuMsgText(m)) < 0)
    OutErrorLogF("[TKuafuManager] balances for %s do not read as a list, dropped", p.m_sCharName.c_str());
}

// This and the next line fit functions that take plain text to the handler signature the table
// needs. Both belong to rows of side Any, so they run on either server.
void KuafuTrainText(TPlayObject& p, const TProcessMessage& m) { KuafuMagicTrain(p, KuafuMsgText(m)); }
void KuafuPositionText(TPlayObject& p, const TProcessMessage& m) { KuafuMakePosition(p, KuafuMsgText(m)); }

// The side of a row is where the message is carried out, not where it was sent from. A new message
// needs a row here and an ident within GM_KUAFU_START..GM_KUAFU_END, because
// InstallKuafuMessageRows registers that range and no more. Idents should stay unique: the search
// takes the first match, so a second row would not be reached.
constexpr TKuafuMsgRow kKuafuMsgRows[] = {
    {GM_KUAFU_MAPMOVE, "GM_KUAFU_MAPMOVE", TKuafuSide::Cross, &KuafuMapMove},
    {GM_KUAFU_CLIENTPICKUP, "GM_KUAFU_CLIENTPICKUP", TKuafuSide::Cross, &KuafuClientPickup},
    {GM_KUAFU_PICKUPGOLD, "GM_KUAFU_PICKUPGOLD", TKuafuSide::Home, &KuafuPickUpGold},
    {GM_KUAFU_PICKUP, "GM_KUAFU_PICKUP", TKuafuSide::Home, &KuafuPickUp},
    {GM_KUAFU_WINEXP, "GM_KUAFU_WINEXP", TKuafuSide::Home, &KuafuWinExp},
    {GM_KUAUF_HPMP, "GM_KUAUF_HPMP", TKuafuSide::Cross, &KuafuHpMp},
    {GM_KUAFU_DECMP, "GM_KUAFU_DECMP", TKuafuSide::Home, &KuafuDecMp},
    {GM_KUAFU_REALIVE, "GM_KUAFU_REALIVE", TKuafuSide::Cross, &KuafuReAlive},
    {GM_KUAFU_POWERUP, "GM_KUAFU_POWERUP", TKuafuSide::Home, &KuafuPowerUp},
    {GM_KUAFU_ABIL, "GM_KUAFU_ABIL", TKuafuSide::Cross, &KuafuAbil},
    {GM_KUAFU_MOVE, "GM_KUAFU_MOVE", TKuafuSide::Home, &KuafuMove},
    {GM_KUAFU_CLOSEUSER, "GM_KUAFU_CLOSEUSER", TKuafuSide::Cross, &KuafuCloseUser},
    {GM_KUAFU_TAKEON, "GM_KUAFU_TAKEON", TKuafuSide::Cross, &KuafuTakeOnItem},
    {GM_KUAFU_TAKEOFF, "GM_KUAFU_TAKEOFF", TKuafuSide::Cross, &KuafuTakeOffItem},
    {GM_KUAFU_ADVABIL, "GM_KUAFU_ADVABIL", TKuafuSide::Cross, &KuafuAdvAbil},
    {GM_KUAFU_CLICKNPC, "GM_KUAFU_CLICKNPC", TKuafuSide::Home, &KuafuClickNpc},
    {GM_KUAFU_QFUNC, "GM_KUAFU_QFUNC", TKuafuSide::Home, &KuafuQFunc},
    {GM_KUAFU_NPCDLGSELECT, "GM_KUAFU_NPCDLGSELECT", TKuafuSide::Home, &KuafuNpcDlgSelect},
    {GM_KUAFU_VALSAVE, "GM_KUAFU_VALSAVE", TKuafuSide::Home, nullptr},
    {GM_KUAUF_REFMSG, "GM_KUAUF_REFMSG", TKuafuSide::Cross, &KuafuRefMsg},
    {GM_KUAFU_MAGICTRAIN, "GM_KUAFU_MAGICTRAIN", TKuafuSide::Any, &KuafuTrainText},
    {GM_KUAFU_ADDMAGIC, "GM_KUAFU_ADDMAGIC", TKuafuSide::Cross, &KuafuAddMagic},
    {GM_KUAFU_SAY, "GM_KUAFU_SAY", TKuafuSide::Any, nullptr},
    {GM_KUAFU_GUILDMSG, "GM_KUAFU_GUILDMSG", TKuafuSide::Home, &KuafuGuildMsg},
    {GM_KUAFU_BUFFCHANGE, "GM_KUAFU_BUFFCHANGE", TKuafuSide::Home, &KuafuLocalBuff},
    {GM_KUAFU_REALIVETIME, "GM_KUAFU_REALIVETIME", TKuafuSide::Home, &KuafuReAliveTime},
    {GM_KUAFU_POSITION, "GM_KUAFU_POSITION", TKuafuSide::Any, &KuafuPositionText},
    {GM_KUAFU_UVAL, "GM_KUAFU_UVAL", TKuafuSide::Home, &KuafuHomeUVal},
    {GM_KUAFU_FLAG, "GM_KUAFU_FLAG", TKuafuSide::Home, &KuafuHomeFlag},
    {GM_KUAFU_DIYVAL, "GM_KUAFU_DIYVAL", TKuafuSide::Home, &KuafuHomeDiyVal},
    {GM_KUAFU_ITEMADVABIL, "GM_KUAFU_ITEMADVABIL", TKuafuSide::Cross, &KuafuItemAdvAbil},
    {GM_KUAFU_ADDITEMADVABIL, "GM_KUAFU_ADDITEMADVABIL", TKuafuSide::Cross, &KuafuAddItemAdvAbil},
    {GM_KUAFU_DROPITEM, "GM_KUAFU_DROPITEM", TKuafuSide::Home, &KuafuDropToServer},
    {GM_KUAFU_DROPITEMHINT, "GM_KUAFU_DROPITEMHINT", TKuafuSide::Home, nullptr},
    {GM_KUAUF_TOMONEY, "GM_KUAUF_TOMONEY", TKuafuSide::Cross, &KuafuMoney},
    {GM_KUAFU_MONEYTOSERVER, "GM_KUAFU_MONEYTOSERVER", TKuafuSide::Home, &KuafuMoney},
    {GM_KUAFU_SAYMSG, "GM_KUAFU_SAYMSG", TKuafuSide::Home, &KuafuSayMsg},
    {GM_KUAFU_RANDOMMAPMOVE, "GM_KUAFU_RANDOMMAPMOVE", TKuafuSide::Cross, &KuafuMsgRandomMove},
    {GM_KUAFU_CHECK_PICKUP, "GM_KUAFU_CHECK_PICKUP", TKuafuSide::Home, &KuafuMsgCheckPickup},
    {GM_KUAFU_CHECK_PICKUP_OK, "GM_KUAFU_CHECK_PICKUP_OK", TKuafuSide::Cross, &KuafuCheckPickupOk},
    {GM_KUAFU_HPMP, "GM_KUAFU_HPMP", TKuafuSide::Home, &KuafuVhangeHP},
    {GM_KUAFU_BFTOVARHUMAN, "GM_KUAFU_BFTOVARHUMAN", TKuafuSide::Cross, &KuafuCrossDiyVal},
    {GM_KUAFU_BFTOVARU, "GM_KUAFU_BFTOVARU", TKuafuSide::Cross, &KuafuCrossUVal},
    {GM_KUAFU_BFTOVARFLAG, "GM_KUAFU_BFTOVARFLAG", TKuafuSide::Cross, &KuafuCrossFlag},
    {GM_KUAFU_MONEYTOSERVEREX, "GM_KUAFU_MONEYTOSERVEREX", TKuafuSide::Home, nullptr},
    {GM_TO_KUAFU_OBJ, "GM_TO_KUAFU_OBJ", TKuafuSide::Cross, &KuafuDoObjBuffer},
};

// The answer points into the constant table, so it stays valid for the whole run and needs no
// release. An ident without a row gives nullptr.
const TKuafuMsgRow* KuafuMsgRow(std::int32_t wIdent) {
  for (const TKuafuMsgRow& r : kKuafuMsgRows)
    if (r.wIdent == wIdent) return &r;
  return nullptr;
}

// Dropped idents (no handler, not the read-only 40029): a debug line each.
void KuafuMsgDropped(const TPlayObject& p, const TKuafuMsgRow& r) {
  if (r.wIdent == GM_KUAFU_SAY) return;
  OutDebugLogF("[TKuafuManager] %s of %s has no action here, dropped", r.sName, p.m_sCharName.c_str());
}

bool OpKuafuMsgRow(TPlayObject& p, TProcessMessage& m) { return OperateKuafuMsg(p, m); }

// The visitor's "@KFLOGIN", one second after its start record came.
void StepKuafuLoginLabel(TPlayObject& p) {
  // Despite its prefix the field holds a tick: 0 means nothing is pending, another value is the
  // time the label is due. With 6000 in it, the step returns at once until the clock reaches 6000.
  if (p.m_boKuafuStart == 0 || !TickReached(GetTickCount64(), p.m_boKuafuStart)) return;
  // Cleared before the calls below, so the label runs once for each start, also if the step is
  // entered again.
  p.m_boKuafuStart = 0;
  p.CalcSpeed(true);
  p.FuncNpcCallEx("@KFLOGIN", {});
}

// A visitor leaving the cross server: its item extras go five minutes later
// unless it comes back first.
void StepKuafuVisitorLeaves(TPlayObject& p) {
  // The step is registered on every server, so a home server leaves here, as does a process in
  // which the item extras were not set up.
  if (!KuafuMsgOnCross() || g_KuaFuAbil == nullptr) return;
  g_KuaFuAbil->AddClearUserID(p.m_sUserID);
}

}  // namespace

// Tells whether an ident has a handler at all. The side is not looked at, so true does not promise
// that OperateKuafuMsg will run it on this server.
bool KuafuMsgHandled(std::int32_t wIdent) {
  const TKuafuMsgRow* r = KuafuMsgRow(wIdent);
  return r != nullptr && r->fn != nullptr;
}

// Each path answers false, whether the message was handled or dropped, so the result says nothing
// about success. The tests go from the player's state over the message's origin to the row, and
// the handler is called when all have passed.
bool OperateKuafuMsg(TPlayObject& p, TProcessMessage& msg) {
  if (p.m_boGhost) return false;
  // The idents are accepted just from the link, which marks its messages with boKuafuLink. The
  // player's own flag limits the error line to one, so a stream of unmarked messages cannot fill
  // the log.
  if (!msg.boKuafuLink) {
    if (!p.m_boKuafuUntaggedLogged) {
      p.m_boKuafuUntaggedLogged = true;
      OutErrorLogF("[TKuafuManager] message %d of %s dropped: not queued by the cross-server link (further ones of "
                   "this player are dropped unlogged)",
                   msg.wIdent, p.m_sCharName.c_str());
    }
    return false;
  }
  const TKuafuMsgRow* r = KuafuMsgRow(msg.wIdent);
  if (r == nullptr) return false;
  if (r->fn == nullptr) {
    KuafuMsgDropped(p, *r);
    return false;
  }
  const bool cross = KuafuMsgOnCross();
  // Any matches neither test and passes on both servers. A Home row such as GM_KUAFU_PICKUPGOLD
  // arriving on the cross server is dropped, and the line names "home" as its place.
  if ((r->side == TKuafuSide::Home && cross) || (r->side == TKuafuSide::Cross && !cross)) {
    OutDebugLogF("[TKuafuManager] %s of %s dropped: it belongs to the %s server", r->sName, p.m_sCharName.c_str(),
                 cross ? "home" : "cross");
    return false;
  }
  r->fn(p, msg);
  return false;
}

void InstallKuafuMessageRows() {
  static std::once_flag once;
  // Further calls do nothing, so the rows and steps are not registered twice, even when two
  // threads start together.
  std::call_once(once, [] {
    // The whole range is registered, gaps included. An ident without a row gets the general name
    // "GM_KUAFU_" and ends in OperateKuafuMsg, which finds no row and drops it.
    for (std::int32_t id = GM_KUAFU_START; id <= GM_KUAFU_END; ++id) {
      const TKuafuMsgRow* r = KuafuMsgRow(id);
      RegisterPlayOperate(id, r ? r->sName : "GM_KUAFU_", &OpKuafuMsgRow);
    }
    RegisterPlayStep(TPlayStepKind::Run, "cross-server visitor's login label", &StepKuafuLoginLabel);
    RegisterPlayStep(TPlayStepKind::LogonOut, "cross-server visitor's item extras", &StepKuafuVisitorLeaves);
    SetKuafuAdvAbilBuilder(&GetKuafuAbil);
  });
}

}  // namespace quarn
