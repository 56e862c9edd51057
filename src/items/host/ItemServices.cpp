// The item objects of the service start and stop, and the global settings
// editor on the web console.
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/startup/OtherServicesRelay.h"
#include "engine/console/ConsoleRoutes.h"
#include "engine/drops/MonDrops.h"
#include "engine/startup/Placeholders.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/Log.h"
#include "foundation/globals/Counters.h"
#include "foundation/records/ItemHelpers.h"
#include "items/defs/ItemManager.h"
#include "items/globalset/GlobalSetEditor.h"
#include "items/globalset/GlobalSetMgr.h"
#include "items/hints/MsgHintMgr.h"
#include "foundation/records/ItemViews.h"
#include "items/host/ItemParts.h"
#include "items/instances/UseMakeIndex.h"
#include "items/bag/Bagt.h"
#include "items/mining/PileStoneMgr.h"
#include "items/pickup/PickUpList.h"
#include "items/chatitems/ChatDropItem.h"
#include "items/skillpower/SkillPowerItem.h"

namespace quarn {

namespace {

using json = nlohmann::json;

// The process's item objects (created and freed on the main thread).
struct TItemObjects {
  std::unique_ptr<TItemMagange> itemManager;
  std::unique_ptr<TUseMakeIndexMgr> useMakeIndex;
  std::unique_ptr<TSkillPowerItem> skillPower;
  std::unique_ptr<TGlobalSetMgr> globalSet;
  std::unique_ptr<TMsgHintMgr> msgHint;
  // Refers to *globalSet, so it stands after it: members are destroyed in reverse order, which
  // frees the editor first.
  std::unique_ptr<TGlobalSetEditor> editor;
  std::unique_ptr<TPileStoneMgr> pileStones;
  std::unique_ptr<TChatDropItemMgr> chatItems;
};
TItemObjects g_objects;
// A bare pointer for MakeIndexLookup, owned by g_objects.useMakeIndex; Free clears it before the
// registry goes.
TUseMakeIndexMgr* g_UseMakeIndex = nullptr;

std::int64_t MakeIndexLookup(std::string_view account) {
  return g_UseMakeIndex ? static_cast<std::int64_t>(g_UseMakeIndex->GetMakeIndex(account)) : 0;
}

// Sits in front of another IOtherServices and handles the item names itself. Names without a
// branch here pass on to the inner part, and "managers" is handled on both sides. Create stores an
// object in g_objects and then publishes its pointer; Free withdraws the pointer before destroying
// the object, so that the global doesn't lead to freed memory.
class TItemOtherServices final : public TOtherServicesRelay {
 public:
  TItemOtherServices(std::unique_ptr<IOtherServices> inner, IEngineLinks* links)
      : TOtherServicesRelay(std::move(inner)), m_links(links) {}

  void Create(std::string_view o) override {
    TItemObjects& g = g_objects;
    if (o == "g_ItemManager") {
      g.itemManager = std::make_unique<TItemMagange>();
      SetItemManager(g.itemManager.get());
      g.useMakeIndex = std::make_unique<TUseMakeIndexMgr>();
      g_UseMakeIndex = g.useMakeIndex.get();
      SetMakeIndexLookup(&MakeIndexLookup);
    } else if (o == "g_ItemExAbil") {
      // Stateless: g_ItemExAbil() serves every caller; nothing to make.
    } else if (o == "g_PickUpItemList") {
      // Empty until the start-up's load fills a new one.
      PublishPickUpList(std::make_unique<TPickUpList>());
    } else if (o == "g_SkillPowerItem") {
      g.skillPower = std::make_unique<TSkillPowerItem>();
      SetSkillPowerItem(g.skillPower.get());
    } else if (o == "G_GlobalSet") {
      g.globalSet = std::make_unique<TGlobalSetMgr>();
      SetGlobalSet(g.globalSet.get());
      // A negative result leaves the constructor's empty table in place, so GetValueFromKey then
      // gives each caller its own default.
      int n = g.globalSet->LoadConfig();
      if (n < 0)
        MainOutMessage("全局配置表 cfg_globalset.xls 不存在，使用默认值");
      g.msgHint = std::make_unique<TMsgHintMgr>();
      SetMsgHint(g.msgHint.get());
    } else if (o == "managers") {
      // G_PileStoneMgr among the managers; the bag's overflow mail goes
      // through the user engine's sender.
      g.pileStones = std::make_unique<TPileStoneMgr>();
      SetPileStoneMgr(g.pileStones.get());
      g.chatItems = std::make_unique<TChatDropItemMgr>();  // G_ChatDropItem
      SetChatDropItemMgr(g.chatItems.get());
      // The lambda takes a copy of the pointer rather than this, so it doesn't depend on the life
      // of this object. The sender is asked for at each call and may be null.
      IEngineLinks* links = m_links;
      SetBagMailSource([links]() -> TMailSender* { return links ? links->MailSender() : nullptr; });
      // Runs last, so the item managers are already published when the inner part creates its own.
      TOtherServicesRelay::Create(o);
    } else {
      TOtherServicesRelay::Create(o);
    }
  }
  void Free(std::string_view o) override {
    TItemObjects& g = g_objects;
    if (o == "g_ItemManager") {
      // Skill power is created under its own name but freed here, together with the item manager.
      // The registry and the manager go in the reverse of the order in which Create makes them.
      SetSkillPowerItem(nullptr);
      g.skillPower.reset();
      SetMakeIndexLookup(nullptr);
      g_UseMakeIndex = nullptr;
      g.useMakeIndex.reset();
      SetItemManager(nullptr);
      g.itemManager.reset();
    } else if (o == "g_PickUpItemList") {
      PublishPickUpList(nullptr);
    } else if (o == "managers") {
      // The inner managers go first, while the item managers and the mail source are still in
      // place, the mirror of Create.
      TOtherServicesRelay::Free(o);
      SetBagMailSource(nullptr);
      SetPileStoneMgr(nullptr);
      g.pileStones.reset();
      SetChatDropItemMgr(nullptr);
      g.chatItems.reset();
    } else if (o == "G_GlobalSet") {
      // The editor refers to the table and has to go before it. After another Create, Editor()
      // builds a new one over the new table.
      g.editor.reset();
      SetGlobalSet(nullptr);
      g.globalSet.reset();
      SetMsgHint(nullptr);
      g.msgHint.reset();
    } else {
      TOtherServicesRelay::Free(o);
    }
  }

