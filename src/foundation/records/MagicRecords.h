#pragma once
// Learned skills, their saved form and skill definitions.
#include <cstdint>
#include <string>

namespace quarn {

struct TMagic;
class TMagicFormula;     // the skill's power formula (spell subsystem)
struct TMagicLevelUp;    // per-level upgrade data (spell subsystem)
struct TSpEffectCount;   // special-effect counters (spell subsystem)

// A skill an actor has learned.
struct TUserMagic {
  const TMagic* MagicInfo = nullptr;  // owned by the magic registry
  std::uint16_t wMagIdx = 0;
  std::uint8_t btLevel = 0;
  std::uint8_t btLevelUp = 0;
  std::int32_t nTranPoint = 0;
  std::uint8_t btKey = 0;
  std::uint8_t btMaxPoint = 0;
};

struct TSaveUserMagic {
  std::uint16_t wMagIdx = 0;
  std::uint8_t btLevel = 0;
  std::uint8_t btLevelUp = 0;
  std::int32_t nTranPoint = 0;
  std::uint8_t btKey = 0;
};

// One skill definition. Texts are UTF-8; sMagicName holds up to 50 GBK
// bytes, sDescr 15, sActRange 50 and DoCDGroup 255.
struct TMagic {
  std::uint16_t wMagicID = 0;
  std::string sMagicName;
  std::uint8_t btEffectType = 0;
  std::uint8_t btEffect = 0;
  std::uint16_t wSpell = 0;
  std::uint16_t wPower = 0;
  std::int32_t TrainLevel[10] = {};
  std::int32_t MaxTrain[10] = {};
  std::uint8_t btTrainLv = 0;
  std::uint8_t btJob = 0;
  std::uint8_t btDefSpell = 0;
  std::uint8_t btDefPower = 0;
  std::uint16_t wMaxPower = 0;
  std::uint8_t btDefMaxPower = 0;
  std::string sDescr;
  std::uint32_t iSkillCD = 0;  // 0: the caller's default
  TMagicLevelUp* iLevelUp = nullptr;
  std::string sActRange;
  std::uint8_t btRateType = 0;
  std::int32_t nRatePower = 0;
  bool boIsHero = false;
  std::uint8_t btMcType = 0;
  std::uint8_t btMaxTrainLv = 0;
  TSpEffectCount* aSpEffectCount = nullptr;
  std::int32_t nAddRatio = 0;
  std::int32_t nSkillType = 0;
  std::int32_t nDelayDefault = 0;
  std::int32_t nDelayCell = 0;
  std::int32_t nCallMobGroup = 0;
  TMagicFormula* formula = nullptr;
  bool bSpAoe = false;
  std::int32_t CDGroup = 0;
  std::string DoCDGroup;

  // The default when sActRange is empty, else the integer at its start.
  std::int32_t GetActRange(std::int32_t defaultRange) const;
  std::uint32_t GetSkillCD(std::uint32_t defaultCD) const {
    return iSkillCD != 0 ? iSkillCD : defaultCD;
  }
};

// The integer at the start of a text: leading blanks, a sign and a "$" or
// "0x" hexadecimal prefix are accepted; reading stops at the first other
// character; a text that does not start with a number gives 0.
std::int64_t LeadingInteger(const std::string& text);

}  // namespace quarn
