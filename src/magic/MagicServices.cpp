#include "magic/MagicServices.h"

#include "foundation/globals/ProgramDir.h"
#include "magic/skillcfg/SkillCfgManager.h"

namespace quarn {

namespace {

class TMagicServices final : public IOtherServices {
 public:
  explicit TMagicServices(std::unique_ptr<IOtherServices> inner) : m_inner(std::move(inner)) {}
  ~TMagicServices() override { FreeSkillCfg(); }

  void Create(std::string_view object) override {
    if (object == "g_SkillCfgManager") {
      if (!g_SkillCfgManager.load()) g_SkillCfgManager.store(new TSkillCfgManager(ProgramPath("SkillConfig.conf").string()));
      return;
    }
    m_inner->Create(object);
  }
  void Free(std::string_view object) override {
    if (object == "g_SkillCfgManager") {
      FreeSkillCfg();
      return;
    }
    m_inner->Free(object);
  }
  void InitTxtLuaFunc() override { m_inner->InitTxtLuaFunc(); }
  void InitVariablesList() override { m_inner->InitVariablesList(); }
  void CreateNonePlayObject() override { m_inner->CreateNonePlayObject(); }
  void StartWorkers() override { m_inner->StartWorkers(); }
  void StopWorkers() override { m_inner->StopWorkers(); }
  void PaimaiRun() override { m_inner->PaimaiRun(); }
  void KuaFuAbilRun() override { m_inner->KuaFuAbilRun(); }
  void ReloadCastle() override { m_inner->ReloadCastle(); }
  bool ConsoleStart(int port) override { return m_inner->ConsoleStart(port); }
  void ConsoleServerBegin() override { m_inner->ConsoleServerBegin(); }
  void ConsoleStop() override { m_inner->ConsoleStop(); }
  void RequestGiftList() override { m_inner->RequestGiftList(); }
  void GetGateInfo() override { m_inner->GetGateInfo(); }
  void FetchTitles() override { m_inner->FetchTitles(); }
  void SaveDummyUidNum() override { m_inner->SaveDummyUidNum(); }
  bool InitMemShared() override { return m_inner->InitMemShared(); }
  void UnInitMemShared() override { m_inner->UnInitMemShared(); }

 private:
  // The stop runs after the world threads have ended: no reader is left.
  static void FreeSkillCfg() { delete g_SkillCfgManager.exchange(nullptr); }

  std::unique_ptr<IOtherServices> m_inner;
};

}  // namespace

std::unique_ptr<IOtherServices> MakeMagicServices(std::unique_ptr<IOtherServices> inner) {
  return std::make_unique<TMagicServices>(std::move(inner));
}

}  // namespace quarn
