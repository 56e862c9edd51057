#include "engine/startup/DataLoads.h"

#include <string>

#include "foundation/Clock.h"
#include "foundation/Log.h"

namespace quarn {

namespace {
const char* const kLoadNames[] = {
    "LoadDenyChrNameList", "LoadClientConfig", "LoadGameData", "LoadSuit", "LoadSuitEX", "LoadItemsDB",
    "LoadPickUpList", "LoadSkillPowerItem", "LoadBoxInfo", "LoadMinMap", "LoadMapMuisc", "LoadMapInfo",
    "LoadUpSkilllv", "LoadSkillDecACDun", "LoadGoodAttListSet", "LoadLuckConfig", "LoadMonsterDB",
    "LoadPlayMon", "LoadMonItemsDB", "LoadCustomMonAttack", "LoadMonDropItemsEx", "LoadBuff", "LoadAttScore",
    "LoadMonDropLimitList", "LoadAntiRobotQuestion", "LoadMagicDB", "LoadMonGen", "LoadPetLevelInfo",
    "LoadMerchant", "LoadGuardList", "LoadLuaFuncList", "LoadLuaCondList", "LoadNpcs", "LoadMapQuest",
    "LoadLevelInfo", "LoadGuildInfo", "LoadReChargeConfig", "LoadExAbilInfo", "g_Castle.Initialize",
    "LoadUnbindList", "LoadDisableTakeOffList", "LoadMapEvent", "LoadNewTaskConfig", "LoadShop",
    "LoadMonSayMsg", "LoadWeaponLv", "LoadCustomMacRate", "LoadEquipStepDropRate", "LoadSlaveLvUpAtts",
    "LoadDropSet", "LoadUpgPoint", "LoadMsgHint", "LoadReclaim", "LoadAdminList", "ReLoadUserCMD",
    "LoadDummyName", "LoadUnMasterList", "LoadUnForceMasterList", "LoadStartPoint", "LoadKuaFuVal",
    "LoadCustomMagicDB", "LoadMailInfo", "LoadBadWord"};
static_assert(sizeof(kLoadNames) / sizeof(kLoadNames[0]) == static_cast<int>(TLoadId::Count));

// What a failing load does.
enum class TOnFail { Nothing, GoOn, Stop };

class TLoadRunner {
 public:
  explicit TLoadRunner(const TDataLoadContext& c) : m_c(c) {}

  // A load whose negative code fails. `success` may hold one "%d" for the
  // load's figure. Returns false when the start ends.
  bool Code(TLoadId id, const char* before, const char* success, const char* failure, TOnFail onFail) {
    if (before) MainOutMessage(before);
    int code = m_c.Loader->RunLoad(id);
    return After(id, code, success, failure, onFail);
  }
  bool After(TLoadId id, int code, const char* success, const char* failure, TOnFail onFail) {
    if (code < 0 && onFail != TOnFail::Nothing) {
      MainOutMessage(std::string(failure) + std::to_string(code));
      return onFail != TOnFail::Stop;
    }
    if (success) MainOutMessage(Fill(success, m_c.Loader->LoadedCount(id, code)));
    return true;
  }
  // A load that answers true (non-zero) or false.
  void Bool(TLoadId id, const char* before, const char* success, const char* failure) {
    if (before) MainOutMessage(before);
    bool ok = m_c.Loader->RunLoad(id) > 0;
    MainOutMessage(ok ? success : failure);
  }
  // Loads whose results are not tested.
  void Plain(TLoadId id) { (void)m_c.Loader->RunLoad(id); }

  static std::string Fill(const char* fmt, int n) {
    std::string s(fmt);
    auto p = s.find("%d");
    if (p != std::string::npos) s.replace(p, 2, std::to_string(n));
    return s;
  }

