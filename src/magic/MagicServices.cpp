#include "magic/MagicServices.h"

#include "engine/startup/OtherServicesRelay.h"
#include "foundation/globals/ProgramDir.h"
#include "magic/skillcfg/SkillCfgManager.h"

namespace quarn {

namespace {

class TMagicServices final : public TOtherServicesRelay {
 public:
  using TOtherServicesRelay::TOtherServicesRelay;
  ~TMagicServices() override { FreeSkillCfg(); }

  void Create(std::string_view object) override {
    if (object == "g_SkillCfgManager") {
      if (!g_SkillCfgManager.load())
        g_SkillCfgManager.store(new TSkillCfgManager(ProgramPath("SkillConfig.conf").string()));
      return;
    }
    Inner().Create(object);
  }
  void Free(std::string_view object) override {
    if (object == "g_SkillCfgManager") {
      FreeSkillCfg();
      return;
    }
    Inner().Free(object);
  }

 private:
  // The stop runs after the world threads have ended: no reader is left.
  static void FreeSkillCfg() { delete g_SkillCfgManager.exchange(nullptr); }
};

}  // namespace

std::unique_ptr<IOtherServices> MakeMagicServices(std::unique_ptr<IOtherServices> inner) {
  return std::make_unique<TMagicServices>(std::move(inner));
}

}  // namespace quarn
