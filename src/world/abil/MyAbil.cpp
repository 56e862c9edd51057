// Life cycle of the ability block: start values, levels and parries.
#include "world/abil/MyAbil.h"

#include <atomic>

#include "world/abil/AbilMath.h"

namespace quarn {
namespace {

std::atomic<const IAbilLevelTable*> g_AbilLevelTable{nullptr};
std::atomic<const TAbilSettings*> g_AbilSettings{nullptr};
const TAbilSettings kDefaultAbilSettings{};

// True when the attribute id writes a field of the TAbility record.
bool IsRecordAttr(std::int32_t nID) {
  switch (nID) {
#define ABIL_REC(id, mode, field, add) case id:
#define ABIL_OWN(id, mode, field, add)
#define ABIL_OWN_AT(id, mode, arr, idx, add)
#define ABIL_RANGE(first, last, mode, arr, add)
#include "world/abil/AbilAttrIds.def"
#undef ABIL_REC
#undef ABIL_OWN
#undef ABIL_OWN_AT
#undef ABIL_RANGE
    return true;
    default:
      return false;
  }
}

}  // namespace

void SetAbilLevelTable(const IAbilLevelTable* table) { g_AbilLevelTable.store(table); }
const IAbilLevelTable* GetAbilLevelTable() { return g_AbilLevelTable.load(); }
void SetAbilSettings(const TAbilSettings* settings) { g_AbilSettings.store(settings); }
const TAbilSettings& GetAbilSettings() {
  const TAbilSettings* s = g_AbilSettings.load();
  return s ? *s : kDefaultAbilSettings;
}

void MyAbil::initAbil(const TAbility& Abil) {
  m_Abil = Abil;
  initAbil();
}

void MyAbil::initAbil() {
  m_WAbil = m_Abil;
  static_cast<TAbilExtra&>(*this) = TAbilExtra{};
}

void MyAbil::RecalcLevelAbilitys() {
  const TAbilSettings& settings = GetAbilSettings();
  const IAbilLevelTable* table = GetAbilLevelTable();
  const std::uint8_t job = m_Owner ? m_Owner->GetAbilJob() : 0;

  TAbility& a = m_Abil;
  m_LevelExtra.clear();
  const TAbilLevelRow* row = table ? table->FindLevel(a.Level) : nullptr;
  if (!row) {
    // A level the table does not know keeps what it has; it cannot level up.
    a.MaxExp = 0;
  } else {
    // The level-derived part of the base record starts from nothing.
    a.AC1 = a.AC2 = a.MAC1 = a.MAC2 = 0;
    a.DC1 = a.DC2 = a.MC1 = a.MC2 = a.SC1 = a.SC2 = 0;
    a.MaxHP = a.MaxMP = 0;
    a.MaxWeight = a.MaxWearWeight = a.MaxHandWeight = 0;
    a.MaxExp = row->nExp;
    if (job <= 2) {
      a.MaxWeight = SatCast<std::uint16_t>(row->Arrweight[job]);
      a.MaxWearWeight = SatCast<std::uint16_t>(row->ArrWearWeight[job]);
      a.MaxHandWeight = SatCast<std::uint16_t>(row->ArrHandWeight[job]);
    }
    for (const TAddAbilInfo& at : row->attList) {
      if (at.btJob != 3 && at.btJob != job) continue;
      if (IsRecordAttr(at.btID))
        AddAbilFromID(at.btID, at.nValue, false, m_Abil, false);
      else
        m_LevelExtra.push_back(at);  // applied by every main sum
    }
  }
  if (settings.nMaxLevel > 0 && a.Level >= settings.nMaxLevel) a.MaxExp = 0;
  m_nLvMaxHP = SatCast<std::uint32_t>(a.MaxHP);
  m_nLvMaxMP = SatCast<std::uint32_t>(a.MaxMP);
}

// A character is new while its stored level is 0: the login gives it the
// start point of its job, this block and the new-player flag. The block
// therefore starts it at level 1 - left at 0, every later login would take
// the character for a new one again and reset its place and first values.
void MyAbil::NewAbil() {
  m_Abil = TAbility{};
  m_Abil.Level = 1;
  RecalcLevelAbilitys();
  m_Abil.HP = m_Abil.MaxHP;
  m_Abil.MP = m_Abil.MaxMP;
  initAbil();
}

void MyAbil::NewHumRecalcAbils() {
  const std::int64_t hp = m_Abil.HP;
  const std::int64_t mp = m_Abil.MP;
  RecalcLevelAbilitys();
  m_Abil.HP = hp;
  m_Abil.MP = mp;
  initAbil();
}

std::int32_t MyAbil::MagicParry(std::int32_t nBase) const {
  const double x = static_cast<double>(m_nAntiMagic) / 10.0 * nBase +
                   static_cast<double>(m_161MagParry) / 10000.0 * nBase;
  return SatCast<std::int32_t>(RoundEven(x));
}

std::int32_t MyAbil::PoisonParry(std::int32_t nBase) const {
  const double x = static_cast<double>(m_btAntiPoison) / 10.0 * nBase +
                   (static_cast<double>(m_162PoisonParry) + m_nDecSDS) / 10000.0 * nBase;
  const std::int64_t r = RoundEven(x);
  return r < 0 ? 0 : SatCast<std::int32_t>(r);
}

std::int32_t MyAbil::GetPoisonRecover() const {
  return SatCast<std::int32_t>(static_cast<std::int64_t>(m_nPoisonRecover) * 100 + m_163PoisonRegen);
}

}  // namespace quarn