 private:
  const TDataLoadContext& m_c;
};

}  // namespace

const char* LoadName(TLoadId id) {
  int i = static_cast<int>(id);
  return i >= 0 && i < static_cast<int>(TLoadId::Count) ? kLoadNames[i] : "?";
}

bool RunDataLoads(const TDataLoadContext& ctx) {
  using L = TLoadId;
  TLoadRunner r(ctx);
  IDataLoader& ld = *ctx.Loader;
  constexpr auto N = TOnFail::Nothing;
  constexpr auto G = TOnFail::GoOn;
  constexpr auto S = TOnFail::Stop;

  r.Plain(L::LoadDenyChrNameList);
  MainOutMessage("正在加载公告配置文件信息...");
  if (ctx.LoadingNotice) ctx.LoadingNotice();
  MainOutMessage("加载公告配置文件信息完成...");
  MainOutMessage("正在加载客户端配置文件信息...");
  r.Plain(L::LoadClientConfig);
  MainOutMessage("加载客户端配置文件信息完成");
  r.Plain(L::LoadGameData);
  MainOutMessage("加载全服配置文件信息完成...");
  MainOutMessage("正在加载套装配置文件信息...");
  r.Plain(L::LoadSuit);
  r.Plain(L::LoadSuitEX);
  MainOutMessage("加载套装配置文件信息完成...");
  if (!r.Code(L::LoadItemsDB, "正在加载物品数据库信息...", nullptr, "游戏物品数据库加载失败.Code= ", S)) return false;
  r.Plain(L::LoadPickUpList);
  MainOutMessage("物品数据库已经成功加载.");
  r.Code(L::LoadSkillPowerItem, "正在加载物品威力数据...", "物品威力数据加载完成(%d).", "物品威力数据加载失败.Code= ", G);
  r.Plain(L::LoadBoxInfo);
  if (!r.Code(L::LoadMinMap, "正在加载小地图数据...", "小地图数据加载成功...", "小地图数据加载失败！！！Code: ", S)) return false;

  MainOutMessage("正在加载地图配置信息...");
  Tick t = GetTickCount64();
  r.Plain(L::LoadMapMuisc);
  MainOutMessage("加载音乐毫秒：" + std::to_string(GetTickCount64() - t));
  t = GetTickCount64();
  int code = ld.RunLoad(L::LoadMapInfo);
  MainOutMessage("加载地图毫秒：" + std::to_string(GetTickCount64() - t));
  if (code < 0) {
    MainOutMessage("游戏地图数据处理失败.Code= " + std::to_string(code));
    return false;
  }
  MainOutMessage(TLoadRunner::Fill("地图数据加载成功(%d).", ctx.World ? ctx.World->MapCount() : code));

  r.Plain(L::LoadUpSkilllv);
  r.Bool(L::LoadSkillDecACDun, nullptr, "加载破防破盾成功！ ", "加载破防破盾失败！ ");
  r.Code(L::LoadGoodAttListSet, "正在加载极品属性配置信息...", "极品属性配置信息加载成功(%d).",
         "极品属性配置信息处理失败.Code= ", G);
  MainOutMessage("正在重新加载游戏公告提示信息...");
  MainOutMessage(!ctx.LoadLineNotice || ctx.LoadLineNotice() ? "成功加载游戏公告提示信息..." : "重新加载游戏公告提示信息时出错.");
  r.Bool(L::LoadLuckConfig, "正在加载幸运配置表cfg_luck...", "成功加载幸运配置表cfg_luck...", "加载幸运配置表cfg_luck时出错.");

  // The service made a world thread numbered 9999; the map list made its own.
  if (ctx.World) ctx.World->DropDefaultWorldThread();

  if (!r.Code(L::LoadMonsterDB, "正在加载怪物数据库信息...", "怪物数据库信息已经加载成功(%d).", "怪物数据库信息加载失败.Code= ", S))
    return false;
  r.Code(L::LoadPlayMon, "正在加载人形怪信息...", "人形怪已经加载成功(%d).", "人形怪加载失败.Code= ", G);

  MainOutMessage("正在加载怪物爆率配置数据库信息...");
  t = GetTickCount64();
  code = ld.RunLoad(L::LoadMonItemsDB);
  if (code == -2) {
    MainOutMessage("未配置怪物爆率配置数据库.");
  } else if (code < 0) {
    MainOutMessage("怪物爆率配置数据库信息加载失败.Code = " + std::to_string(code));
    return false;
  } else {
    MainOutMessage("怪物爆率配置数据库信息已经加载成功，数量=" + std::to_string(code) + "，耗时=" +
                   std::to_string(GetTickCount64() - t) + "毫秒");
  }
  if (!r.Code(L::LoadCustomMonAttack, "正在加载自定义怪物数据库信息...", nullptr, "自定义怪物数据库信息加载失败.Code= ", S))
    return false;
  r.Plain(L::LoadMonDropItemsEx);
  r.Plain(L::LoadBuff);
  MainOutMessage("Buff信息加载完成");
  r.Plain(L::LoadAttScore);
  MainOutMessage("AttScore信息加载完成");
  r.Plain(L::LoadMonDropLimitList);
  r.Plain(L::LoadAntiRobotQuestion);
  if (!r.Code(L::LoadMagicDB, "正在加载游戏技能数据库信息...", "游戏技能数据库信息已经加载成功(%d).",
              "游戏技能数据库信息加载失败.Code= ", S))
    return false;
  if (!r.Code(L::LoadMonGen, "正在加载怪物刷新配置文件信息...", "怪物刷新配置文件已经加载成功.", "加载怪物刷新信配置文件时出错.Code= ", S))
    return false;
  r.Code(L::LoadPetLevelInfo, "正在加载宠物等级配置文件信息...", "加载宠物等级配置文件信息成功.", "加载宠物等级配置文件时出错.Code= ", G);
  if (!r.Code(L::LoadMerchant, nullptr, "交易NPC成功加载...", "交易NPC列表加载时出现错误.Code= ", S)) return false;
  if (!ctx.boVentureServer)
    r.Code(L::LoadGuardList, nullptr, "成功加载游戏守卫列表信息..", "守卫列表信息加载时出错.Code= ", G);
  r.Code(L::LoadLuaFuncList, nullptr, "成功加载LuaFunc函数列表信息..", "LuaFunc函数列表信息加载失败.Code= ", G);
  r.Code(L::LoadLuaCondList, nullptr, "成功加载LuaCond条件函数列表信息..", "LuaCond条件函数列表信息加载失败.Code= ", G);
  if (!r.Code(L::LoadNpcs, nullptr, "成功加载管理NPC列表信息..", "管理NPC列表信息加载失败.Code= ", S)) return false;
  if (!r.Code(L::LoadMapQuest, "正在加载任务地图信息...", "任务地图信息加载成功.", "任务地图信息在加载时出错.Code= ", S))
    return false;
  if (!r.Code(L::LoadLevelInfo, "正在加载等级信息...", "等级信息已经加载成功(%d).", "等级信息加载失败.Code= ", S)) return false;
  if (ctx.boHomeServer) {
    r.Plain(L::LoadGuildInfo);
    MainOutMessage("已成功加载了游戏公会列表..");
    r.Plain(L::LoadReChargeConfig);
    r.Plain(L::LoadExAbilInfo);
  }
  r.Plain(L::CastleInitialize);
  MainOutMessage("城堡初始化完成..");
  if (!r.Code(L::LoadUnbindList, "正在加载捆绑装备信息...", "加载捆绑物品信息成功.", "加载捆绑装备信息出错.Code= ", S)) return false;
  for (L id : {L::LoadDisableTakeOffList, L::LoadMapEvent, L::LoadNewTaskConfig, L::LoadShop, L::LoadMonSayMsg,
               L::LoadWeaponLv, L::LoadCustomMacRate, L::LoadEquipStepDropRate, L::LoadSlaveLvUpAtts, L::LoadDropSet,
               L::LoadUpgPoint, L::LoadMsgHint, L::LoadReclaim})
    r.Plain(id);
  r.Code(L::LoadAdminList, nullptr, "已成功加载了游戏管理员列表..", nullptr, N);
  r.Code(L::ReLoadUserCMD, nullptr, "已成功加载了用户命令列表..", nullptr, N);
  r.Plain(L::LoadDummyName);
  r.Plain(L::LoadUnMasterList);
  r.Plain(L::LoadUnForceMasterList);
  // The prohibited-word list, before the gate opens.
  if (ld.RunLoad(L::LoadBadWord) > 0) MainOutMessage("加载违禁字符成功.");
  return true;
}

}  // namespace quarn
