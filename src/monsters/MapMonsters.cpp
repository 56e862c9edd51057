#include "monsters/MapMonsters.h"

#include "monsters/MonManage.h"
#include "monsters/NpcManage.h"

namespace quarn {

namespace {

// The NPC registry goes first: its dead-effect merchants never belong to
// the spawn entries, while monsters may still look NPCs up while they go.
class TMapManagers final : public IEnvirManagers {
 public:
  explicit TMapManagers(TEnvirnoment* envir) : Mon(envir), Npc(envir) {}
  TMonManage Mon;
  TNpcManage Npc;
};

TMapManagers* ManagersOf(TEnvirnoment* envir) {
  if (!envir || !envir->ValidEnvir()) return nullptr;
  std::call_once(envir->m_ManagersOnce, [envir] { envir->m_Managers = std::make_unique<TMapManagers>(envir); });
  return static_cast<TMapManagers*>(envir->m_Managers.get());
}

}  // namespace

TMonManage* MonManageOf(TEnvirnoment* envir) {
  TMapManagers* m = ManagersOf(envir);
  return m ? &m->Mon : nullptr;
}

TNpcManage* NpcManageOf(TEnvirnoment* envir) {
  TMapManagers* m = ManagersOf(envir);
  return m ? &m->Npc : nullptr;
}

}  // namespace quarn
