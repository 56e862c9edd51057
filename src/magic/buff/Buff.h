#pragma once
// TBuff: the table of an actor's running buffs (m_Buff). It adds buffs
// under their definitions' group, priority and stacking rules, removes them,
// ends them when their time is over (Run), applies their periodic HP and MP
// changes, feeds their attributes into the carrier's ability recalculation,
// fires follow-up buffs on attack events, keeps a player's saved buffs in
// the saved variable "sys_P_Buff" and builds the client's buff list.
//
// Threads: the table belongs to its carrier's world thread. The table lock
// (recursive) guards the states so nested calls on that thread pass.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/records/BuffRecords.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/ObjIdent.h"
#include "world/creature/CreatureServices.h"

namespace quarn {

class TBaseObject;

enum TBuffOperationType : std::uint8_t { botAdd = 1, botUpdate = 2, botDelete = 4 };
enum TBuffActType : std::uint8_t { Attact = 1, UnAttact = 2, Relive = 3 };

// Save text of the buffs (player variable) and the saved-buff id.
inline constexpr const char* kBuffSaveField = "sys_P_Buff";
// m_SysVal element holding the Unix time of the player's last buff step.
inline constexpr std::int32_t kBuffStepSysVal = 16;
// Seconds a removed state stays readable.
inline constexpr int kBuffDisposeSeconds = 30;

// A running buff.
struct TBuffState {
  double tOverTime = 0;  // end as a local date-time; 0: none
  TBuffInfoRef biBuffInfo;  // follows reloads of the definition
  std::int32_t iBuffId = 0;  // biBuffInfo's id, kept beside the state for the step
  std::uint16_t iOverLap = 1;
  std::int64_t iRunTick = 0;
  std::int64_t iHPRunTick = 0, iMPRunTick = 0;
  TObjNodeInfor objOwner;  // identity of the causing object; zero: none
  bool hasAbil = false;    // arrAbil takes the place of the definition's AttList
  std::vector<TAddExInfo> arrAbil;
  TOtherParam OtherParam;
  std::uint64_t tStartTime = 0;  // tick the run time started
  std::uint64_t tRunTime = 0;    // ms; 0: none

  std::int32_t Id() const { return iBuffId; }
  bool TimeOver(double now) const { return tOverTime != 0 && now >= tOverTime; }
  bool RunTimeOver(std::uint64_t tick) const { return tRunTime != 0 && tick > tStartTime && tRunTime < tick - tStartTime; }
  // Whole seconds of run time left; 0 without run time or when past.
  std::int64_t GetRemainingTime(std::uint64_t now) const;
  void CopyFrom(const TOtherParam* p) {
    if (p) OtherParam = *p;
  }
  // The owner, or nullptr when there is none or it was freed.
  TBaseObject* Owner() const;
  void SetOwner(TBaseObject* owner);
};

// The current local date-time with milliseconds (cheap: the zone offset is
// looked up once a second per thread).
double BuffNow();

class TBuff final : public ICreatureBuff {
 public:
  explicit TBuff(TBaseObject* carrier) : m_ObjBase(carrier) {}
  ~TBuff() override;
  TBuff(const TBuff&) = delete;
  TBuff& operator=(const TBuff&) = delete;

  // ---- ICreatureBuff -------------------------------------------------------------
  void Run() override;
  bool PlayerStepIdle() const override;
  void StampPlayerStep() override;
  void DelBuff(std::int32_t id) override;
  bool DelBuffEx(std::int32_t id, bool notify) override;
  bool FindBuff(std::int32_t id) const override { return FindBuffState(id) != nullptr; }
  bool AddBuff(std::int32_t id, std::int64_t nSeconds) override {
    AddBuff(id, static_cast<std::int32_t>(nSeconds), nullptr);
    return true;
  }
  void RecalBuffAbil(std::int32_t nPass) override;
  void ActiveNextBuff(std::uint8_t kind, TBaseObject* other) override;
  // What a hit reads and changes (the poisons held as buffs, the heal over
  // time, the buff list).
  bool AddBuffParam(std::int32_t id, std::int64_t nSeconds, std::int32_t nOverlap,
                    const TOtherParam& param) override;
  TOtherParam* FindOtherParam(std::int32_t id) override;
  std::int64_t BuffRunTime(std::int32_t id) const override;
  bool BuffRunTimeOver(std::int32_t id) const override;
  std::string BuffListText(std::int32_t kind = 0) override;

