#pragma once
// The script NPC (TNormNpc) and the trading NPC (TMerchant) as far as the
// script compiler and the system NPCs fill them: names, folders, flags, the
// compiled scripts, the Lua state and the merchant's header fields and
// goods. Running labels belongs to the script interpreter.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "script/compile/ScriptRecords.h"
#include "world/thread/WorldNpc.h"

namespace quarn {

class TMyLua;
class TEnvirnoment;

class TNormNpc : public IWorldNpc {
 public:
  TNormNpc();
  ~TNormNpc() override;
  TNormNpc(const TNormNpc&) = delete;
  TNormNpc& operator=(const TNormNpc&) = delete;

  // ---- IWorldNpc ----
  std::string CharName() const override { return m_sCharName; }
  TEnvirnoment* Envir() const override { return m_PEnvir; }
  // Empties the compiled scripts before a reload.
  void ClearScript() override;
  // Loads the NPC's script as at its creation (mode: see TMerchant).
  void LoadNpcScript(std::uint8_t mode) override;
  void GotoLable(IWorldPlayer* player, const std::string& sLabel) override;
  void MakeGhost() override { m_boGhost = true; }

  // A quest NPC loads "<name>-<map>" from its folder ("Npc_def\" when the
  // folder is empty), any other its name.
  void LoadPlainNpcScript();
  virtual bool IsMerchant() const { return false; }

  std::string m_sCharName;
  std::string m_sMapName;
  std::string m_sUserID;
  std::string m_sFilePath;  // the script folder, relative to the environment folder
  std::string m_sPath;
  std::int32_t m_nCurrX = 0;
  std::int32_t m_nCurrY = 0;
  std::int32_t m_nIdx = 0;
  std::int8_t m_nFlag = 0;
  std::uint16_t m_wAppr = 0;
  std::uint8_t m_btNameColor = 250;
  bool m_boIsHide = false;
  bool m_boIsQuest = true;
  bool m_boIsSys = false;
  bool m_boLua = false;
  bool m_FixedDir = false;
  bool m_boScriptKF = false;
  bool m_boGhost = false;
  TEnvirnoment* m_PEnvir = nullptr;

  std::vector<std::unique_ptr<TScript>> m_ScriptList;
  // The NPC's Lua state (a ".lua" script); null for a text script.
  std::unique_ptr<TMyLua> m_myLua;
};

class TMerchant : public TNormNpc {
 public:
  TMerchant();  // race 0
  ~TMerchant() override;

  bool IsMerchant() const override { return true; }
  // Empties the scripts and the goods read from them.
  void ClearScript() override;
  // Plain-script system NPCs (manager, robot) reload as plain NPCs; any
  // other merchant loads "Market_Def\" + m_sScript, followed by "-" and its
  // map name unless mode is non-zero (the bare script name).
  void LoadNpcScript(std::uint8_t mode) override;
  void LoadMerchantScript(bool btMapname);
  // The merchant state files (goods, prices, upgrades).
  void LoadNPCData();

  std::string m_sScript;
  std::string m_sOldMapName;
  bool m_bo316 = false;
  bool m_boPlainScript = false;  // manager and robot NPC: loaded as plain script NPCs
  std::int32_t m_nPriceRate = 100;
  std::vector<std::int32_t> m_ItemTypeList;
  std::vector<TGoods> m_RefillGoodsList;
  bool FSaveGoodsRun = false;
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
};

// The loader of the merchant state files (".sav", ".prc", ".upg"), installed
// by their subsystem; without one LoadNPCData says once that it is missing.
using TMerchantDataLoader = std::function<void(TMerchant& merchant)>;
void SetMerchantDataLoader(TMerchantDataLoader loader);

}  // namespace quarn
