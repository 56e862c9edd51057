// The columns of the four magic sheets as data (1-based: A is 1).
#include "admin/magic/MagicDataManager.h"

namespace quarn::magicedit {

namespace {

using MCK = TMagicCellKind;
#define QUARN_FIELD(T, m) [](T& r) -> void* { return &r.m; }

template <int J>
void* NeedAt(TMagicTable& m) {
  return &m.Need[J];
}
template <int J>
void* TrainAt(TMagicTable& m) {
  return &m.Train[J];
}

}  // namespace

const std::vector<TMagicColumn<TMagicTable>>& MagicColumns() {
  using T = TMagicTable;
  static const std::vector<TMagicColumn<T>> cols{
      {1, "MagID", MCK::Int32, QUARN_FIELD(T, MagID)},
      {2, "MagName", MCK::Text, QUARN_FIELD(T, MagName)},
      {3, "EffectType", MCK::Int32, QUARN_FIELD(T, EffectType)},
      {4, "Effect", MCK::Int32, QUARN_FIELD(T, Effect)},
      {5, "Spell", MCK::Int32, QUARN_FIELD(T, Spell)},
      {6, "Power", MCK::Int64, QUARN_FIELD(T, Power)},
      {7, "Maxpower", MCK::Int64, QUARN_FIELD(T, Maxpower)},
      {8, "DefSpell", MCK::Int64, QUARN_FIELD(T, DefSpell)},
      {9, "DefPower", MCK::Int64, QUARN_FIELD(T, DefPower)},
      {10, "DefMaxPower", MCK::Int64, QUARN_FIELD(T, DefMaxPower)},
      {11, "Job", MCK::UInt8, QUARN_FIELD(T, Job)},
      // Level j (1..10): Need in column 10 + 2j, Train in 11 + 2j.
      {12, "Need1", MCK::Int32, &NeedAt<0>},
      {13, "Train1", MCK::Int32, &TrainAt<0>},
      {14, "Need2", MCK::Int32, &NeedAt<1>},
      {15, "Train2", MCK::Int32, &TrainAt<1>},
      {16, "Need3", MCK::Int32, &NeedAt<2>},
      {17, "Train3", MCK::Int32, &TrainAt<2>},
      {18, "Need4", MCK::Int32, &NeedAt<3>},
      {19, "Train4", MCK::Int32, &TrainAt<3>},
      {20, "Need5", MCK::Int32, &NeedAt<4>},
      {21, "Train5", MCK::Int32, &TrainAt<4>},
      {22, "Need6", MCK::Int32, &NeedAt<5>},
      {23, "Train6", MCK::Int32, &TrainAt<5>},
      {24, "Need7", MCK::Int32, &NeedAt<6>},
      {25, "Train7", MCK::Int32, &TrainAt<6>},
      {26, "Need8", MCK::Int32, &NeedAt<7>},
      {27, "Train8", MCK::Int32, &TrainAt<7>},
      {28, "Need9", MCK::Int32, &NeedAt<8>},
      {29, "Train9", MCK::Int32, &TrainAt<8>},
      {30, "Need10", MCK::Int32, &NeedAt<9>},
      {31, "Train10", MCK::Int32, &TrainAt<9>},
      {32, "Delay", MCK::Int32, QUARN_FIELD(T, Delay)},
      {33, "SkillCD", MCK::Int32, QUARN_FIELD(T, SkillCD)},
      {34, "QSkill", MCK::Text, QUARN_FIELD(T, QSkill)},
      {35, "ActRange", MCK::Int32, QUARN_FIELD(T, ActRange)},
      {36, "ActRate", MCK::Text, QUARN_FIELD(T, ActRate)},
      {37, "Descr", MCK::UInt8, QUARN_FIELD(T, Descr)},
      // AL..AO (38..41) are left as they are: the server reads the formula
      // from AP and the delay ("delay#distance") from AQ.
      {42, "Formula", MCK::Text, QUARN_FIELD(T, Formula)},
      {43, "DelayShowHP", MCK::Text, QUARN_FIELD(T, DelayShowHP)},
  };
  return cols;
}

const std::vector<TMagicColumn<TMagicInfoTable>>& MagicInfoColumns() {
  using T = TMagicInfoTable;
  static const std::vector<TMagicColumn<T>> cols{
      {1, "MagID", MCK::Int32, QUARN_FIELD(T, MagID)},
      {2, "SkillGroup", MCK::Int32, QUARN_FIELD(T, SkillGroup)},
      {3, "MagName", MCK::Text, QUARN_FIELD(T, MagName)},
      {4, "Job", MCK::UInt8, QUARN_FIELD(T, Job)},
      {5, "Desc", MCK::Text, QUARN_FIELD(T, Desc)},
      {6, "priority", MCK::UInt8, QUARN_FIELD(T, priority)},
      {7, "Magtype", MCK::UInt8, QUARN_FIELD(T, Magtype)},
      {8, "icon", MCK::Int32, QUARN_FIELD(T, icon)},
      {9, "launchmode", MCK::UInt8, QUARN_FIELD(T, launchmode)},
      {10, "launchmode_pc", MCK::UInt8, QUARN_FIELD(T, launchmode_pc)},
      {11, "action", MCK::UInt8, QUARN_FIELD(T, action)},
      {12, "autoMinDis", MCK::Int32, QUARN_FIELD(T, autoMinDis)},
      {13, "minDis", MCK::Int32, QUARN_FIELD(T, minDis)},
      {14, "maxDis", MCK::Int32, QUARN_FIELD(T, maxDis)},
      {15, "bestPos", MCK::UInt8, QUARN_FIELD(T, bestPos)},
      {16, "isline", MCK::UInt8, QUARN_FIELD(T, isline)},
      {17, "locktarget", MCK::UInt8, QUARN_FIELD(T, locktarget)},
      {18, "isonoff", MCK::UInt8, QUARN_FIELD(T, isonoff)},
      {19, "addition", MCK::UInt8, QUARN_FIELD(T, addition)},
      {20, "maxDis_pc", MCK::Int32, QUARN_FIELD(T, maxDis_pc)},
      {21, "skilltype", MCK::Int32, QUARN_FIELD(T, skilltype)},
      {22, "magiclock", MCK::Int32, QUARN_FIELD(T, magiclock)},
      {23, "replace", MCK::UInt8, QUARN_FIELD(T, replace)},
      {24, "HeroMagicName", MCK::Text, QUARN_FIELD(T, HeroMagicName)},
      {25, "forceDis", MCK::Int32, QUARN_FIELD(T, forceDis)},
  };
  return cols;
}

const std::vector<TMagicColumn<TMagicCustomTable>>& MagicCustomColumns() {
  using T = TMagicCustomTable;
  static const std::vector<TMagicColumn<T>> cols{
      {1, "MagID", MCK::Int32, QUARN_FIELD(T, MagID)},
      {2, "MagName", MCK::Text, QUARN_FIELD(T, MagName)},
      {3, "CMType", MCK::UInt8, QUARN_FIELD(T, CMType)},
      {4, "ComputeAttr", MCK::UInt8, QUARN_FIELD(T, ComputeAttr)},
      {5, "TargetType", MCK::UInt8, QUARN_FIELD(T, TargetType)},
      {6, "RealHarm", MCK::UInt8, QUARN_FIELD(T, RealHarm)},
      {7, "ItemCond", MCK::Text, QUARN_FIELD(T, ItemCond)},
      {8, "EveryEffect", MCK::UInt8, QUARN_FIELD(T, EveryEffect)},
      {9, "Tip", MCK::Text, QUARN_FIELD(T, Tip)},
      {10, "SingleParam", MCK::Text, QUARN_FIELD(T, SingleParam)},
      {11, "RangeParam", MCK::Text, QUARN_FIELD(T, RangeParam)},
      {12, "LineParam", MCK::Text, QUARN_FIELD(T, LineParam)},
      {13, "ArcParam", MCK::Text, QUARN_FIELD(T, ArcParam)},
      {14, "MapEvent", MCK::Text, QUARN_FIELD(T, MapEvent)},
      {15, "PoisonParam", MCK::Text, QUARN_FIELD(T, PoisonParam)},
      {16, "EffectParam", MCK::Text, QUARN_FIELD(T, EffectParam)},
      {17, "SuckParam", MCK::Text, QUARN_FIELD(T, SuckParam)},
      {18, "PushParam", MCK::Text, QUARN_FIELD(T, PushParam)},
      {19, "RevivalParam", MCK::Text, QUARN_FIELD(T, RevivalParam)},
      {20, "BlueBloodParam", MCK::Text, QUARN_FIELD(T, BlueBloodParam)},
      {21, "SpaceMoveParam", MCK::Text, QUARN_FIELD(T, SpaceMoveParam)},
      {22, "DuranceParam", MCK::Text, QUARN_FIELD(T, DuranceParam)},
      {23, "RecallParam", MCK::Text, QUARN_FIELD(T, RecallParam)},
      {24, "ShieldParam", MCK::Text, QUARN_FIELD(T, ShieldParam)},
      {25, "AttrParam", MCK::Text, QUARN_FIELD(T, AttrParam)},
      {26, "UseLimit", MCK::Text, QUARN_FIELD(T, UseLimit)},  // Z before AA: the sheet's order
      {27, "BuffParam", MCK::Text, QUARN_FIELD(T, BuffParam)},
      {28, "Warrior", MCK::UInt8, QUARN_FIELD(T, Warrior)},
      {29, "AttRangeID", MCK::Int32, QUARN_FIELD(T, AttRangeID)},
      // AD (30) is the hint text players see: never written here.
      {31, "AttPowerType", MCK::UInt8, QUARN_FIELD(T, AttPowerType)},
  };
  return cols;
}

const std::vector<TMagicColumn<TSkillTable>>& SkillPresentColumns() {
  using T = TSkillTable;
  static const std::vector<TMagicColumn<T>> cols{
      {1, "id", MCK::Int32, QUARN_FIELD(T, id)},
      {2, "name", MCK::Text, QUARN_FIELD(T, name)},
      {3, "jobtype", MCK::UInt8, QUARN_FIELD(T, jobtype)},
      {4, "launchID", MCK::Int32, QUARN_FIELD(T, launchID)},
      {5, "flyID", MCK::Int32, QUARN_FIELD(T, flyID)},
      {6, "hitID", MCK::Int32, QUARN_FIELD(T, hitID)},
      {7, "launchDir", MCK::UInt8, QUARN_FIELD(T, launchDir)},
      {8, "flyDir", MCK::UInt8, QUARN_FIELD(T, flyDir)},
      {9, "hitDir", MCK::UInt8, QUARN_FIELD(T, hitDir)},
      {10, "delaytime", MCK::Int32, QUARN_FIELD(T, delaytime)},
      {11, "flyDelayTime", MCK::Int32, QUARN_FIELD(T, flyDelayTime)},
      {12, "hitDelayTime", MCK::Int32, QUARN_FIELD(T, hitDelayTime)},
      {13, "pos", MCK::Int32, QUARN_FIELD(T, pos)},
      // N..P (14..16) are left as they are.
      {17, "Apprtype", MCK::Int32, QUARN_FIELD(T, Apprtype)},
      {18, "hitPos", MCK::UInt8, QUARN_FIELD(T, hitPos)},
      {19, "flySpeed", MCK::Int32, QUARN_FIELD(T, flySpeed)},
      {20, "needTarget", MCK::UInt8, QUARN_FIELD(T, needTarget)},
      {21, "linkSkill", MCK::Int32, QUARN_FIELD(T, linkSkill)},
      {22, "skillgensui", MCK::UInt8, QUARN_FIELD(T, skillgensui)},
  };
  return cols;
}

#undef QUARN_FIELD

}  // namespace quarn::magicedit
