// What the description record of a player needs beyond the creature's own
// fields: intervals, worn looks, the hidden-identity flag, the castle, the
// name-colour level, the mount and the light in hand; and the level of a
// learned skill.
#include <algorithm>
#include <charconv>
#include <system_error>
#include <string>

#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameCodes.h"
#include "items/body/Body.h"
#include "items/body/BodyOwner.h"
#include "items/defs/Item.h"
#include "player/PlayObject.h"
#include "player/move/PlayMoveFields.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CharDescRcd.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// A map whose secret setting has this bit shows every player in its fixed looks.
constexpr std::uint8_t kPlayDescSecretLooks = 16;

// The dress of the body as others see it: a script's temporary dress for
// everything worn replaces it.
std::int64_t BodyDressLook(TBody& body, const TBodyPowers& powers) {
  if (powers.m_boOpenDressTempEff && powers.m_boClothEffectAll) return body.GetTempID(0);
  return body.GetClodthID();
}

// A worn item's colour text ("#" and hex digits) as the description's
// mask; 0 without an item, without a colour or for a text that is no colour.
std::uint32_t ItemColorMask(TBody& body, int slot) {
  constexpr std::size_t kMaskDigits = 8;
  const TUserItem* it = body.UseItem(body.GetWhere(slot));
  if (it == nullptr) return 0;
  const std::string& text = it->FColorMask;
  if (text.size() < 2 || text.size() > kMaskDigits + 1 || text[0] != '#') return 0;
  std::uint32_t v = 0;
  const auto r = std::from_chars(text.data() + 1, text.data() + text.size(), v, 16);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() ? v : 0;
}

}  // namespace

void TPlayObject::ConvertColorMaskToInt(std::uint32_t& HelmetColorMask, std::uint32_t& WeaponColorMask,
                                        std::uint32_t& DressColorMask) {
  HelmetColorMask = WeaponColorMask = DressColorMask = 0;
  if (IsNonePlayObject()) return;
  TBody& body = Bodyt();
  HelmetColorMask = ItemColorMask(body, U_HELMET);
  WeaponColorMask = ItemColorMask(body, U_WEAPON);
  DressColorMask = ItemColorMask(body, U_DRESS);
}

std::int64_t TPlayObject::ShownClothID() {
  if (IsNonePlayObject()) return 0;
  if (m_PEnvir && (m_PEnvir->Flag.nSecretConfig & kPlayDescSecretLooks) != 0) return m_PEnvir->Flag.nSecretClothID;
  return BodyDressLook(Bodyt(), BodyPowers());
}

bool TPlayObject::GetCharDescInfo(TCharDescPlayerInfo& info) {
  if (IsNonePlayObject()) return false;
  TBody& body = Bodyt();
  const TBodyPowers& powers = BodyPowers();
  info.boHatShowName = powers.m_boHatShowName;
  // The dress and weapon looks, with the temporary effects a script switched
  // on for everything worn.
  const TBody::TDescLooks looks = body.GetDescLooks();
  info.looks.weaponID = looks.weaponID;
  info.looks.clothID = looks.clothID;
  info.looks.clothEff = looks.clothEff;
  info.looks.weaponEff = looks.weaponEff;
  info.looks.CapID = looks.capID;
  if (ICreatureCastle* castle = CreatureCastle(); castle && m_MyGuild)
    info.boCastleMember = castle->IsMember(this, info.sCastleName);
  info.nPKLevelEx = PKLevelEx();
  info.nSetLoading = m_setloading;
  info.nUpdataLoading = m_updataloading;
  info.nWalkInterval = static_cast<std::int32_t>(WalkInterval());
  info.nRunInterval = static_cast<std::int32_t>(WalkInterval());
  info.nHitInterval = static_cast<std::int32_t>(HitInterval());
  info.nMagicHitInterval = static_cast<std::int32_t>(ApplySpeedRate(kSpeedSpell, m_nMagicHitTime));
  info.dwHorseAppr = m_dwHorseAppr;
  info.sStallName = m_sStallName;
  // The show effect of the scripts (foot and shadow).
  info.boShowEffSelf = PlayerShowEff.bSelf;
  info.nFootID = PlayerShowEff.nFootID;
  info.nTotleTime = PlayerShowEff.nTotleTime;
  info.nPerTime = PlayerShowEff.nPerTime;
  info.nTransparent = PlayerShowEff.nTransparent;
  info.nColor = PlayerShowEff.nColor;
  if (const TUserItem* light = body.UseItem(U_RIGHTHAND)) {
    if (const TItem* def = TBody::StdOf(light)) {
      info.nLightStdMode = def->StdMode;
      info.nLightShape = static_cast<std::int32_t>(def->Shape);
    }
  }
  return true;
}

bool TPlayObject::LearnedMagicLevel(std::int32_t nMagicId, std::uint8_t& btLevel) const {
  for (const TSaveUserMagic& m : m_MagicList)
    if (m.wMagIdx == nMagicId) {
      btLevel = m.btLevel;
      return true;
    }
  return false;
}

}  // namespace quarn
