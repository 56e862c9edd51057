#pragma once
// The settings object. Every subsystem reads it through g_DataConfig
// (config/ConfigStore.h) as plain fields. A published copy never changes:
// reloads and edits build a new copy and publish it whole. Values that
// other subsystems write while the server runs live in the shared
// TConfigRuntime (Runtime()), which every copy shares.
//
// A settings group adds its fields as one struct under config/fields/ and
// lists it as a base here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigRuntime.h"
#include "config/fields/BuiltinFields.h"
#include "config/fields/EndpointFields.h"
#include "config/fields/ServerFields.h"
#include "config/fields/TimeFields.h"
#include "config/fields/GameOptionFields.h"
#include "config/fields/HomeFields.h"
#include "config/fields/CastleFields.h"
#include "config/fields/PkFields.h"
#include "config/fields/SpeedFields.h"
#include "config/fields/NamesFields.h"
#include "config/fields/PriceFields.h"
#include "config/fields/ClientSetFields.h"
#include "config/fields/OtherSetFields.h"
#include "config/fields/StateControlFields.h"
#include "config/fields/ChatFields.h"
#include "config/fields/MarryFields.h"
#include "config/fields/SummonFields.h"
#include "config/fields/MagicCommonFields.h"
#include "config/fields/WarriorSkillFields.h"
#include "config/fields/WizardSkillFields.h"
#include "config/fields/TaoistSkillFields.h"
#include "config/fields/LevelFields.h"
#include "config/fields/RebirthFields.h"
#include "config/fields/AbilityFields.h"
#include "config/fields/MonsterFields.h"
#include "config/fields/RefineFields.h"
#include "config/fields/LuckFields.h"
#include "config/fields/AddValueFields.h"
#include "config/fields/SpecialItemFields.h"
#include "config/fields/CustomItemFields.h"
#include "config/fields/TextFields.h"
#include "config/fields/CompanionFields.h"
#include "foundation/TextCoding.h"

namespace quarn {

struct TGameConfig : TCfgEndpointFields,
                     TCfgServerFields,
                     TCfgTimeFields,
                     TCfgGameOptionFields,
                     TCfgHomeFields,
                     TCfgCastleFields,
                     TCfgPkFields,
                     TCfgSpeedFields,
                     TCfgNamesFields,
                     TCfgPriceFields,
                     TCfgClientSetFields,
                     TCfgOtherSetFields,
                     TCfgStateControlFields,
                     TCfgChatFields,
                     TCfgMarryFields,
                     TCfgSummonFields,
                     TCfgMagicCommonFields,
                     TCfgWarriorSkillFields,
                     TCfgWizardSkillFields,
                     TCfgTaoistSkillFields,
                     TCfgLevelFields,
                     TCfgRebirthFields,
                     TCfgAbilityFields,
                     TCfgMonsterFields,
                     TCfgRefineFields,
                     TCfgLuckFields,
                     TCfgAddValueFields,
                     TCfgSpecialItemFields,
                     TCfgCustomItemFields,
                     TCfgTextFields,
                     TCfgCompanionFields,
                     TCfgBuiltinFields {
  TGameConfig();
  TGameConfig(const TGameConfig&) = default;             // shares the runtime values
  TGameConfig& operator=(const TGameConfig&) = default;

  // Red-point variables (.\Envir\RedVar.txt) and the player variables
  // cached at login (.\Envir\HumCacheVar.txt).
  std::vector<std::string> RedVarList;
  std::vector<std::string> HumCacheVarList;
  TTextEncoding RedVarEncoding = TTextEncoding::Gbk;
  TTextEncoding HumCacheVarEncoding = TTextEncoding::Gbk;

  TConfigRuntime& Runtime() const { return *m_runtime; }
  const std::shared_ptr<TConfigRuntime>& RuntimePtr() const { return m_runtime; }

  // Day number since the server's opening (1 on the first day; negative
  // while the opening lies ahead).
  std::int32_t Getkfday() const;
  // Day number since the last merge of servers; 0 without a merge.
  std::int32_t Gethfday() const;

  // The gate allow list, one address per entry.
  std::vector<std::string> GateAllowList() const;

 private:
  std::shared_ptr<TConfigRuntime> m_runtime;
};

}  // namespace quarn
