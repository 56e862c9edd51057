// The trip's messages that carry whole pieces of a player's state: the
// start record (40015), the ability record (40010), a buff of the cross
// server mirrored at home (40031), the item extras (40038, 40039), one raw
// field (40098), and an item picked up on the cross server (40004).
#include "links/kuafu/KuafuStateRecords.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "config/ConfigStore.h"
#include "engine/gate/CappedInflate.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/Counters.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/StringLists.h"
#include "foundation/globals/VarInfo.h"
#include "foundation/records/AbilNetRecord.h"
#include "foundation/records/ItemExAbilRec.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/records/ShortText.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/DeflateWriter.h"
#include "foundation/wire/SixBitCoding.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/body/BodyOwner.h"
#include "items/defs/Item.h"
#include "items/exabil/ItemExAbil.h"
#include "links/kuafu/KuafuMessages.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "player/items/PlayItemUtil.h"
#include "player/kuafu/KuafuBuffMirror.h"
#include "player/kuafu/KuafuObjFields.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CharDescRcd.h"
#include "world/creature/CreatureWorld.h"

namespace quarn {

namespace {

// The records are copied with memcpy and no byte swapping, so a build with another byte order
// would misread each multi-byte number.
static_assert(std::endian::native == std::endian::little, "the records travel little-endian");

// ---- the start record (TKuafuInfoRecord), natural alignment ----

struct TKuafuDiyValRec {
  // Both texts are fixed fields: 50 and 100 characters with one extra byte each make 152, which is
  // where nType starts. Changing a capacity moves everything behind it, on both servers.
  TShortText<50> sVarName;
  TShortText<100> sValue;
  std::int32_t nType;
};
// The sizes add up without gaps: 255 * 4 = 1020 bytes of numbers, 128 bytes of quest flags up to
// 1148, then 100 * 156 bytes, 16748 in all.
struct TKuafuDiyValData {
  std::int32_t uVar[255];
  std::uint8_t QuestFlag[128];
  TKuafuDiyValRec DiyVar[100];
};
// Natural alignment leaves gaps that belong to the format: the sixteen flag bytes end at 28 but
// rExpItem starts at 32, and rPowerItem waits until 48 after the single byte at 40. Reordering
// fields or packing the struct breaks the exchange with the other server.
struct TKuafuDiyData {
  std::int32_t nGodShieldTime, nGodShieldCD, btAttatckMode;
  std::uint8_t boFastTrain, boProbeNecklace, boGuildMove, boHideMode, boTeleport, boParalysis, boRevival,
      boFlameRing, boRecoveryRing, boAngryRing, boMagicShield, boMuscleRing, boUnParalysis, boUnSilence,
      boSupermanItem, boExpItem;
  double rExpItem;
  std::uint8_t boPowerItem;
  double rPowerItem;
  std::uint8_t boUnMagicShield, boUnRevival, boNoDropItem, boNoDropUseItem;
  std::int32_t nPkPoint, nServerID;
  std::uint8_t nClientFlag, nPermission;
  std::int32_t nSocket, GateIdx;
  std::uint32_t nLvMaxHP, nLvMaxMP, dwWalkIntervalTime, dwRunIntervalTime, dwHitIntervalTime,
      dwMagicHitIntervalTime, dwHorseAppr;
};
// Val ends at 16748, but the doubles in Data need 8-byte alignment, so Data starts at 16752. It
// ends at 16864, where the icons begin. The whole is rounded up to 18008, a multiple of 8.
struct TKuafuInfoRecord {
  TKuafuDiyValData Val;
  TKuafuDiyData Data;
  TIcon Icons[kIconSlots];
  TPeopleEffect EffectList[10];
};
// Both directions copy the record as raw bytes, which is defined behaviour just for trivially
// copyable types. A std::string or another owning member must never get in here.
static_assert(std::is_trivially_copyable_v<TKuafuInfoRecord>);
// These checks pin the layout that both servers have to share. If one fails after an edit, the
// wire format has changed, so the number here must not simply be adjusted.
static_assert(sizeof(TKuafuDiyValRec) == 156 && offsetof(TKuafuDiyValRec, nType) == 152);
static_assert(sizeof(TKuafuDiyValData) == 16748 && offsetof(TKuafuDiyValData, QuestFlag) == 1020 &&
              offsetof(TKuafuDiyValData, DiyVar) == 1148);
static_assert(sizeof(TKuafuDiyData) == 112 && offsetof(TKuafuDiyData, boFastTrain) == 12 &&
              offsetof(TKuafuDiyData, boExpItem) == 27 && offsetof(TKuafuDiyData, rExpItem) == 32 &&
              offsetof(TKuafuDiyData, boPowerItem) == 40 && offsetof(TKuafuDiyData, rPowerItem) == 48 &&
              offsetof(TKuafuDiyData, boUnMagicShield) == 56 && offsetof(TKuafuDiyData, nPkPoint) == 60 &&
              offsetof(TKuafuDiyData, nServerID) == 64 && offsetof(TKuafuDiyData, nClientFlag) == 68 &&
              offsetof(TKuafuDiyData, nSocket) == 72 && offsetof(TKuafuDiyData, nLvMaxHP) == 80 &&
              offsetof(TKuafuDiyData, dwHorseAppr) == 104);
static_assert(offsetof(TKuafuInfoRecord, Data) == 16752 && offsetof(TKuafuInfoRecord, Icons) == 16864 &&
              offsetof(TKuafuInfoRecord, EffectList) == 17524);
static_assert(sizeof(TKuafuInfoRecord) == kKuafuInfoRecordBytes);

std::uint8_t KuafuFlagByte(bool b) { return b ? 1 : 0; }

// The record's texts and numbers of a coded, compressed body: the decoded
// bytes (at most nLen of them) inflated within cap. False (logged with
// sWhat) when the body does not decode or inflate, or inflates past cap.
bool KuafuInflateBody(const TProcessMessage& m, std::int64_t nLen, std::size_t cap, std::string& out,
                      const char* sWhat) {
  // DecodeBytes can give more bytes than the sender compressed, so nLen trims the result: with
  // nLen 300 and 302 decoded bytes, 300 are inflated. A negative nLen counts as 0 and fails like
  // an empty body.
  const std::string bytes = DecodeBytes(m.sMsg);
  const std::size_t n = std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(std::max<std::int64_t>(nLen, 0)));
  if (n == 0 || !InflateCapped(bytes.data(), n, cap, out)) {
    OutErrorLogF("[Exception]TKuafuManager.%s Error (%zu bytes do not inflate within %zu)", sWhat, n, cap);
    return false;
  }
  return true;
}

}  // namespace

