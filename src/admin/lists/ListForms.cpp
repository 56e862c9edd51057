// The list editors' seams in the running server and their registration.
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "admin/console/AdminConsole.h"
#include "admin/lists/ListForms.h"
#include "config/ConfigStore.h"
#include "engine/console/ConsoleRoutes.h"
#include "engine/startup/ServiceParts.h"
#include "engine/user/EngineRegistries.h"
#include "engine/user/UserEngineServices.h"
#include "foundation/Log.h"
#include "foundation/files/SideLists.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/records/MagicRegistry.h"
#include "items/defs/Item.h"
#include "items/defs/ItemList.h"
#include "items/defs/ItemManager.h"
#include "items/host/ItemParts.h"
#include "items/pickup/PickUpList.h"
#include "items/skillpower/SkillPowerItem.h"

namespace quarn {

// Ties the console's list editors to the running server. Three functions fill sets of callbacks
// that look up settings, lists and tables when called, not when built, so a form that asks too
// early gets a null pointer, an empty list or a default. RegisterListForms gives the console
// factories that build a form over such a set. The two list editors and the unsaved-list log share
// the one set of marks kept here, created at the first request: an editor sets a mark,
// LogUnsavedLists reads it.
std::shared_ptr<TLiveListMarks> ServerListMarks() {
  static const auto marks = std::make_shared<TLiveListMarks>();
  return marks;
}

// Reads the marks without clearing them, so a list left unsaved is named again at the next call
// until its mark is reset.
void LogUnsavedLists(const TLiveListMarks& marks, const std::string& why) {
  // The rows hold references to the atomics, not copies: each mark is read when the loop reaches
  // its row.
  const struct {
    const std::atomic<bool>& mark;
    const char* form;
    const char* list;
  } lists[] = {{marks.adminList, "列表信息", "管理员列表 (AdminList.txt)"},
               {marks.userCmds, "列表信息", "用户命令 (UserCmd.txt)"},
               {marks.skillPower, "列表信息二", "装备技能威力"},
               {marks.pickUp, "列表信息二", "内挂捡取 (QuarnPickUpList.txt)"}};
  for (const auto& l : lists) {
    if (!l.mark.load()) continue;
    const std::string line =
        std::string("[Form] ") + l.form + ": " + l.list + " 的修改已生效, 但没有保存到文件 (" + why + ")";
    MainOutMessage(line);
    OutErrorLog(line);
  }
}

TOnlineMsgSeams ServerOnlineMsgSeams() {
  TOnlineMsgSeams s;
  s.listFile = [] { return ProgramPath("MsgList.txt").string(); };
  s.msgPrefix = [] {
    const TGameConfig* cfg = g_DataConfig.Get();
    // Without loaded settings the log lines carry no prefix.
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
  // Links can be null when the form asks, so it is tested at each call instead of once while the
  // seams are built.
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
    // Null slots of the item table are skipped, so the result can be shorter than the table.
    if (t)
      for (const auto& it : t->m_ItemList.Items())
        if (it) out.emplace_back(it->Name, it->nIdx);
    return out;
  };
  s.marks = ServerListMarks();
  return s;
}

TViewList2Seams ServerViewList2Seams() {
  TViewList2Seams s;
  s.items = [] {
    std::vector<TListItemDef> out;
    const TItemMagange* im = ItemManager();
    const TItemTables* t = im ? im->Tables() : nullptr;
    if (t)
      for (const auto& it : t->m_ItemList.Items())
        if (it) out.push_back({it->Name, it->nIdx, it->StdMode});
    // Highest index first: 3, 8, 5 becomes 8, 5, 3. The stable sort leaves entries of equal index
    // in table order.
    std::stable_sort(out.begin(), out.end(), [](const TListItemDef& a, const TListItemDef& b) { return a.idx > b.idx; });
    return out;
  };
  s.magics = [] {
    std::vector<std::pair<std::int32_t, std::string>> out;
    if (const TMagicRegistry* r = ProcessMagicRegistry())
      r->ForEach([&](const TMagic& m) { out.emplace_back(m.wMagicID, m.sMagicName); });
    return out;
  };
  s.skillPower = [] { return SkillPowerItem(); };
  s.pickUp = []() -> const TPickUpList* { return PickUpItemList(); };
  s.publishPickUp = [](std::unique_ptr<TPickUpList> l) { PublishPickUpList(std::move(l)); };
  s.pickUpPath = [] { return PickUpListPath(); };
  s.reloadClient = [](const TPickUpList& l) {
    // Without settings the rebuild still runs, with colour 0.
    const TGameConfig* cfg = g_DataConfig.Get();
    l.ReLoadDataForClient(cfg ? cfg->nPickEffectColor : 0);
  };
  s.marks = ServerListMarks();
  return s;
}

void RegisterListForms(TServiceParts& parts) {
  RegisterAdminForm({"viewlist2", "列表信息二", "查看", [] { return MakeViewList2Form(ServerViewList2Seams()); }, false});
  RegisterAdminForm({"onlinemsg", "在线消息", "管理", [] { return MakeOnlineMsgForm(ServerOnlineMsgSeams()); }, false});
  // The factory below runs at a later opening, so it captures this pointer by value; the parts
  // must still exist then.
  TServiceParts* p = &parts;
  RegisterAdminForm({"viewlist", "列表信息", "查看", [p] { return MakeViewListForm(ServerViewListSeams(*p)); }, false});
  // The main window's "表格数据更改": the editor of the running global
  // settings table.
  RegisterAdminForm({"chgtable", "表格数据更改", "选项", [] { return MakeGlobalSetForm(&GlobalSetEditor); }, false});
  // The stop (and a settings reload) names the lists in force but unsaved,
  // those of list editors closed since too.
  static std::once_flag voider;
  // A second call of RegisterListForms must not add the voider again, or each unsaved list would
  // be logged twice. The callback fetches the shared marks itself and needs no open form.
  std::call_once(voider, [] {
    RegisterConsoleLeaseVoider([](const std::string& why) { LogUnsavedLists(*ServerListMarks(), why); });
  });
}

}  // namespace quarn
