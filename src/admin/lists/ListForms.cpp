// The list editors' seams in the running server and their registration.
#include <string>
#include <utility>
#include <vector>

#include "admin/console/AdminConsole.h"
#include "admin/lists/ListForms.h"
#include "config/ConfigStore.h"
#include "engine/startup/ServiceParts.h"
#include "engine/user/EngineRegistries.h"
#include "engine/user/UserEngineServices.h"
#include "foundation/files/SideLists.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/ProgramDir.h"
#include "items/defs/ItemList.h"
#include "items/defs/ItemManager.h"

namespace quarn {

TOnlineMsgSeams ServerOnlineMsgSeams() {
  TOnlineMsgSeams s;
  s.listFile = [] { return ProgramPath("MsgList.txt").string(); };
  s.msgPrefix = [] {
    const TGameConfig* cfg = g_DataConfig.Get();
    return cfg ? cfg->sSysMsgPreFix : std::string();
  };
  return s;
}

TViewListSeams ServerViewListSeams(TServiceParts& parts) {
  // The parts outlive the console.
  TServiceParts* p = &parts;
  TViewListSeams s;
  s.envirDir = [] {
    const TGameConfig* cfg = g_DataConfig.Get();
    return ProgramPath(cfg ? cfg->sEnvirDir : std::string(".\\Envir\\")).string();
  };
  s.sideLists = [] { return ServiceSideLists(); };
  s.users = [p]() -> TUserEngine* { return p->Links ? p->Links->Users() : nullptr; };
  s.userCmds = [p]() -> TLockedStringList* {
    TUserEngineServices* sv = p->Links ? p->Links->Services() : nullptr;
    return sv ? &sv->Registries.GetUserCMDlst() : nullptr;
  };
  s.wilImages = [] { return g_WilImageList; };
  s.items = [] {
    std::vector<std::pair<std::string, std::int32_t>> out;
    const TItemMagange* im = ItemManager();
    const TItemTables* t = im ? im->Tables() : nullptr;
    if (t)
      for (const auto& it : t->m_ItemList.Items())
        if (it) out.emplace_back(it->Name, it->nIdx);
    return out;
  };
  return s;
}

void RegisterListForms(TServiceParts& parts) {
  RegisterAdminForm({"onlinemsg", "在线消息", "管理", [] { return MakeOnlineMsgForm(ServerOnlineMsgSeams()); }, false});
  TServiceParts* p = &parts;
  RegisterAdminForm({"viewlist", "列表信息", "查看", [p] { return MakeViewListForm(ServerViewListSeams(*p)); }, false});
}

}  // namespace quarn
