/*
 * Converts a character record to and from bytes, both ways driven by one table of members, offsets
 * and widths, so writer and reader share a layout. AppendString follows the fixed part with no
 * length of its own: whatever lies beyond kHumDataSize belongs to it. fromstring checks the size,
 * decodes into a local record, checks its texts and only then replaces the object. Quest flags are
 * single bits, numbered from 1.
 */
#include "foundation/records/HumData.h"

#include <cstring>

#include "foundation/Log.h"
#include "foundation/records/WireFields.h"

namespace quarn {

// The wire layout: member, offset, width.
#define QUARN_HUMDATA_WIRE(F, N)                                                             \
  F(btCanUse, 0, 1) F(btWRState, 1, 1) F(FormatVer, 2, 4) F(DataVer, 6, 8)                   \
  F(sUserID, 14, 51) F(sChrName, 65, 51) F(sDearName, 116, 51) F(sAccount, 167, 51)          \
  F(sCurMap, 218, 51) F(wCurX, 269, 2) F(wCurY, 271, 2) F(btDir, 273, 1) F(btHair, 274, 1)   \
  F(btSex, 275, 1) F(btJob, 276, 1) F(btHairColor, 277, 4)                                   \
  N(Abil, 281, 142, PutAbility, GetAbility) F(wStatusTimeArr, 423, 100)                      \
  F(sHomeMap, 523, 51) F(wHomeX, 574, 2) F(wHomeY, 576, 2) F(BonusAbil, 578, 24)             \
  F(nBonusPoint, 602, 4) F(btReLevel, 606, 1) F(sMasterName, 607, 51) F(btMaster, 658, 1)    \
  F(sStoragePwd, 659, 11) F(MoneyArr, 670, 800) F(nPayMentPoint, 1470, 4)                    \
  F(nPKPoint, 1474, 4) F(btAllowGroup, 1478, 1) F(btF9, 1479, 1) F(btAttatckMode, 1480, 1)   \
  F(btIncHealth, 1481, 1) F(btIncSpell, 1482, 1) F(btIncHealing, 1483, 1)                    \
  F(btFightZoneDieCount, 1484, 1) F(btEE, 1485, 1) F(btEF, 1486, 1) F(boLockLogon, 1487, 1)  \
  F(nHungerStatus, 1488, 4) F(boAllowGuildReCall, 1492, 1) F(wGroupRcallTime, 1493, 2)       \
  F(dBodyLuck, 1495, 8) F(boAllowGroupReCall, 1503, 1) F(QuestUnitOpen, 1504, 128)           \
  F(QuestUnit, 1632, 128) F(QuestFlag, 1760, 128) F(btMarryCount, 1888, 1)                   \
  F(SysVar, 1889, 400) F(Uval, 2289, 1020) F(sFeathure, 3309, 201) F(UpdateTick, 3510, 4)    \
  F(dLastLogOut, 3514, 8) N(SuckDamageRec, 3522, 7, PutSuckDamageRec, GetSuckDamageRec)      \
  F(boQuavItemBoxOpened, 3529, 1) F(sSdkid, 3530, 51) F(boIsHero, 3581, 1)                   \
  F(sHeroChrName, 3582, 51) F(sHeroUid, 3633, 51) F(CanUseUpgPoint, 3684, 2)                 \
  F(MaxUpgPointLevel, 3686, 4) F(UsedUpgPoint, 3690, 2) F(UpgradeMaxDC, 3692, 2)             \
  F(UpgradeMaxMC, 3694, 2) F(UpgradeMaxSC, 3696, 2) F(UpgradeMaxHP, 3698, 2)                 \
  F(UpgradeMaxMP, 3700, 2) F(UpgradeMaxAC, 3702, 2) F(UpgradeMaxMAC, 3704, 2)                \
  F(UpgradeFire, 3706, 2) F(UpgradeICE, 3708, 2) F(UpgradeThun, 3710, 2)                     \
  F(UpgradeWind, 3712, 2) F(UpgradeHOLY, 3714, 2) F(UpgradeDark, 3716, 2)                    \
  F(UpgradePhan, 3718, 2)

// The fields end at 3720; the 8 bytes up to 3728 carry no value.
QUARN_WIRE_LAYOUT_CHECK(THumData, QUARN_HUMDATA_WIRE, kHumDataSize - 8)

bool THumData::TextsValid(const char** badField) const {
  struct Check {
    const char* name;
    bool ok;
  };
  // A text member added to the wire table needs an entry here too, or fromstring would accept it
  // unchecked. The names are literals, so the pointer handed out through badField stays valid
  // after the return.
  const Check checks[] = {
      {"sUserID", sUserID.Valid()},         {"sChrName", sChrName.Valid()},
      {"sDearName", sDearName.Valid()},     {"sAccount", sAccount.Valid()},
      {"sCurMap", sCurMap.Valid()},         {"sHomeMap", sHomeMap.Valid()},
      {"sMasterName", sMasterName.Valid()}, {"sStoragePwd", sStoragePwd.Valid()},
      {"sFeathure", sFeathure.Valid()},     {"sSdkid", sSdkid.Valid()},
      {"sHeroChrName", sHeroChrName.Valid()}, {"sHeroUid", sHeroUid.Valid()},
  };
  // Stops at the first bad text in list order; badField is left untouched when all are valid.
  for (const auto& c : checks) {
    if (!c.ok) {
      if (badField) *badField = c.name;
      return false;
    }
  }
  return true;
}

std::string THumData::asstring() const {
  // The zero fill gives the 8 bytes after the last field a fixed value, as no table entry writes
  // them. The string gets its full size here because dst points into it and must not be moved by
  // later growth.
  std::string out(kHumDataSize + AppendString.size(), '\0');
  auto* dst = reinterpret_cast<std::uint8_t*>(out.data());
  const THumData& rec = *this;
  QUARN_WIRE_PUT_ALL(QUARN_HUMDATA_WIRE)
  std::memcpy(out.data() + kHumDataSize, AppendString.data(), AppendString.size());
  return out;
}

bool THumData::fromstring(std::string_view bytes) {
  // The table reads at fixed offsets up to 3720, so short input has to be turned away before any
  // decoding. Longer input is normal.
  if (bytes.size() < kHumDataSize) {
    OutErrorLogF("character record refused: %zu bytes, a record needs %zu", bytes.size(),
                 kHumDataSize);
    return false;
  }
  // Decoding into a local leaves this object as it was when the record is refused.
  THumData rec;
  const auto* src = reinterpret_cast<const std::uint8_t*>(bytes.data());
  QUARN_WIRE_GET_ALL(QUARN_HUMDATA_WIRE)
  const char* bad = nullptr;
  // TextsValid sets bad whenever it returns false, and the log line relies on that.
  if (!rec.TextsValid(&bad)) {
    OutErrorLogF("character record refused: text field %s overruns its room", bad);
    return false;
  }
  // Input of exactly kHumDataSize bytes gives an empty AppendString; 12 bytes more give one of 12
  // bytes.
  rec.AppendString.assign(bytes.substr(kHumDataSize));
  *this = std::move(rec);
  return true;
}

bool THumData::GetQuestFlag(int n) const {
  // The 128 bytes of QuestFlag hold 1024 bits. A number outside 1 to 1024 reads as off here and is
  // ignored by SetQuestFlag.
  if (n < 1 || n > 1024) return false;
  int i = n - 1;
  // Bits count from the top of each byte: flag 1 is 0x80 of byte 0, and flag 10 gives i = 9, so
  // byte 1 and mask 0x40.
  return (QuestFlag[i / 8] & (0x80 >> (i % 8))) != 0;
}

void THumData::SetQuestFlag(int n, bool on) {
  if (n < 1 || n > 1024) return;
  int i = n - 1;
  // Uses the same bit order as GetQuestFlag. Clearing flag 12 gives i = 11, byte 1 and mask 0x10,
  // and the AND with 0xEF keeps the byte's other seven flags.
  auto mask = static_cast<std::uint8_t>(0x80 >> (i % 8));
  if (on)
    QuestFlag[i / 8] |= mask;
  else
    QuestFlag[i / 8] &= static_cast<std::uint8_t>(~mask);
}

std::string THumData::DescribeForLog() const {
  // The casts make each argument fit its format specifier, so change the two together. The strings
  // returned by Get() are temporaries that live until the whole call is done, which keeps their
  // c_str() pointers valid.
  return StrFormat("chr=%s uid=%s account=%s map=%s(%u:%u) level=%u dataver=%lld hero=%d ext=%zu",
                   sChrName.Get().c_str(), sUserID.Get().c_str(), sAccount.Get().c_str(),
                   sCurMap.Get().c_str(), static_cast<unsigned>(wCurX),
                   static_cast<unsigned>(wCurY), static_cast<unsigned>(Abil.Level),
                   static_cast<long long>(DataVer), boIsHero ? 1 : 0, AppendString.size());
}

}  // namespace quarn
