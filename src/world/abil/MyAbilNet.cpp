// The ability record for clients and the cross server, and the sum of a
// bonus block.
#include <cstddef>
#include <cstring>

#include "foundation/records/AbilNetRecord.h"
#include "foundation/records/AddAbility.h"
#include "world/abil/AbilMath.h"
#include "world/abil/MyAbil.h"

namespace quarn {
namespace {

// The numbered 32-bit values of the record and their attribute ids.
struct TNetAttr {
  std::int32_t nID;
  // Byte position inside TAbilNet, so one loop can serve fields that have no common array.
  std::size_t nOffset;
};

// The field must be 32 bits wide, because PutI32 and GetI32 move four bytes at this offset without
// a type check.
#define NET_ATTR(id, field) TNetAttr{id, offsetof(TAbilNet, field)}
// FillAbilNet and ApplyAbilNet both walk this table, so an entry added here travels in both
// directions. Each entry carries its own offset, so the order of entries has no effect on the
// record's layout.
constexpr TNetAttr kNetAttrs[] = {
    NET_ATTR(15, antimagic),    NET_ATTR(13, hitPoint),      NET_ATTR(14, SpeedPoint),
    NET_ATTR(16, AntiPoison),   NET_ATTR(17, PoisonRecover), NET_ATTR(18, HealthRecover),
    NET_ATTR(19, SpellRecover), NET_ATTR(20, HitSpeed),      NET_ATTR(21, BjRate),
    NET_ATTR(22, BjPoint),      NET_ATTR(25, Abil25),        NET_ATTR(26, Abil26),
    NET_ATTR(27, Abil27),       NET_ATTR(28, Abil28),        NET_ATTR(29, Abil29),
    NET_ATTR(30, Abil30),       NET_ATTR(31, Abil31),        NET_ATTR(32, Abil32),
    NET_ATTR(34, Abil34),       NET_ATTR(38, Abil38),        NET_ATTR(39, Abil39),
    NET_ATTR(60, Abil60),       NET_ATTR(61, Abil61),        NET_ATTR(62, Abil62),
    NET_ATTR(71, Abil71),       NET_ATTR(72, Abil72),        NET_ATTR(73, Abil73),
    NET_ATTR(74, Abil74),       NET_ATTR(75, Abil75),        NET_ATTR(76, Abil76),
    NET_ATTR(77, Abil77),       NET_ATTR(78, Abil78),        NET_ATTR(79, Abil79),
    NET_ATTR(80, Abil80),       NET_ATTR(81, Abil81),        NET_ATTR(82, Abil82),
    NET_ATTR(83, Abil83),       NET_ATTR(84, Abil84),        NET_ATTR(85, Abil85),
    NET_ATTR(86, Abil86),       NET_ATTR(87, Abil87),        NET_ATTR(88, Abil88),
    NET_ATTR(90, Abil90),       NET_ATTR(63, GedangRate),    NET_ATTR(64, GedangPower),
};
#undef NET_ATTR

// Copying bytes keeps the access valid when the offset is not aligned for a 32-bit integer, which
// a plain pointer cast would not.
void PutI32(TAbilNet& net, std::size_t off, std::int32_t v) {
  std::memcpy(reinterpret_cast<unsigned char*>(&net) + off, &v, sizeof v);
}
std::int32_t GetI32(const TAbilNet& net, std::size_t off) {
  std::int32_t v;
  std::memcpy(&v, reinterpret_cast<const unsigned char*>(&net) + off, sizeof v);
  return v;
}

}  // namespace

// Builds the record from three sources: level and experience from m_Abil, the combat values and
// weights from m_WAbil, and the character's details from the owner. ApplyAbilNet reads back the
// first two groups, the numbered values and the three arrays, but none of the owner's details.
void MyAbil::FillAbilNet(TAbilNet& net, bool boKuaFu, const std::string& sUserID) const {
  (void)boKuaFu;  // the record is the same both ways
  // The whole record is cleared first because its bytes are sent as they lie; any gap or field not
  // filled below would otherwise carry leftover stack memory.
  std::memset(&net, 0, sizeof net);
  TAbilNetOwnerInfo info;
  // Without an owner, info keeps its initial values and the rest of the record is still filled.
  if (m_Owner) m_Owner->GetAbilNetInfo(info);
  net.job = info.btJob;
  net.sex = info.btGender;
  net.relevel = info.wReLevel;

  const TAbility& w = m_WAbil;
  net.level = m_Abil.Level;
  net.ac1 = w.AC1;
  net.ac2 = w.AC2;
  net.mac1 = w.MAC1;
  net.mac2 = w.MAC2;
  net.dc1 = w.DC1;
  net.dc2 = w.DC2;
  net.mc1 = w.MC1;
  net.mc2 = w.MC2;
  net.sc1 = w.SC1;
  net.sc2 = w.SC2;
  net.hp = w.HP;
  net.mp = w.MP;
  net.maxhp = w.MaxHP;
  net.maxmp = w.MaxMP;
  net.exp = m_Abil.Exp;
  net.maxexp = m_Abil.MaxExp;
  net.weight = w.Weight;
  net.maxweight = w.MaxWeight;
  net.wearweight = w.WearWeight;
  net.maxwearweight = w.MaxWearWeight;
  net.handweight = w.HandWeight;
  net.maxhandweight = w.MaxHandWeight;
  net.SuperExp = info.nSuperExp;
  net.MaxSuperExp = info.nMaxSuperExp;
  // Values are read by id as 64 bits and narrowed to the record's 32. An id missing from the
  // attribute table is sent as 0.
  for (const TNetAttr& a : kNetAttrs) PutI32(net, a.nOffset, SatCast<std::int32_t>(GetAbilValue(a.nID)));
  // The three arrays are copied by the record's size here and by the member's size in
  // ApplyAbilNet, so each pair must stay equal in size and layout.
  std::memcpy(net.MacAckAbil, m_MacAckAbil, sizeof net.MacAckAbil);
  std::memcpy(net.MacDefAbil, m_MacDefAbil, sizeof net.MacDefAbil);
  std::memcpy(net.CustAbil, m_CustAbil, sizeof net.CustAbil);
  net.MagicShield = info.boMagicShield ? 1 : 0;
  net.sInfoEx.Set(info.sInfoEx);
  net.sUserID.Set(sUserID);
  net.HeroBagCount = info.nHeroBagCount;
  net.HeroLuck = info.nHeroLuck;
  net.MakeHero = info.btMakeHero;
  net.nAdvBagSize = info.nAdvBagSize;
  net.MarrayRingBind = info.btMarrayRingBind;
  net.HorseState = info.btHorseState;
  net.bPreySuit = info.boPreySuit ? 1 : 0;
  net.sLocalServer.Set(GetAbilSettings().sRegionServerName);
}

void MyAbil::ApplyAbilNet(const TAbilNet& net) {
  // The level is narrowed to 16 bits once, and the working record takes the narrowed value, so
  // both blocks hold the same level.
  m_Abil.Level = SatCast<std::uint16_t>(net.level);
  TAbility& w = m_WAbil;
  w.Level = m_Abil.Level;
  w.AC1 = net.ac1;
  w.AC2 = net.ac2;
  w.MAC1 = net.mac1;
  w.MAC2 = net.mac2;
  w.DC1 = net.dc1;
  w.DC2 = net.dc2;
  w.MC1 = net.mc1;
  w.MC2 = net.mc2;
  w.SC1 = net.sc1;
  w.SC2 = net.sc2;
  w.HP = net.hp;
  w.MP = net.mp;
  w.MaxHP = net.maxhp;
  w.MaxMP = net.maxmp;
  // Experience goes into both blocks: FillAbilNet sends it from m_Abil, while m_WAbil keeps its
  // own copy.
  m_Abil.Exp = net.exp;
  m_Abil.MaxExp = net.maxexp;
  w.Exp = net.exp;
  w.MaxExp = net.maxexp;
  w.Weight = SatCast<std::uint16_t>(net.weight);
  w.MaxWeight = SatCast<std::uint16_t>(net.maxweight);
  w.WearWeight = SatCast<std::uint16_t>(net.wearweight);
  w.MaxWearWeight = SatCast<std::uint16_t>(net.maxwearweight);
  w.HandWeight = SatCast<std::uint16_t>(net.handweight);
  w.MaxHandWeight = SatCast<std::uint16_t>(net.maxhandweight);
  // The equal flag makes each value replace the field instead of adding to it, so applying the
  // same record twice gives the same result. A 0 is written too, which clears a bonus the sender
  // no longer has.
  for (const TNetAttr& a : kNetAttrs) AddAbilFromID(a.nID, GetI32(net, a.nOffset), true, m_WAbil, false);
  std::memcpy(m_MacAckAbil, net.MacAckAbil, sizeof m_MacAckAbil);
  std::memcpy(m_MacDefAbil, net.MacDefAbil, sizeof m_MacDefAbil);
  std::memcpy(m_CustAbil, net.CustAbil, sizeof m_CustAbil);
}

// Adds on top of what the fields already hold, so passing the same block twice counts its additive
// values twice.
void MyAbil::AddAbil(const TAddAbility& block) {
  // Every field goes through the attribute table. A value of 0 is passed
  // over: adding it changes nothing, and a field of set mode must keep what
  // an earlier pass set when this block does not carry it.
  const auto put = [this](std::int32_t id, std::int64_t v) {
    // The value is passed as a plain amount, neither equal nor percent, so the table's mode
    // decides: an add field of 5 with a block value of 3 becomes 8, a set field becomes 3.
    if (v != 0) AddAbilFromID(id, v, false, m_WAbil, false);
  };
// Here the table expands to a run of calls instead of switch cases, one for each entry, and add
// names the source field in the block.
#define ABIL_REC(id, mode, field, add) put(id, block.add);
#define ABIL_OWN(id, mode, field, add) put(id, block.add);
#define ABIL_OWN_AT(id, mode, arr, idx, add) put(id, block.add);
// A range from 40 to 43 runs i from 0 to 3, so block.add[0] goes to id 40 and block.add[3] to id
// 43.
#define ABIL_RANGE(first, last, mode, arr, add) \
  for (int i = 0; i <= (last) - (first); ++i) put((first) + i, block.add[i]);
#include "world/abil/AbilAttrIds.def"
#undef ABIL_REC
#undef ABIL_OWN
#undef ABIL_OWN_AT
#undef ABIL_RANGE
  // Carried weights and the older weight limits sit outside the table.
  TAbility& w = m_WAbil;
  // These six are added directly even when the block holds 0, which is harmless because they are
  // sums and none is replaced.
  w.Weight = SatAdd<std::uint16_t>(w.Weight, block.Weight);
  w.WearWeight = SatAdd<std::uint16_t>(w.WearWeight, block.WearWeight);
  w.HandWeight = SatAdd<std::uint16_t>(w.HandWeight, block.HandWeight);
  w.MaxWeight = SatAdd<std::uint16_t>(w.MaxWeight, block.nMaxWeight);
  w.MaxWearWeight = SatAdd<std::uint16_t>(w.MaxWearWeight, block.nMaxWearWeight);
  w.MaxHandWeight = SatAdd<std::uint16_t>(w.MaxHandWeight, block.nMaxHandWeight);
}

}  // namespace quarn