  // ---- adding and removing ---------------------------------------------------------
  TBuffState* AddBuff1(std::int32_t id, std::uint32_t duration, std::uint16_t stack, TBaseObject* owner,
                       const std::vector<TAddExInfo>* pairs, const TOtherParam* params);
  TBuffState* DoAddBuff(const std::shared_ptr<const TBuffInfo>& info, double endTime, std::uint16_t stack,
                        TBaseObject* owner, const std::vector<TAddExInfo>* pairs, std::uint64_t runTime,
                        const TOtherParam* params);
  void AddBuff(std::int32_t id, std::int32_t time, const TOtherParam* params);
  bool AddBuffEx(std::int32_t s, std::int32_t t, const std::string& sFormat);
  TBuffState* FindBuffState(std::int32_t id) const;
  bool HasBuff(std::int32_t id) const;
  void CheckBuff();
  void BuffChange(TBuffState* state, TBuffOperationType op);
  // A caller that changes a running state's times or values directly
  // calls this, so the next step looks at the table.
  void Reschedule() { m_nNextDue = 0; }
  void LuaBuffChange(TBuffState* state, std::int32_t kind) { BuffChange(state, static_cast<TBuffOperationType>(kind)); }
  void InnerRecalcAbilitys(TBuffState* state);

  // ---- persistence and client view --------------------------------------------------
  std::string Save();
  void LoadBuff();
  void GetBuff(std::int32_t kind);
  void GetAllBuff(std::vector<std::int32_t>& list);
  bool AddStatusBuff(std::int32_t id, std::uint32_t statusIdx, std::int32_t duration, const TOtherParam& params);
  // The save text as built now (no variable write).
  std::string BuildSaveText();

  std::size_t Count() const;
  TBaseObject* Carrier() const { return m_ObjBase; }

  std::string m_sBuff;
  std::vector<std::int32_t> m_arrAttackTrigger, m_arrUnAttackTrigger;
  std::string m_sNoItems, m_sNoSkills;
  std::string m_sOldBuffSaveField;
  bool m_bRecalGetBuff = false;
  bool m_bSaveBuff = false;

 private:
  bool CarrierValid() const;
  bool IsPlayerCarrier() const;
  bool IsSavingCarrier() const;
  // Takes a state out of the table (its record goes to the delayed release).
  void RemoveAt(std::size_t i);
  void DisposeBuff(std::unique_ptr<TBuffState> state);
  void CallBuffChangeLabel(std::int32_t id, std::int32_t group, std::int32_t op);
  std::int64_t MagicEffectParam2(std::int32_t skill) const;
  void SendAdd(const TBuffState& s);
  // True when a label ran (the table may have changed).
  bool StepHpMp(TBuffState& s, const TBuffInfo& d, Tick tick, bool& del);
  bool Holds(const TBuffState* s) const;

  TBaseObject* m_ObjBase;
  mutable std::recursive_mutex m_Lock;
  // In insertion order; scans run from the last to the first.
  std::vector<std::unique_ptr<TBuffState>> m_CustBuffs;
  std::uint64_t m_nVersion = 0;  // counts inserts and removals
  // The first tick at which the step of a non-player carrier has work
  // (an end, an HP or MP change); 0: at the next step. Every change of the
  // table clears it.
  Tick m_nNextDue = 0;
  Tick NextDue(Tick tick, double now, bool alive) const;
};

// The factory the creatures use (installed at the service start).
std::unique_ptr<ICreatureBuff> MakeBuffTable(TBaseObject* owner);

// The global function NPC's call for non-player carriers (g_NonePlayObject):
// "@bufftriggerhpchange" with its arguments; returns the label's result.
using TNonePlayerLabelCall = std::int64_t (*)(const std::string& sLabel, const std::vector<std::string>& args,
                                              std::int64_t nDefault);
void SetBuffNonePlayerCall(TNonePlayerLabelCall fn);
TNonePlayerLabelCall BuffNonePlayerCall();

}  // namespace quarn