// Fills one zeroed record field by field and returns a copy of its bytes. ApplyKuafuInfoRecord is
// the mirror image, so a field added here needs its counterpart there.
std::string BuildKuafuInfoRecord(TPlayObject& p) {
  auto rec = std::make_unique<TKuafuInfoRecord>();
  // Clearing the whole block also clears the alignment gaps, so no leftover heap memory travels in
  // them, and unused variable, icon and effect slots read as empty.
  std::memset(rec.get(), 0, sizeof *rec);
  TKuafuInfoRecord& r = *rec;
  std::vector<std::int64_t> bval;
  std::vector<std::int32_t> jval;
  // GetRecordVals fills three sets, of which the record carries the numbers in uVar; bval and jval
  // are there to satisfy the call and are dropped.
  p.Vart().GetRecordVals(r.Val.uVar, bval, jval);
  std::memcpy(r.Val.QuestFlag, p.m_QuestFlag, sizeof r.Val.QuestFlag);
  // Without the variable list the DiyVar entries stay zero, and the receiver skips entries with an
  // empty name.
  if (g_KuaFuVal) {
    TDiyValRecord vals[kKuaFuValRecords];
    // GetVal asks for saved values through this callback. A variable the player does not have
    // gives an empty text, while an integer that exists without a text gives "0", so the two cases
    // stay distinct.
    const TKuaFuVal::TReadSaved read = [&p](const std::string& sName) {
      const auto row = p.Vart().GetSaveVar(sName);
      if (!row) return std::string();
      if (row->sValue.empty() && row->btType == VarTypeByte(VInteger)) return std::string("0");
      return row->sValue;
    };
    g_KuaFuVal->GetVal(&read, vals);
    // The bound is the list's record count, not the size of DiyVar, so kKuaFuValRecords must not
    // exceed the 100 entries of the array.
    for (std::size_t i = 0; i < kKuaFuValRecords; ++i) {
      r.Val.DiyVar[i].sVarName.Set(vals[i].sVarName);
      r.Val.DiyVar[i].sValue.Set(vals[i].sValue);
      r.Val.DiyVar[i].nType = vals[i].nType;
    }
  }
  TKuafuDiyData& d = r.Data;
  const MyAbil& a = p.Abil();
  const TBodyPowers& bp = p.BodyPowers();
  d.nGodShieldTime = p.m_GodShieldTime;
  d.nGodShieldCD = p.m_GodShieldCD;
  d.btAttatckMode = p.m_btAttatckMode;
  d.boFastTrain = KuafuFlagByte(bp.m_boFastTrain);
  d.boProbeNecklace = KuafuFlagByte(bp.m_boProbeNecklace);
  d.boHideMode = KuafuFlagByte(p.m_boHideMode);
  d.boTeleport = KuafuFlagByte(bp.m_boTeleport);
  d.boParalysis = KuafuFlagByte(p.m_boParalysis);
  d.boRevival = KuafuFlagByte(p.m_boRevival);
  d.boAngryRing = KuafuFlagByte(bp.m_boAngryRing);
  d.boMagicShield = KuafuFlagByte(p.m_boMagicShield);
  d.boMuscleRing = KuafuFlagByte(bp.m_boMuscleRing);
  d.boUnParalysis = KuafuFlagByte(p.m_boUnParalysis);
  d.boUnSilence = KuafuFlagByte(p.m_boUnSilence);
  d.boSupermanItem = KuafuFlagByte(bp.m_boSupermanItem);
  d.boExpItem = KuafuFlagByte(bp.m_boExpItem);
  d.rExpItem = a.m_rExpItem;
  d.boPowerItem = KuafuFlagByte(p.m_boPowerItem);
  d.rPowerItem = a.m_rPowerItem;
  d.boUnMagicShield = KuafuFlagByte(p.m_boUnMagicShield);
  d.boUnRevival = KuafuFlagByte(p.m_boUnRevival);
  d.boNoDropItem = KuafuFlagByte(bp.m_boNoDropItem);
  d.boNoDropUseItem = KuafuFlagByte(bp.m_boNoDropUseItem);
  d.nPkPoint = a.m_nPkPoint;
  const TGameConfig* cfg = g_DataConfig.Get();
  d.nServerID = cfg ? cfg->nServerId : 0;
  d.nClientFlag = p.m_btClientType;
  d.nPermission = p.Permission();
  // The socket and gate index of the player's connection on this server. The receiver keeps them
  // in m_nKFSocket and m_nKFGateIdx, apart from the connection values read here.
  d.nSocket = p.Msg().m_nSocket.load();
  d.GateIdx = p.Msg().m_nGateIdx.load();
  d.nLvMaxHP = a.m_nLvMaxHP;
  d.nLvMaxMP = a.m_nLvMaxMP;
  d.dwWalkIntervalTime = p.m_dwWalkIntervalTime;
  d.dwRunIntervalTime = p.m_dwRunIntervalTime;
  d.dwHitIntervalTime = p.m_dwHitIntervalTime;
  d.dwMagicHitIntervalTime = p.m_dwMagicHitIntervalTime;
  d.dwHorseAppr = p.m_dwHorseAppr;
  // The byte count comes from the record's array, so m_Icons must hold at least kIconSlots
  // entries.
  std::memcpy(r.Icons, p.m_Icons.data(), sizeof r.Icons);
  // The player's own effects, as it has them (the ones only it sees too).
  const std::size_t nEff = std::min<std::size_t>(10, p.m_PeopleEffect.size());
  // The record has room for ten effects: a player with twelve sends the first ten, one with three
  // leaves seven zeroed slots.
  for (std::size_t i = 0; i < nEff; ++i) r.EffectList[i] = p.m_PeopleEffect[i];
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// The length is checked before anything is touched, so a wrong record leaves the player as it was.
// After that the fields are written one after another with no way back.
bool ApplyKuafuInfoRecord(TPlayObject& p, std::string_view raw) {
  if (raw.size() != kKuafuInfoRecordBytes) return false;
  // The bytes are copied into a real record first because the view may start at an address that is
  // not aligned for the doubles and integers inside.
  auto rec = std::make_unique<TKuafuInfoRecord>();
  std::memcpy(rec.get(), raw.data(), sizeof *rec);
  const TKuafuInfoRecord& r = *rec;
  TPlayVar& vars = p.Vart();
  // The 255 numbers land in variables 1000 to 1254, so uVar[5] becomes variable 1005.
  for (int i = 0; i < 255; ++i) vars.SetVar(1000 + i, r.Val.uVar[i], "", true);
  std::memcpy(p.m_QuestFlag, r.Val.QuestFlag, sizeof r.Val.QuestFlag);
  for (const TKuafuDiyValRec& v : r.Val.DiyVar) {
    // The length byte came over the link, so Valid() is asked before the text is read. Unused
    // slots have length 0 and would otherwise create a variable without a name.
    if (!v.sVarName.Valid() || v.sVarName.len == 0) continue;
    vars.SetSaveVar(v.sVarName.Get(), v.sValue.Get(), false, static_cast<TVarType>(v.nType), true);
  }
  const TKuafuDiyData& d = r.Data;
  MyAbil& a = p.Abil();
  TBodyPowers& bp = p.BodyPowers();
  p.m_GodShieldTime = d.nGodShieldTime;
  p.m_GodShieldCD = d.nGodShieldCD;
  // The mode travels as 32 bits but the player keeps one byte, so the low byte alone is taken.
  p.m_btAttatckMode = static_cast<std::uint8_t>(d.btAttatckMode & 0xFF);
  bp.m_boFastTrain = d.boFastTrain != 0;
  bp.m_boProbeNecklace = d.boProbeNecklace != 0;
  p.m_boHideMode = d.boHideMode != 0;
  bp.m_boTeleport = d.boTeleport != 0;
  p.m_boParalysis = d.boParalysis != 0;
  p.m_boRevival = d.boRevival != 0;
  bp.m_boAngryRing = d.boAngryRing != 0;
  p.m_boMagicShield = d.boMagicShield != 0;
  bp.m_boMuscleRing = d.boMuscleRing != 0;
  p.m_boUnParalysis = d.boUnParalysis != 0;
  p.m_boUnSilence = d.boUnSilence != 0;
  bp.m_boSupermanItem = d.boSupermanItem != 0;
  bp.m_boExpItem = d.boExpItem != 0;
  a.m_rExpItem = d.rExpItem;
  p.m_boPowerItem = d.boPowerItem != 0;
  a.m_rPowerItem = d.rPowerItem;
  p.m_boUnMagicShield = d.boUnMagicShield != 0;
  p.m_boUnRevival = d.boUnRevival != 0;
  bp.m_boNoDropItem = d.boNoDropItem != 0;
  bp.m_boNoDropUseItem = d.boNoDropUseItem != 0;
  a.m_nPkPoint = d.nPkPoint;
  p.m_nServerID = d.nServerID;
  p.m_btClientType = d.nClientFlag;
  p.SetPermission(d.nPermission);
  p.m_nKFSocket = d.nSocket;
  p.m_nKFGateIdx = d.GateIdx;
  a.m_nLvMaxHP = d.nLvMaxHP;
  a.m_nLvMaxMP = d.nLvMaxMP;
  p.m_dwWalkIntervalTime = d.dwWalkIntervalTime;
  p.m_dwRunIntervalTime = d.dwRunIntervalTime;
  p.m_dwHitIntervalTime = d.dwHitIntervalTime;
  p.m_dwMagicHitIntervalTime = d.dwMagicHitIntervalTime;
  p.m_dwHorseAppr = d.dwHorseAppr;
  std::memcpy(p.m_Icons.data(), r.Icons, sizeof r.Icons);
  for (const TPeopleEffect& e : r.EffectList) p.m_PeopleEffect.push_back(e);
  return true;
}

// nZipLen is the length after compression and before the 6-bit coding. The receiver needs it to
// cut the decoded bytes back to the compressed stream. An exception while building or packing is
// logged and gives false.
bool GetKuafuAbil(TPlayObject& p, std::string& sCoded, std::int32_t& nZipLen) {
  try {
    const std::string raw = BuildKuafuInfoRecord(p);
    std::string zip;
    DeflateRecordInto(raw.data(), raw.size(), zip);
    sCoded = EncodeBuffer(zip.data(), zip.size());
    nZipLen = static_cast<std::int32_t>(zip.size());
    return !sCoded.empty();
  } catch (const std::exception& e) {
    OutErrorLog("[Exception]TPlayObject.GetKuafuAbil Error", e);
    return false;
  }
}

// Every worn slot of every page of a player's worn items.
constexpr std::size_t kKuafuAllWornSlots = 453;

// Worn items are collected before the bag, so when a player has more than 151 items with extras it
// is the later bag items that stay behind.
bool GetKuafuItemAdvAbil(TPlayObject& p, std::string& sCoded, std::int32_t& nZipLen) {
  std::string raw;
  std::size_t n = 0;
  // Skips empty slots, items without extras and records without a positive make index. The
  // receiver finds extras by that index and would drop such a record anyway.
  auto add = [&](const TUserItem* item) {
    if (item == nullptr || n >= kKuafuItemAdvMaxRecords) return;
    TItemExAbilRec rec;
    if (!g_ItemExAbil().GetItemExAbilRec(*item, rec) || rec.nMakeIndex <= 0) return;
    raw += ItemExAbilRecToBytes(rec);
    ++n;
  };
  TBody& body = p.Bodyt();
  TBody::TPageView worn = body.Getpm_AllUseItems();
  for (std::size_t i = 0; i < kKuafuAllWornSlots; ++i) add(worn[i].get());
  {
    // The list lock is held for the whole walk, so the bag cannot change under the loop through
    // code that takes the same lock.
    std::lock_guard<std::recursive_mutex> g(p.Bagt().ListLock());
    for (const auto& item : p.Bagt().BagItemList()) add(item.get());
  }
  if (n == 0) return false;
  std::string zip;
  DeflateRecordInto(raw.data(), raw.size(), zip);
  sCoded = EncodeBuffer(zip.data(), zip.size());
  nZipLen = static_cast<std::int32_t>(zip.size());
  return !sCoded.empty();
}

// ---- the handlers ----

namespace {

// The cross server's item views take a visitor's extras from the store,
// which fills when the home server's 40038 comes, after the visitor has
// arrived. Once a visitor's extras are kept, its client gets the bag and
// the worn items listed again from here, each item with its extras.
void ShowVisitorItemsWithExtras(TPlayObject& p) {
  p.SendBagItems();
  p.SendUseItems();
}

// One item's extras that changed at home during the visit: the worn list
// again when the visitor wears it here (the worn items follow the home
// server's put-on and take-off). The bag here is the copy of the visit's
// start (what the visitor picks up here goes home), so its list is not sent
// again: the home server has shown the changed item to the client itself.
void ShowVisitorItemChanged(TPlayObject& p, std::int32_t nMakeIndex) {
  // The search stops at the first match, so the worn list is sent once at most; an item that is
  // not worn here sends nothing.
  TBody::TPageView worn = p.Bodyt().Getpm_AllUseItems();
  for (std::size_t i = 0; i < kKuafuAllWornSlots; ++i)
    if (const TUserItem* item = worn[i].get(); item && item->GetMakeIndex() == nMakeIndex) {
      p.SendUseItems();
      return;
    }
}

}  // namespace

// An empty body or one that does not inflate ends here, without starting the visit. The inflate
// cap equals the record size, so a longer body fails before it reaches the size check.
void KuafuAdvAbil(TPlayObject& p, const TProcessMessage& m) {
  if (m.sMsg.empty()) return;
  std::string raw;
  if (!KuafuInflateBody(m, m.nParam1, kKuafuInfoRecordBytes, raw, "KuafuAdvAbil")) return;
  if (raw.size() == kKuafuInfoRecordBytes) ApplyKuafuInfoRecord(p, raw);
  p.m_boCheckVisit = true;
  // Holds a due time, not a flag: with the tick count at 50000 the login step is due at 51000. The
  // floor of 1 keeps the stored value from being 0.
  p.m_boKuafuStart = std::max<Tick>(GetTickCount64() + static_cast<Tick>(kKuafuLoginLabelDelayMs), 1);
}

// The text is decoded into a local record first, so a body that does not decode changes nothing on
// the player.
void KuafuAbil(TPlayObject& p, const TProcessMessage& m) {
  if (m.sMsg.empty()) return;
  TAbilNet net;
  if (!DecodeAbilNet(m.sMsg, net)) return;
  p.m_btJob = net.job;
  p.m_btGender = net.sex;
  p.m_btReLevel = static_cast<std::uint8_t>(net.relevel);
  // The bulk of the abilities goes through ApplyAbilNet. The two flags below are set from the
  // record separately, and they count as on just for the value 1.
  p.Abil().ApplyAbilNet(net);
  TBodyPowers& bp = p.BodyPowers();
  p.m_boMagicShield = net.MagicShield == 1;
  bp.m_bospirit = net.bPreySuit == 1;
  p.m_sLocalServer = net.sLocalServer.Get();
  p.RefShowName();
}

// The message is JSON with a buff number, a duration in seconds and an array "values" whose
// meaning depends on the buff. Each case writes the matching status slot or calls the player's own
// buff method.
void KuafuLocalBuff(TPlayObject& p, const TProcessMessage& m) {
  if (m.sMsg.empty()) return;
  // The JSON parser expects UTF-8, so the GBK text is converted first. Exceptions are switched
  // off, so broken text shows up as a discarded value.
  nlohmann::json j = nlohmann::json::parse(GbkToUtf8(m.sMsg), nullptr, false);
  if (j.is_discarded()) return;
  // JSON that is valid but not an object is treated as empty: the buff number becomes 0 and the
  // switch leaves through its default.
  if (!j.is_object()) j = nlohmann::json::object();
  auto num = [&j](const char* key) -> std::int64_t {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<std::int64_t>() : 0;
  };
  // A value of "values" that is not there ends the message.
  auto v = [&j](std::size_t i) -> double {
    auto it = j.find("values");
    if (it == j.end() || !it->is_array() || i >= it->size() || !(*it)[i].is_number())
      throw std::out_of_range("values");
    return (*it)[i].get<double>();
  };
  const std::int64_t B = num("buff"), D = num("dura");
  const Tick now = GetTickCount64();
  // The duration is in seconds and the clock in milliseconds: at tick 100000 a duration of 30 ends
  // at 130000.
  const auto until = static_cast<std::int64_t>(now) + D * 1000;
  MyAbil& a = p.Abil();
  try {
    switch (B) {
      case 2: {
        TStatusTempInfo& s = p.m_wStatusTempTimeArr[2];
        if (s.nTime > 0 && s.nTime > static_cast<std::int64_t>(now)) {
          a.m_WAbil.DC1 += s.nValue;
          a.m_WAbil.DC2 += s.nParam;
        }
        if (D <= 0) {
          s.nTime = 0;
        } else {
          // Read before the slot is written, so a missing value cannot leave a new end time beside
          // an old bonus.
          const double pct = v(0);
          s.nTime = until;
          // The skill setting chooses how the value counts. With 1 it is a percentage: DC1 40 and
          // a value of 25 give a bonus of 10. Otherwise 25 is added flat, the same for both ends
          // of the range.
          if (CreatureWorld().SkillCfgValue(123, 4, 0) == 1) {
            s.nValue = std::llround(static_cast<double>(a.m_WAbil.DC1) * pct / 100.0);
            s.nParam = std::llround(static_cast<double>(a.m_WAbil.DC2) * pct / 100.0);
          } else {
            s.nValue = s.nParam = static_cast<std::int64_t>(pct);
          }
        }
        p.m_boRecal = true;
        break;
      }
      // These four pass the duration on in seconds, unlike the cases that store the end time
      // themselves. Buffs 12 and 13 share PowerUp and differ in its second argument.
      case 9: p.DefenceUp(static_cast<std::int32_t>(D), static_cast<std::int64_t>(v(0))); break;
      case 10: p.MagDefenceUp(static_cast<std::int32_t>(D), static_cast<std::int64_t>(v(0))); break;
      case 12: p.PowerUp(static_cast<std::int32_t>(D), 1, static_cast<std::int32_t>(v(0))); break;
      case 13: p.PowerUp(static_cast<std::int32_t>(D), 2, static_cast<std::int32_t>(v(0))); break;
      case 17: {
        // All three values are read before slot 17 is touched, so an incomplete message leaves the
        // running buff alone.
        const bool custom = v(0) != 0;
        const auto c1 = static_cast<std::int32_t>(v(1)), c2 = static_cast<std::int32_t>(v(2));
        TStatusTempInfo& s = p.m_wStatusTempTimeArr[17];
        s.boCustom = custom;
        s.nTime = until;
        s.nCusParam1 = c1;
        s.nCusParam2 = c2;
        s.nCusParam3 = static_cast<std::int32_t>(static_cast<std::uint32_t>(now));
        // This array takes a length in milliseconds, with its starting tick beside it, while nTime
        // above takes the end time. Both forms describe the same span and must be set together.
        p.m_wStatusTimeArr[17] = static_cast<std::int32_t>(D * 1000);
        p.m_dwStatusArrTick[17] = static_cast<std::int64_t>(now);
        p.m_MagicState.boSteelBody = true;
        p.m_boRecal = true;
        break;
      }
      case 102:
      case 106: {
        const bool noRate = v(0) != 0, custom = v(1) != 0;
        // Works on a copy because the values are read while the fields are being filled: if one is
        // missing, the exception leaves slot 4 unchanged. Fields that this branch does not set
        // keep their old contents through the copy.
        TStatusTempInfo s = p.m_wStatusTempTimeArr[4];
        s.boNoRate = noRate;
        s.boCustom = custom;
        if (custom) {
          s.nCusParam1 = static_cast<std::int32_t>(v(2));
          s.nCusParam2 = static_cast<std::int32_t>(v(3));
          s.nCusParam3 = static_cast<std::int32_t>(v(4));
        } else {
          s.nValue = static_cast<std::int64_t>(v(2));
          s.nParam = static_cast<std::int64_t>(v(3));
        }
        // Buffs 102 and 106 share slot 4, so the later one replaces the earlier, and nID tells
        // which of them is running.
        s.nID = static_cast<std::int32_t>(B);
        s.nTime = until;
        p.m_wStatusTempTimeArr[4] = s;
        p.m_boRecal = true;
        break;
      }
      case 112: {
        const auto value = static_cast<std::int64_t>(v(0));
        const double date = v(1);
        const bool custom = v(2) != 0;
        TStatusTempInfo& s = p.m_wStatusTempTimeArr[3];
        s.nID = 112;
        s.nTime = until;
        s.nValue = value;
        // The second value keeps its fraction, while the first is cut to a whole number.
        s.dValue = date;
        s.boCustom = custom;
        p.m_boRecal = true;
        break;
      }
      default:
        // Returns instead of breaking, so a buff that is not handled here is not marked as
        // mirrored.
        return;
    }
    // Reached after a case has finished; a missing value jumps past it to the handler below, so a
    // dropped buff leaves no mark.
    MarkKuafuBuffMirror(p, B);
  } catch (const std::out_of_range&) {
    OutDebugLogF("[TKuafuManager] buff %lld of %s without its values, dropped", static_cast<long long>(B),
                 p.m_sCharName.c_str());
  }
}

// Replaces the visitor's stored extras record by record, then lists its items again. The cap
// allows 151 records; a body that inflates to more is refused whole.
void KuafuItemAdvAbil(TPlayObject& p, const TProcessMessage& m) {
  if (m.sMsg.empty() || m.nParam1 <= 0 || g_KuaFuAbil == nullptr) return;
  // Runs before the body is unpacked, so it takes effect even when the body turns out to be
  // unreadable.
  g_KuaFuAbil->DelClearUserID(p.m_sUserID);
  std::string raw;
  if (!KuafuInflateBody(m, m.nParam1, kKuafuItemAdvMaxRecords * kItemExAbilRecBytes, raw, "KuafuItemAdvAbil"))
    return;
  std::size_t kept = 0;
  // Steps through whole records: a body of two and a half records yields two, and the incomplete
  // tail is ignored. A record that does not read is skipped without stopping the rest.
  for (std::size_t at = 0; at + kItemExAbilRecBytes <= raw.size(); at += kItemExAbilRecBytes) {
    TItemExAbilRec rec;
    if (!ItemExAbilRecFromBytes(raw.data() + at, kItemExAbilRecBytes, rec) || rec.nMakeIndex <= 0) continue;
    // A returning visitor's extras replace what is kept from its last visit.
    g_KuaFuAbil->DelItemAdv(p.m_sUserID, rec.nMakeIndex);
    if (g_KuaFuAbil->AddItemAdv(p.m_sUserID, rec)) ++kept;
  }
  // The lists are sent once after the loop, not per record, and not at all when nothing was kept.
  if (kept > 0) ShowVisitorItemsWithExtras(p);
}

// Carries a single record in the 6-bit coding without compression, so there is no length to trim
// by and no inflate step. The old entry is deleted first so that the new one takes its place.
void KuafuAddItemAdvAbil(TPlayObject& p, const TProcessMessage& m) {
  if (m.sMsg.empty() || g_KuaFuAbil == nullptr) return;
  const std::string bytes = DecodeBytes(m.sMsg);
  TItemExAbilRec rec;
  if (!ItemExAbilRecFromBytes(bytes.data(), bytes.size(), rec) || rec.nMakeIndex <= 0) return;
  g_KuaFuAbil->DelItemAdv(p.m_sUserID, rec.nMakeIndex);
  if (g_KuaFuAbil->AddItemAdv(p.m_sUserID, rec)) ShowVisitorItemChanged(p, rec.nMakeIndex);
}

void KuafuDoObjBuffer(TPlayObject& p, const TProcessMessage& m) {
  if (m.sMsg.empty() || m.nParam1 <= 0) return;
  std::string raw;
  // The cap is one field header plus the largest value allowed, so a bigger body is refused before
  // the field table is consulted.
  if (!KuafuInflateBody(m, m.nParam1, kKuafuObjHeadBytes + kKuafuObjMaxValue, raw, "_KuafuDoObjBuffer")) return;
  if (!ApplyKuafuObjBuffer(p, raw))
    OutErrorLogF("[TKuafuManager] raw field of %s (%zu bytes) does not match the field table, dropped",
                 p.m_sCharName.c_str(), raw.size());
}

// Updates a magic the player has already learned; an unknown id is ignored, not learned. Both
// numbers are written each time, so a message without "point" sets the points to 0.
void KuafuMagicTrain(TPlayObject& p, std::string_view sJson) {
  nlohmann::json j = nlohmann::json::parse(sJson, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return;
  auto num = [&j](const char* key) -> std::int64_t {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<std::int64_t>() : 0;
  };
  constexpr std::int64_t kMagicIdLimit = 3000;  // the learned-magic lookup's size
  const std::int64_t id = num("magicid");
  // Checked on the 64-bit number before it is narrowed, so a huge id cannot wrap round into the
  // valid range.
  if (id < 0 || id >= kMagicIdLimit) return;
  TSaveUserMagic* s = p.FindLearnedMagic(static_cast<std::int32_t>(id));
  if (s == nullptr) return;
  s->nTranPoint = static_cast<decltype(s->nTranPoint)>(num("point"));
  s->btLevel = static_cast<std::uint8_t>(num("lvl"));
}

void KuafuMakePosition(TPlayObject& p, std::string_view sJson) {
  nlohmann::json j = nlohmann::json::parse(sJson, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return;
  auto num = [&j](const char* key) -> std::int64_t {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<std::int64_t>() : 0;
  };
  // Numbers missing from the message go in as 0.
  p.MakePoison(static_cast<std::int32_t>(num("type")), num("time"), num("point"), false, nullptr, 0);
}

// An item picked up on the cross server goes into the home bag; one that
// does not fit is mailed intact.
std::unique_ptr<TUserItem> KuafuPickItemOf(std::string_view coded, std::int64_t nBytes, const std::string& sWho,
                                           bool boLog) {
  // Turns the coded body into an item of its own, or null when it is not acceptable. With boLog
  // false the same checks run without log lines, for a caller that just wants the answer.
  if (coded.empty() || nBytes <= 0) return nullptr;
  const std::string bytes = DecodeBytes(coded);
  const std::size_t n = std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(nBytes));
  TKuaFuPickItem pick;
  if (!pick.Read(bytes.data(), n).Ok() || !pick.UserItem) {
    if (boLog)
      OutErrorLogF("[TKuafuManager] item picked up on the cross server for %s does not read, dropped", sWho.c_str());
    return nullptr;
  }
  const TUserItem& item = *pick.UserItem;
  // The limit itself is refused: a stack of 99999 passes, one of 100000 does not.
  if (item.GetnOverLap() >= kKuafuPickMaxCount) {
    if (!boLog) return nullptr;
    OutDataLog("可疑物品 " + sWho + " " + GbkToUtf8(coded) + " ");
    OutDataLogF("数据 KuafuPickUp %lld %d %d ", static_cast<long long>(item.GetMakeIndex()), item.GetwIndex(),
                item.GetnOverLap());
    return nullptr;
  }
  if (item.GetwIndex() <= 0 || StdItemOf(item.GetwIndex()) == nullptr) return nullptr;
  auto out = std::make_unique<TUserItem>();
  // The item read belongs to pick and goes away with it on return, so the caller gets its own
  // clone.
  out->CloneFrom(&item);
  return out;
}

// Gives the item a fresh identity on this server and leaves the source untouched. The text form
// joins the server id and the new number: server 7 and number 1234 give "7_1234".
std::unique_ptr<TUserItem> KuafuHomeCopy(const TUserItem& item, const std::string& sAccount) {
  auto copy = std::make_unique<TUserItem>();
  copy->CloneFrom(&item);
  const std::int64_t nMake = GetItemNumberEx(sAccount);
  copy->SetMakeIndex(nMake);
  const TGameConfig* cfg = g_DataConfig.Get();
  copy->SetsMakeIndex(std::to_string(cfg ? cfg->nServerId : 0) + "_" + std::to_string(nMake));
  // 255 in a signed byte is stored as -1, so code that compares this field must expect -1.
  copy->btWhere = static_cast<std::int8_t>(255);
  return copy;
}

// Reads the item, then takes one of three ways: money is credited, an item that fits goes into the
// bag, and the rest is mailed. wParam is the byte length of the packed item.
void KuafuPickUp(TPlayObject& p, const TProcessMessage& m) {
  if (m.sMsg.empty() || m.wParam <= 0) return;
  const std::unique_ptr<TUserItem> picked = KuafuPickItemOf(m.sMsg, m.wParam, p.m_sCharName);
  if (!picked) return;
  const TUserItem& item = *picked;
  const TItem* std = StdItemOf(item.GetwIndex());
  if (std == nullptr) return;
  // Indexes up to 99 are currencies and never enter the bag: index 3 with a stack of 500 adds 500
  // to money 3. A negative stack counts as 0, since the cast to unsigned would make it enormous.
  if (std->nIdx <= 99) {
    p.ChangeMoney(std->nIdx, '+', static_cast<std::uint64_t>(std::max(item.GetnOverLap(), 0)), 0, "跨服获取", true);
    return;
  }
  auto copy = KuafuHomeCopy(item, p.m_sAccount);
  const std::int32_t idx = std->nIdx;
  // AddItem is handed the owning pointer, so copy cannot be relied on afterwards. This twin
  // carries the same identity for the log, the bag lookup and the mail.
  auto logCopy = std::make_unique<TUserItem>();
  logCopy->CloneFrom(copy.get());
  // The room check comes first and skips the add when it fails. An add that is refused in spite of
  // free room also falls through to the mail.
  if (p.IsEnoughBag(1) && p.Bagt().AddItem(copy, 0)) {
    if (std->btRecordLog) ItemLog(p, LOG_Pick, *logCopy, logCopy->GetMakeIndex(), 1, 0, "跨服拾取");
    // Looks up the bag's own instance by the new text index, since later steps need the object
    // that really lies in the bag. If it is not found, the client is still shown the twin.
    TUserItem* inBag = p.Bagt().GetItems(logCopy->MakeIndexEx());
    p.SendAddItem(inBag ? *inBag : *logCopy, 0, 0);
    if (inBag) p.IniPickDropInfo(inBag, std);
    const std::vector<std::string> args{inBag ? ItemIdentText(*inBag) : std::string()};
    // The label for this item runs before the general one: item 305 calls "@PickUpItem305", then
    // "@PickUpItemEx", both with the same argument.
    p.FuncNpcCallEx("@PickUpItem" + std::to_string(idx), args);
    p.FuncNpcCallEx("@PickUpItemEx", args);
    return;
  }
  // No room: the item is mailed, not lost.
  if (MailBagItem(p, *logCopy, *std, kBagFullMailId)) {
    OutDataLogF("[TKuafuManager] item %d (%s) picked up on the cross server by %s mailed: the bag is full", idx,
                logCopy->MakeIndexEx().c_str(), p.m_sCharName.c_str());
    return;
  }
  OutErrorLogF("[TKuafuManager] item %d (%s) picked up on the cross server by %s could not be mailed", idx,
               logCopy->MakeIndexEx().c_str(), p.m_sCharName.c_str());
}

}  // namespace quarn
