#pragma once
// The wedding manager (TMarrayMgr, G_MarrayMgr): one ceremony at a time
// between a man and a woman of one group in front of the wedding NPC
// (agreement prompts, the fees, the rings traded, the final labels), the
// direct marriage of the Lua scripts, the wedding ring bound in slot 7 and
// the move to the spouse.
//
// A marriage lives in the player directory records (MarryUserID,
// MarryRingBind, MarryRingUseSec) and in the string store (application 1:
// 5 ring bound, 6 spouse user id, 7 ring due to come off).
//
// Threads: world threads. The pass and every entry point take the
// manager's lock (re-entrant: labels the pass runs may come back).
#include <cstdint>
#include <mutex>
#include <string>

#include "foundation/Clock.h"

namespace quarn {

class TPlayObject;
class TUserItem;
class TMailSender;

struct TMarraySettings {
  std::int32_t FMarry_Level = 40;         // id 1
  std::int32_t FMarry1_NeedGold = 500000;  // id 2, the man's fee
  std::int32_t FMarry2_NeedGold = 500000;  // id 15, the woman's fee
  std::int32_t FTakeOff_NeedGold = 250000;  // id 4
  std::int32_t FDistance = 8;              // id 6, cells between the partners
  std::int32_t FNPCDistance = 4;           // id 7, cells from the wedding place
  std::int32_t FWaitTime1 = 10000;         // id 10, seconds to answer
  std::int32_t FWaitTime2 = 35000;         // id 11, seconds to trade the rings
  std::int32_t FWaitTime3 = 5000;          // id 16, seconds between steps
  std::int32_t FHint_WomanAgreeCD = 5000;  // id 12, seconds
  std::int32_t FHint_ManAgreeCD = 5000;    // id 13, seconds
  std::int32_t FHint_TradeCD = 10000;      // id 14, seconds
  // Reads the global settings table (the defaults above without a row).
  static TMarraySettings Load();
};

class TMarrayMgr {
 public:
  explicit TMarrayMgr(const TMarraySettings& s = TMarraySettings::Load(), bool boQueryLua = false);
  TMarrayMgr(const TMarrayMgr&) = delete;
  TMarrayMgr& operator=(const TMarrayMgr&) = delete;
  ~TMarrayMgr();

  // ---- properties ----
  const TMarraySettings& Settings() const { return m_Set; }
  bool IsQueryLua() const { return FIsQueryLua; }
  std::int32_t MarryRing_CD() const;
  bool Busy() const;
  std::int32_t Status() const;
  // The player is valid, has a record and no spouse.
  static bool CheckReqMarray(const TPlayObject* p);
  // The character name of the other side of the running ceremony; empty.
  std::string GetOtherPlay(const TPlayObject& p);

  // ---- the ceremony ----
  void MarrySendPos(std::int32_t nX, std::int32_t nY, std::int32_t nNpcId);
  void ActionOfReqMarray(TPlayObject& p);
  void ReqMarray(TPlayObject& requester);
  void ReqAgree(TPlayObject& p, bool boAgree);
  void Execute(Tick tick);
  void Close();  // also INITMARRAY
  // The trade's two rings: item1 (make-index text) now belongs to uid1's
  // player, item2 to uid2's.
  void OnEachItem(const std::string& uid1, const std::string& uid2, const std::string& item1,
                  const std::string& item2);
  bool ReqMarrayEX(TPlayObject* man, TPlayObject* woman);

  // ---- the ring ----
  void TakeOnRing(TPlayObject& p, TUserItem& item);
  void ActionOfTakeOnRing(TPlayObject& p, std::int32_t nId);
  void ActionOfTakeOffRing(TPlayObject& p);
  static void MarrayTakeOffRingR(TPlayObject& p, bool boTakeOff, bool boDelay);
  static void TakeOffRingR(TPlayObject& p);
  static bool CheckRingL(TPlayObject& p, std::int32_t nSlot);

  // ---- script conditions ----
  bool ConditionOfReqMarray(TPlayObject& p);
  bool ConditionOfTakeOnRing(TPlayObject& p);
  bool ConditionOfTakeOffRing(TPlayObject& p);

  // ---- the spouse ----
  void TransToMarrayPos(TPlayObject& p);

  // The sender of the fee returns to payers who have left (nullptr: the
  // bag's sender, the process's system mails).
  void SetMailSender(TMailSender* m) { m_Mail = m; }

 private:
  void Open();
  // The ring now in slot 7 becomes the bound wedding ring (record, store,
  // abilities, its custom name, the client).
  static void BindWornRing(TPlayObject& p, std::int32_t nSpdIdx);
  void MsgAll(std::int32_t n);
  void GoldNotices(TPlayObject* man, TPlayObject* woman);
  bool StepConditions(TPlayObject*& man, TPlayObject*& woman);
  bool SaveSpd(std::int32_t manIdx, std::int32_t womanIdx);
  void Refund();
  void MailFeeBack(const std::string& sUserID, std::int32_t nFee);
  void RunStep(Tick tick, TPlayObject& man, TPlayObject& woman);

  TMarraySettings m_Set;
  std::int32_t FStatus = 0;
  std::int32_t FHint = 0;
  std::int32_t FManSpdIDx = 0, FWoManSpdIDx = 0;
  std::int32_t FManSpdIDx1 = 0, FWoManSpdIDx1 = 0;
  Tick Ftimeto1 = 0;
  Tick Ftimeto = 0;
  bool Ftradeok = false;
  bool FmanAgree = false, FWomanAgree = false;
  bool FManGoldOk = false, FWoManGoldOk = false;
  bool FSaved = false;  // the marriage of this ceremony is recorded
  // Who paid each fee, so that a payer who has left gets it back by mail.
  std::string FManPayer, FWoManPayer;
  TMailSender* m_Mail = nullptr;
  bool FIsQueryLua = false;
  std::int32_t Pos_X = 0, Pos_Y = 0, NpcID = 0;
  mutable std::recursive_mutex m_Lock;
};

// The process's manager (nullptr until "managers" made it).
extern TMarrayMgr* G_MarrayMgr;

}  // namespace quarn