 private:
  IEngineLinks* m_links;
};

// Text that is not valid UTF-8 would make dump throw; the replace handler puts a substitute
// character there instead.
TConsoleReply Reply(int status, json j) { return {status, j.dump(-1, ' ', false, json::error_handler_t::replace)}; }

TGlobalSetEditor* Editor() {
  TItemObjects& g = g_objects;
  if (!g.globalSet) return nullptr;
  if (!g.editor) g.editor = std::make_unique<TGlobalSetEditor>(*g.globalSet);
  return g.editor.get();
}

}  // namespace

// The handlers ask for the editor on each request, not once at registration, because it comes and
// goes with the service. Without one they answer 503.
void RegisterGlobalSetConsoleRoutes(std::function<TGlobalSetEditor*()> Editor) {
  RegisterConsoleRoute({"GET", "/api/globalset", [Editor](const std::string&, const std::string&) {
                          TGlobalSetEditor* e = Editor();
                          if (!e) return Reply(503, {{"ok", false}, {"error", "the service is not started"}});
                          return Reply(200, {{"ok", true},
                                             {"title", "表修改工具"},
                                             {"tab", "GlobalSet表格"},
                                             {"headers", TGlobalSetEditor::Headers()},
                                             {"rows", e->LoadGrid()}});
                        }});
  RegisterConsoleRoute({"POST", "/api/globalset", [Editor](const std::string& body, const std::string& who) {
                          TGlobalSetEditor* e = Editor();
                          if (!e) return Reply(503, {{"ok", false}, {"error", "the service is not started"}});
                          // With false as the last argument a syntax error yields a discarded
                          // value instead of an exception; the check below turns it into a 400.
                          json j = json::parse(body, nullptr, false);
                          std::vector<std::vector<std::string>> grid;
                          if (j.is_discarded() || !j.is_object() || !j.contains("rows") || !j["rows"].is_array())
                            return Reply(400, {{"ok", false}, {"error", "body must be {\"rows\": [[text, ...], ...]}"}});
                          for (const auto& row : j["rows"]) {
                            if (!row.is_array()) return Reply(400, {{"ok", false}, {"error", "a row is not a list"}});
                            std::vector<std::string> cells;
                            for (const auto& c : row) {
                              // A JSON 12 becomes "12", the same text LoadGrid gives, so an
                              // unedited number still compares equal in Save. 1.5, true and null
                              // are refused.
                              if (c.is_string())
                                cells.push_back(c.get<std::string>());
                              else if (c.is_number_integer())
                                cells.push_back(std::to_string(c.get<std::int64_t>()));
                              else
                                return Reply(400, {{"ok", false}, {"error", "cells are texts or whole numbers"}});
                            }
                            grid.push_back(std::move(cells));
                          }
                          // The whole body has been converted by now; a bad cell would have ended
                          // the request with nothing applied.
                          TGlobalSetEditResult r = e->Save(grid);
                          OutDebugLog("[GlobalSet] " + who + " saved the editor: " +
                                      (r.changed ? (r.saved ? "written" : "not written") : "no change") + " " +
                                      r.message);
                          // 409 means applied in memory but not written. Unchanged with a message
                          // is a rejected value, 400. Unchanged without a message means there was
                          // nothing to apply, which is 200 with ok true.
                          return Reply(r.changed && !r.saved ? 409 : (r.message.empty() || r.changed ? 200 : 400),
                                       {{"ok", r.saved || (!r.changed && r.message.empty())},
                                        {"changed", r.changed},
                                        {"saved", r.saved},
                                        {"message", r.message}});
                        }});
}

TGlobalSetEditor* GlobalSetEditor() { return Editor(); }

// The relay needs an inner part, so a placeholder is made first. parts.Links is read here once and
// kept as a bare pointer, so it has to be set before this call. A second call would put another
// relay around the first.
void WireItemParts(TServiceParts& parts) {
  if (!parts.Other) parts.Other = MakePlaceholderOther();
  parts.Other = std::make_unique<TItemOtherServices>(std::move(parts.Other), parts.Links.get());
  SetItemHelperHost(&ItemHelperHost());
  SetItemViewHost(&ItemViewHost());
  SetDropItemsHost(&ItemDropHost());
  RegisterGlobalSetConsoleRoutes(&Editor);
}

}  // namespace quarn
