#include "config/ConfigRegistry.h"
#include "config/keys/KeyTables.h"

namespace quarn {

// Every key table, in load order. One line per settings group.
std::vector<TCfgKeyTable> ConfigKeyTables() {
  return {
      cfgkeys::EndpointKeys(),
      cfgkeys::ServerKeys(),
      cfgkeys::TimeKeys(),
      cfgkeys::GameOptionKeys(),
      cfgkeys::HomeKeys(),
      cfgkeys::CastleKeys(),
      cfgkeys::PkKeys(),
      cfgkeys::SpeedKeys(),
      cfgkeys::NamesKeys(),
      cfgkeys::PriceKeys(),
      cfgkeys::ClientSetKeys(),
      cfgkeys::OtherSetKeys(),
      cfgkeys::StateControlKeys(),
      cfgkeys::ChatKeys(),
      cfgkeys::MarryKeys(),
      cfgkeys::SummonKeys(),
      cfgkeys::MagicCommonKeys(),
      cfgkeys::WarriorSkillKeys(),
      cfgkeys::WizardSkillKeys(),
      cfgkeys::TaoistSkillKeys(),
      cfgkeys::LevelKeys(),
      cfgkeys::RebirthKeys(),
      cfgkeys::AbilityKeys(),
      cfgkeys::MonsterKeys(),
      cfgkeys::RefineKeys(),
      cfgkeys::LuckKeys(),
      cfgkeys::AddValueKeys(),
      cfgkeys::SpecialItemKeys(),
      cfgkeys::CustomItemKeys(),
      cfgkeys::TextKeys(),
      cfgkeys::CompanionKeys(),
  };
}

}  // namespace quarn
