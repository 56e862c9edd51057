// Single client requests and small per-player services that live with the
// item code: skill hot keys, the automatic-fight switch, two permission
// switches, guild rank names, the treasures being viewed, custom buttons,
// flame floors, the walk-through state, the hat name, the skill level-up
// multiplier; and the removal of a member from the player's group.
#include <functional>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "foundation/TextCoding.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/body/BodyOwner.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/items/PlayItemUtil.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CombatCommon.h"
#include "world/maps/Envir.h"
#include "world/maps/MapSideTables.h"

namespace quarn {

namespace {

// The two switch ids AllowSkillRelieve accepts; another id changes nothing.
constexpr std::int32_t kSwitchSkillRelieve = 101, kSwitchGroupRecall = 106;
constexpr std::int32_t kRankCount = 5;
constexpr std::int32_t kRankEditMax = 2;  // ranks 1 and 2 may rename
// A rank name longer than this many GBK bytes is refused.
constexpr std::size_t kRankNameBytes = 32;
constexpr std::uint32_t kFlameStruckDelayMs = 200;

// Guards g_Online, which SetPlayOnlineLookup may replace while another thread looks a player up.
std::mutex g_OnlineMu;
TPlayOnlineLookup g_Online;

// Copies the lookup under the lock and calls it after the lock is released, so the callback may
// take locks of its own or even set a new lookup without a deadlock. Returns null when no lookup
// is installed; callers must test for that.
TPlayObject* OnlinePlayer(const std::string& sUserID) {
  TPlayOnlineLookup fn;
  {
    std::lock_guard<std::mutex> g(g_OnlineMu);
    fn = g_Online;
  }
  return fn ? fn(sUserID) : nullptr;
}

// The bytes are read as unsigned: as signed chars the bytes of a Chinese name would be negative
// and count as control characters. An empty name passes. At two GBK bytes each, 16 Chinese
// characters just fit.
bool CleanRankName(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return false;
  return GbkLength(s) <= kRankNameBytes;
}

}  // namespace

void SetPlayOnlineLookup(TPlayOnlineLookup fn) {
  std::lock_guard<std::mutex> g(g_OnlineMu);
  g_Online = std::move(fn);
}

// Only a skill already in the list is changed, and the search ends at the first match; an unknown
// skill id is ignored. Just the low byte of the key is kept, so 300 would be stored as 44.
void TPlayObject::ClientChangeMagicKey(std::int32_t nSkillIdx, std::int32_t nKey) {
  for (TSaveUserMagic& m : m_MagicList)
    if (m.wMagIdx == nSkillIdx) {
      m.btKey = static_cast<std::uint8_t>(nKey & 0xFF);
      return;
    }
}

// A value other than 0 or 1 is dropped before it can reach the byte field. The state is set before
// the script label runs, so the label already sees it; switching off calls no label.
void TPlayObject::ClientAutoFight(std::int32_t avAutoFight) {
  if (avAutoFight != 0 && avAutoFight != 1) return;
  m_AIOperation = static_cast<std::uint8_t>(avAutoFight);
  if (avAutoFight == 1) FuncNpcCallEx("@startautoplayGame", {});
}

// Exactly 1 switches on; every other value, negative ones included, switches off.
void TPlayObject::AllowSkillRelieve(std::int32_t nParam1, std::int32_t nIsALLOW) {
  const bool allow = nIsALLOW == 1;
  if (nParam1 == kSwitchSkillRelieve)
    m_AllowSkillRelieve = allow;
  else if (nParam1 == kSwitchGroupRecall)
    m_boAllowGroupReCall = allow;
}

// The cheap permission tests come first: the config must allow renaming, and the player must be in
// a guild at rank 1 or 2. The body is parsed only after that.
void TPlayObject::ClientSetRankName(const std::string& sMsg) {
  const TGameConfig* cfg = g_DataConfig.Get();
  ICreatureGuild* guild = m_MyGuild;
  if (!cfg || !cfg->boAllowEditRankName || !guild) return;
  const std::int32_t rank = guild->GetUserRank(m_sUserID);
  if (rank < 1 || rank > kRankEditMax) return;
  // With exceptions turned off, malformed text gives a discarded value, which is not an object and
  // so takes the bad-body path below.
  const nlohmann::json j = nlohmann::json::parse(sMsg, nullptr, false);
  if (!j.is_object()) {
    PlayBadBody(*this, "CM_SETGUILDRANKNAME");
    return;
  }
  // All names are collected and checked before one is written, so a single bad name leaves the
  // guild's ranks as they were. A missing or non-text key leaves its name empty, and that empty
  // name is written too.
  std::array<std::string, kRankCount> names;
  for (std::int32_t i = 0; i < kRankCount; ++i) {
    const auto it = j.find("rank" + std::to_string(i + 1));
    if (it != j.end() && it->is_string()) names[static_cast<std::size_t>(i)] = it->get<std::string>();
    if (!CleanRankName(names[static_cast<std::size_t>(i)])) {
      OutErrorLog("[TPlayObject] " + m_sCharName + " sent a rank name with control characters or over " +
                  std::to_string(kRankNameBytes) + " bytes; refused");
      return;
    }
  }
  // Array slot 0 holds rank 1, hence the i + 1. The refreshes and the save follow the loop, so
  // they run once with the full set of names.
  for (std::int32_t i = 0; i < kRankCount; ++i) guild->SetRankName(i + 1, names[static_cast<std::size_t>(i)]);
  guild->RefRankName();
  guild->SaveGuildInfoFile();
  guild->RefMemberName();
}

// When the target is offline, not valid or the player himself, the name from the previous view
// stays.
void TPlayObject::ClientGetZhenBao(const std::string& AParam) {
  if (AParam.empty()) return;
  TPlayObject* other = OnlinePlayer(AParam);
  if (!other || other == this || !ValidCret(other)) return;
  m_sUserStateName = other->NameCopy();  // the other may be run by another world thread
}

// Index 3 calls the label @ButtonClick3; zero and negative indexes are ignored.
void TPlayObject::ClientDiyButtonQF(std::int32_t nIdx) {
  if (nIdx > 0) FuncNpcCallEx("@ButtonClick" + std::to_string(nIdx), {});
}

void TPlayObject::RunFlame() {
  if (Abil().GetHP() <= 0 || !m_PEnvir || !m_PEnvir->Flag.boFLAME) return;
  const TMapSideTables& t = MapSideTables();
  if (t.FlameCount() == 0) return;
  // The key packs Y into the high 16 bits and X into the low 16, then adds the map name: X 100, Y
  // 200 gives 200 * 65536 + 100 = 13107300, so "13107300#" plus the map name. The table must be
  // filled with keys of the same form.
  const std::uint32_t pos = (static_cast<std::uint32_t>(m_nCurrY & 0xFFFF) << 16) | static_cast<std::uint32_t>(m_nCurrX & 0xFFFF);
  const std::optional<TFLAMERec> rec = t.FindFlame(std::to_string(pos) + "#" + m_sMapName);
  if (!rec || GameRandom(100) > rec->rate) return;
  std::int64_t hurt = rec->hurt;  // a copy: the table entry never changes
  // The damage is applied before the message is built, so the HP sent to the client is the value
  // after the hit.
  StruckDamage(hurt, this, true, 0);
  Msg().SendDelayMsg(combat::IdentSender(RM_STRUCK), RM_10101, hurt, Abil().GetHP(), Abil().GetMaxHP(), 0, "",
                     kFlameStruckDelayMs);
}

void TPlayObject::SendThroughHum() { SendDefMessage(SM_THROUGHHUM, 0, m_btThroughHumStatus, 0, 0, {}); }

// Falls back to the character name when the worn items don't grant the hat name or no config is
// loaded.
std::string TPlayObject::ShowMapSecretOrHatName() {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (BodyPowers().m_boHatShowName && cfg) return cfg->sHatShowName;
  return m_sCharName;
}

// The rate is a percentage on top of 1: 50 gives 1.5, and 0 or no config gives 1.0. Dividing by
// 100.0 keeps the fraction.
double TPlayObject::GetMagicLevelUpValue(const TUserMagic* /*UserMagic*/) {
  const TGameConfig* cfg = g_DataConfig.Get();
  return 1.0 + (cfg ? cfg->nMagicAddRate : 0) / 100.0;
}

// ---- group member removal ----

void TPlayObject::LeaveGroup() {
  // Tells the group first, then the player himself. Call it before the member is taken out, while
  // Group() can still reach the others.
  const std::string text = m_sCharName + " 已经退出了本组...";
  if (Group()) SendGroupText(text, std::string());
  SysMsgEx(text, c_Green, t_Hint, 0);
}

// True means the group lives on with more than one member. False means there was no group, or it
// had shrunk to one or none and is dissolved here after the notice goes out.
bool TPlayObject::CancelGroup() {
  ICreatureGroup* g = Group();
  if (!g) return false;
  if (g->GetGroupCount() > 1) return true;
  SendGroupText("你的队伍已经解散。", std::string());
  g->CancelGroup();
  return false;
}

// Removes one member, or the whole group when the leader is the one to go. The object this is
// called on supplies the group and receives the closing messages.
void TPlayObject::DelMember(TBaseObject* BaseObject) {
  ICreatureGroup* g = Group();
  if (!g || !BaseObject) return;
  if (BaseObject->m_sUserID != g->GetGroupOwner()) {
    // LeaveGroup comes before the removal so its notice still reaches the group. An object that is
    // not a player is removed without a notice.
    if (auto* member = dynamic_cast<TPlayObject*>(BaseObject)) member->LeaveGroup();
    g->DelMember(BaseObject->m_sUserID);
  } else {
    // The leader goes: the group is dissolved whole, offline members too.
    for (const std::string& id : g->GetMemberList()) {
      // An offline member is not found here, yet his id is still removed below.
      if (TPlayObject* m = OnlinePlayer(id); m && ValidCret(m)) {
        if (!m->IsOnOwnerThread()) {
          m->QueueMsg(RM_THR_GROUPLEFT, 0, 0, 0, 0, {}, 0);  // told on its own thread
        } else {
          m->LeaveGroup();
          m->FeatureChanged(100, 0, 0, false);
        }
      }
      g->DelMember(id);
    }
  }
  // With members left, they get the new list; otherwise this player's client is told that the
  // group is gone and his look is refreshed.
  if (CancelGroup()) {
    g->SendGroupMembers();
  } else {
    SendDefMessage(SM_GROUPCANCEL, 0, 0, 0, 0, {});
    FeatureChanged(100, 0, 0, false);
  }
}

namespace {

bool OpMagicKey(TPlayObject& p, TProcessMessage& m) {
  p.ClientChangeMagicKey(SatInt32(m.nParam1), static_cast<std::int32_t>(m.nParam2 & 0xFF));
  return false;
}

bool OpAutoFight(TPlayObject& p, TProcessMessage& m) {
  p.ClientAutoFight(SatInt32(m.nParam1));
  return false;
}

bool OpAllowSkillRelieve(TPlayObject& p, TProcessMessage& m) {
  p.AllowSkillRelieve(SatInt32(m.nParam1), SatInt32(m.nParam2));
  return false;
}

bool OpSetRankName(TPlayObject& p, TProcessMessage& m) {
  p.ClientSetRankName(ClientBodyText(m.sMsg));
  return false;
}

bool OpZhenBao(TPlayObject& p, TProcessMessage& m) {
  p.ClientGetZhenBao(ClientBodyText(m.sMsg));
  return false;
}

bool OpDiyButton(TPlayObject& p, TProcessMessage& m) {
  p.ClientDiyButtonQF(SatInt32(m.nParam1));
  return false;
}

// A group dissolved on another world thread: the member leaves on its own.
bool OpGroupLeft(TPlayObject& p, TProcessMessage&) {
  // The same two steps DelMember takes for a member on its own thread. The group may be gone by
  // now, in which case LeaveGroup tells only the player.
  p.LeaveGroup();
  p.FeatureChanged(100, 0, 0, false);
  return false;
}

void StepFlame(TPlayObject& p) { p.RunFlame(); }

}  // namespace

// RM_THR_GROUPLEFT stands among the client requests because DelMember queues it to members on
// other threads; without its row they would not get the leave steps.
void InstallPlayerSmallRows() {
  RegisterPlayOperate(CM_MAGICKEYCHANGE, "CM_MAGICKEYCHANGE", &OpMagicKey);
  RegisterPlayOperate(CM_AutoFight, "CM_AutoFight", &OpAutoFight);
  RegisterPlayOperate(CM_ALLOW_SKILL_RELIEVE, "CM_ALLOW_SKILL_RELIEVE", &OpAllowSkillRelieve);
  RegisterPlayOperate(CM_SETGUILDRANKNAME, "CM_SETGUILDRANKNAME", &OpSetRankName);
  RegisterPlayOperate(CM_ZHENBAO, "CM_ZHENBAO", &OpZhenBao);
  RegisterPlayOperate(CM_DIYBUTTONQF, "CM_DIYBUTTONQF", &OpDiyButton);
  RegisterPlayOperate(RM_THR_GROUPLEFT, "RM_THR_GROUPLEFT", &OpGroupLeft);
  RegisterPlayStep(TPlayStepKind::Run, "flame floor", &StepFlame);
}

}  // namespace quarn
