#pragma once
// The divorce manager (TDivorceMgr, G_DivorceMgr): one divorce at a time,
// peaceful (both agree and pay) or one-sided (the requester alone; the
// spouse hears by mail and at the next log-on), the immediate divorce of
// the Lua scripts, and each player's marriage data at log-on (the string
// store into the directory record, the ring due to come off, the notices
// between the spouses).
//
// Threads: world threads; the pass and every entry point take the
// manager's lock.
#include <cstdint>
#include <mutex>
#include <string>

#include "foundation/Clock.h"

namespace quarn {

class TPlayObject;
class TMailSender;

struct TDivorceSettings {
  std::int32_t FDivorce1_NeedGold = 500000;  // id 8, a peaceful divorce, each partner
  std::int32_t FDivorce2_NeedGold = 500000;  // id 9, a one-sided divorce
  std::int32_t FWaitTime1 = 10000;           // id 10, seconds
  std::int32_t FWaitTime3 = 5000;            // id 16, seconds
  std::string FDivorceMail = "您与[%VAR%]婚姻破裂，各生欢喜！";  // id 17 (text)
  static TDivorceSettings Load();
};

// The notices between spouses at log-on come this late (ms).
inline constexpr std::uint32_t kSpouseNoticeMs = 2000;
inline constexpr std::uint32_t kSpouseAwayNoticeMs = 5000;

class TDivorceMgr {
 public:
  explicit TDivorceMgr(const TDivorceSettings& s = TDivorceSettings::Load(), bool boQueryLua = false);
  TDivorceMgr(const TDivorceMgr&) = delete;
  TDivorceMgr& operator=(const TDivorceMgr&) = delete;

  const TDivorceSettings& Settings() const { return m_Set; }
  bool IsQueryLua() const { return FIsQueryLua; }
  bool Busy() const;
  std::int32_t Status() const;
  static bool CheckReqDivorce(const TPlayObject* p);
  // The spouse's character name (online, else the stored details).
  static std::string GetOtherPlay(const TPlayObject& p);

  bool ConditionOfReqDivorce(TPlayObject& p);
  void ReqDivorce(TPlayObject& p, std::int32_t nOpFlag);
  void ReqAgree(TPlayObject* p, bool boAgree);
  void Execute(Tick tick);
  void Close();
  bool ReqDivorceEx(TPlayObject& p);

  // Log-in: the string store's marriage entries into the record.
  static void InitSpd(TPlayObject& p);
  // Log-on: a ring due to come off, the spouses' notices.
  static void CheckOnline(TPlayObject& p);

  // Where the divorce mail goes (the process's mail sender by default).
  void SetMailSender(TMailSender* m) { m_Mail = m; }

 private:
  bool Charge();
  void MsgAll(TPlayObject& req, TPlayObject* other);
  void SaveSpd(std::int32_t reqIdx, std::int32_t otherIdx);
  void SendDivorceMail(const std::string& sUserID, const TPlayObject* requester);

  TDivorceSettings m_Set;
  std::int32_t FStatus = 0;
  bool FPeace = false;
  Tick FTimeto = 0;
  bool FAgree = false, FOtherAgree = false;
  bool FPaid = false;  // the fee of this divorce was taken
  std::int32_t FSpdIDx = 0, FOtherSpdIDx = 0;
  std::int32_t FSpdIDx1 = 0, FOtherSpdIDx1 = 0;
  std::int32_t Fopflag = 0;
  std::int32_t FNeedGolden = 0;
  bool FIsQueryLua = false;
  TMailSender* m_Mail = nullptr;
  mutable std::recursive_mutex m_Lock;
};

extern TDivorceMgr* G_DivorceMgr;

}  // namespace quarn
