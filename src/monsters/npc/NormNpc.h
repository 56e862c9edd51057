#pragma once
// The script NPC (TNormNpc) and the trading NPC (TMerchant): creatures that
// the per-map NPC registry places on maps, and the hidden system NPCs that
// the script subsystem makes off the maps. Their scripts, goods and saved
// state come from the NPC script subsystem through its host
// (monsters/npc/NpcScriptHost.h); until one is installed each hook logs
// once that it is not present.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/user/EngineRegistries.h"
#include "monsters/npc/MerchantStock.h"
#include "monsters/npc/NpcGoods.h"
#include "monsters/npc/NpcScriptHost.h"
#include "world/creature/AnimalObject.h"
#include "world/thread/WorldNpc.h"

namespace quarn {

class TNormNpc : public TAnimalObject, public IWorldNpc {
 public:
  explicit TNormNpc(std::int32_t nRace = 0);
  ~TNormNpc() override;

  // ---- IWorldNpc ----
  std::string CharName() const override { return m_sCharName; }
  std::string NpcUserID() const override { return m_sUserID; }
  TEnvirnoment* Envir() const override { return m_PEnvir; }
  // Empties the compiled scripts before a reload.
  void ClearScript() override;
  // Loads the NPC's script as at its creation (mode: see TMerchant).
  void LoadNpcScript(std::uint8_t mode) override;
  void GotoLable(IWorldPlayer* player, const std::string& sLabel) override;
  std::string GetLineVariableText(IWorldPlayer* player, const std::string& sText) override;
  // Ghost: off its cell, seen no more.
  void MakeGhost() override;

  // Places it on its cell (the base's Initialize); an NPC placed in the
  // castle's war area belongs to that castle (m_Castle); a merchant whose
  // m_loadData is set loads its upgrade list once; then it looks around.
  void Initialize() override;
  bool Placed() const { return !m_boAddtoMapSuccess; }

  // A quest NPC loads "<name>-<map>" from its folder ("Npc_def\" when the
  // folder is empty), any other its name.
  void LoadPlainNpcScript();
  virtual bool IsMerchant() const { return false; }

  std::int8_t m_nFlag = 0;
  std::string m_sScript;
  std::string m_sFilePath;  // the script folder, relative to the environment folder
  std::string m_sPath;
  bool m_boIsQuest = true;
  bool m_boIsSys = false;
  bool m_boLua = false;
  bool m_FixedDir = false;
  bool m_boScriptKF = false;
  bool m_loadData = false;  // the merchant's upgrade list is still to be loaded (TM_NPCINIT)
  // The compiled scripts and the Lua state, kept by the script subsystem.
  std::unique_ptr<INpcScriptState> m_pScriptState;
  // Rewards collected by MAILGIVE for each player (user id), until that
  // player's next SENDMAIL or SENDMAILEX on this NPC.
  std::unordered_map<std::string, std::string> m_sMailGiveItems;
  std::mutex m_MailGiveLock;
};

class TMerchant : public TNormNpc, public IEngineMerchant, public TMerchantStock {
 public:
  explicit TMerchant(std::int32_t nRace = 0);
  ~TMerchant() override;

  // ---- IEngineMerchant ----
  std::int32_t MerchantIdx() const override { return m_nIdx; }
  const std::string& MerchantUserID() const override { return m_sUserID; }

  bool IsMerchant() const override { return true; }
  // RM_CHANGEMAP (its place to its own queue) and RM_CDM_MAPMOVE (a move to
  // another map or cell) are the merchant's; the rest goes to the creature.
  bool Operate(TProcessMessage& msg) override;
  // Empties the scripts and the goods read from them.
  void ClearScript() override;
  // Plain-script system NPCs (manager, robot) reload as plain NPCs; any
  // other merchant loads "Market_Def\" + m_sScript, followed by "-" and its
  // map name unless mode is non-zero (the bare script name).
  void LoadNpcScript(std::uint8_t mode) override;
  void LoadMerchantScript(bool btMapname);

  // The merchant state files (goods, prices, upgrades).
  virtual void LoadNPCData();
  virtual void SaveNPCData();
  virtual void RefillGoods(bool boForce);
  // Empties the upgrade list and reads it again from its state file.
  void LoadUpgradeList();

  // The home map of a merchant that has moved and its moved mark are the
  // creature's own `m_sOldMapName` and `m_bo316` (the map moves set them).
  bool m_boPlainScript = false;  // manager and robot NPC: loaded as plain script NPCs
  std::int32_t m_nPriceRate = 100;
  std::vector<std::int32_t> m_ItemTypeList;
  std::vector<TGoods> m_RefillGoodsList;
  bool FSaveGoodsRun = false;  // keeps refillable saved goods
  std::int64_t m_dwMoveTime = 0;
  bool m_boCanMove = false;
  bool m_boCastle = false;
  std::string m_sEffect;
  bool m_boBuy = false;
  bool m_boSell = false;
  bool m_boMakeDrug = false;
  bool m_boPrices = false;
  bool m_boStorage = false;
  bool m_boGetback = false;
  bool m_boUpgradenow = false;
  bool m_boGetBackupgnow = false;
  bool m_boRepair = false;
  bool m_boS_repair = false;
  bool m_boSendmsg = false;
  bool m_boUseItemName = false;
  bool m_boCreateHero = false;
  // Flags no merchant code sets; other parts read some of them (the
  // "@@getmarry" and "@@getmaster" labels).
  bool m_boBigStorage = false;
  bool m_boBigGetback = false;
  bool m_boGetNextPage = false;
  bool m_boGetPreviousPage = false;
  bool m_boGetMarry = false;
  bool m_boGetMaster = false;
  bool m_boGetSellGold = false;
  bool m_boSellOff = false;
  bool m_boBuyOff = false;
  bool m_boofflinemsg = false;
  bool m_boDealGold = false;
  bool m_boDenyRefStatus = false;
};

// The NPC behind an IWorldNpc, when it is one of these classes.
TNormNpc* AsNormNpc(IWorldNpc* npc);
TMerchant* AsMerchant(IWorldNpc* npc);

}  // namespace quarn
