#pragma once
// What the creature core needs of the subsystems built on top of it. Each
// is a narrow interface: the player core, the buff table and the game's
// message texts implement them; tests use doubles.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/records/MagicRecords.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/idents/GameEnums.h"

namespace quarn {

class TBaseObject;
class TEnvirnoment;
struct TSuckDamageRec;

// Message colours and types of SysMsg: TMsgColor and TMsgType of the
// protocol constants (foundation/wire/idents/GameEnums.h).

class TEnvirnoment;

// A player's group, as the relation tests see it.
class ICreatureGroup {
 public:
  virtual ~ICreatureGroup() = default;
  virtual bool IsGroupMember(const std::string& sUserID) const = 0;
  // The leader's account id, the members' account ids and their number.
  virtual std::string GetGroupOwner() const { return {}; }
  virtual std::vector<std::string> GetMemberList() const { return {}; }
  virtual std::int32_t GetGroupCount() const { return 0; }
  virtual void DelMember(const std::string& /*sUserID*/) {}
  virtual void CancelGroup() {}       // empties the member list
  virtual void SendGroupMembers() {}  // the member list to the members
};

// The player side of a creature that is a player object (players, heroes,
// dummies, robots, player-shaped monsters).
class IPlayerCore {
 public:
  virtual ~IPlayerCore() = default;
  virtual bool IsDummyObject() const { return false; }  // m_boDummyObject
  virtual bool IsFenShen() const { return false; }      // a clone (TFS_Monster)
  // Saved text variables of the character.
  virtual std::string GetSaveVar(const std::string& sName) = 0;
  virtual void SetSaveVar(const std::string& sName, const std::string& sValue) = 0;
  // True once the saved variables have arrived from the database (an
  // object that asks for none has none to wait for).
  virtual bool SavedVarsLoaded() { return true; }
  // Runs a label of the global function script for the player.
  virtual void FuncNpcCall(const std::string& sLabel) = 0;
  virtual void SysMsg(const std::string& sMsg, TMsgColor color, TMsgType type) = 0;
  virtual void SendThroughHum() {}
  virtual void SetRecal() {}                             // m_boRecal := true
  virtual void SetEmergencyClose(std::uint8_t code) = 0; // m_boEmergencyClose
  // Start state when placed on a map (revival count, bag size).
  virtual void OnInitialize() {}

  // ---- view and movement -----------------------------------------------------
  // Client notices that another creature came into or left the view.
  virtual void SMAppear(TBaseObject* /*other*/) {}
  virtual void SMDispear(TBaseObject* /*other*/) {}
  // Runs a label with arguments (FuncNpcCall with parameters).
  virtual void FuncNpcCallArgs(const std::string& sLabel, const std::vector<std::string>& /*args*/) {
    FuncNpcCall(sLabel);
  }
  // Runs a label that may stop the action; true when the script stopped it.
  virtual bool FuncNpcCallByStop(const std::string& sLabel, const std::vector<std::string>& args) {
    FuncNpcCallArgs(sLabel, args);
    return false;
  }
  virtual void SetOldMap(const std::string& /*sMap*/) {}
  // A jump takes the player off `oldEnvir` (delayed gotos of that map,
  // timed message, revival count of `newEnvir`); `changed`: another map.
  virtual void OnSpaceMoveLeave(TEnvirnoment* /*oldEnvir*/, TEnvirnoment* /*newEnvir*/, bool /*changed*/) {}
  // Settings text of SM_CHANGEMAP's body.
  virtual std::string ServerConfig() { return {}; }
  // After placement on a new map: own name line, looks and weather.
  virtual void AfterMapEntered() {}
  // Looks and names after a gate: name refresh, secret-config refresh.
  virtual void RefShowName() {}
  virtual void RefreshSelfFeature() {}
  virtual bool IsWaitKuafu() const { return false; }  // m_boWainKuafu
  virtual bool IsKuafu() const { return false; }      // m_boKuafu
  virtual std::int32_t GetQuestFalgStatus(std::int32_t /*nFlag*/) { return 0; }
  virtual std::uint8_t AIOperation() const { return 0; }  // m_AIOperation
  // The player accepts being revived by a skill (m_AllowSkillRelieve).
  virtual bool AllowsSkillRelieve() const { return true; }
  // The tick of the last angel summon (m_dwAngleTick), 0 before the first.
  virtual std::uint64_t AngleTick() const { return 0; }
  virtual void SetAngleTick(std::uint64_t /*nTick*/) {}
  // The player's hero (m_HeroObject), nullptr without one.
  virtual TBaseObject* HeroObject() const { return nullptr; }
  virtual void SetMapConnect(std::int32_t /*id*/, const std::string& /*sMap*/, std::int32_t /*x*/,
                             std::int32_t /*y*/) {}
  // The escort cart and the distance within which it follows (m_ObjCar).
  virtual TBaseObject* EscortCart(std::int32_t& nLostRange) {
    nLostRange = 0;
    return nullptr;
  }
  // The player's cart as the cart itself keeps it (m_ObjCar, any state).
  virtual TBaseObject* ObjCar() const { return nullptr; }
  virtual void SetObjCar(TBaseObject* /*cart*/) {}
  // The player has answered its login notice (m_boLoginNoticeOK).
  virtual bool LoginNoticeDone() const { return true; }
  virtual std::uint8_t ReLevel() const { return 0; }  // m_btReLevel
  // Where a gate monster would move the player (m_sGateMoveMap,
  // m_nGateMoveX, m_nGateMoveY), for its script to read.
  virtual void SetGateMove(const std::string& /*sMap*/, std::int32_t /*nX*/, std::int32_t /*nY*/) {}
  virtual bool CanPushHorse() const { return true; }
  // The struck display seen by the player itself.
  virtual void RefreshStruck(TBaseObject* /*attacker*/) {}
  // Weapon look of a worn weapon: id, element type, element value.
  virtual void GetWeaponLook(std::int64_t& nId, std::int32_t& nType, std::int32_t& nValue) {
    nId = 0;
    nType = 0;
    nValue = 0;
  }
  // Relations the friend tests read: spouse, master-apprentice list, group.
  virtual TBaseObject* GetSpouse() { return nullptr; }
  virtual bool InMasterList(const TBaseObject* /*other*/) { return false; }
  virtual ICreatureGroup* Group() { return nullptr; }
  // A player served through the cross-server link sends its name change
  // there (true: done).
  virtual bool KuafuRefNameColor() { return false; }
  // A player away on the cross server relays an area message there
  // (its cross-server manager's SendKuafuRefMsg) instead of to viewers here.
  virtual void SendKuafuRefMsg(std::int32_t /*nMsgID*/, const std::string& /*sData*/) {}

  // ---- spells and buffs ----------------------------------------------------------
  // Runs a label with arguments and a default result; the label's result.
  virtual std::int64_t FuncNpcCallResult(const std::string& sLabel, const std::vector<std::string>& args,
                                         std::int64_t nDefault) {
    FuncNpcCallArgs(sLabel, args);
    return nDefault;
  }
  // The level of a learned skill (its slot of m_MagicArr); false: not learned.
  virtual bool LearnedMagicLevel(std::int32_t /*nMagicId*/, std::uint8_t& /*btLevel*/) const { return false; }
  // The scripted effect entry of a skill (m_MagicArrEffect), or nullptr.
  virtual const TParamInfo* MagicArrEffect(std::int32_t /*nMagicId*/) const { return nullptr; }
  // The effect id a skill is shown with (GetMagicEffect).
  virtual std::int32_t GetMagicEffect(std::int32_t nMagicId) { return nMagicId; }
  // The skill's power multiplier (GetMagicLevelUpValue).
  virtual double GetMagicLevelUpValue(const TUserMagic* /*UserMagic*/) { return 1.0; }
  // Skill training: adds points; levels up; marks the client's ready flag.
  virtual void TrainSkill(TUserMagic* UserMagic, std::int32_t nPoints) {
    if (UserMagic) UserMagic->nTranPoint += nPoints;
  }
  virtual bool CheckMagicLevelup(TUserMagic* /*UserMagic*/) { return false; }
  // Trains the learned skill of that id (1 to 3 points, when the player's
  // level reaches the skill's threshold); nothing when it is not learned.
  virtual void TrainSkillById(std::int32_t /*nMagicId*/) {}
  virtual bool SendMagicLevelup(TUserMagic* /*UserMagic*/) { return false; }
  // Numbered system values (m_SysVal); ChangeSysVar stores and marks for saving.
  virtual std::int64_t GetSysVal(std::int32_t /*nIdx*/) const { return 0; }
  virtual void ChangeSysVar(std::int32_t /*nIdx*/, std::int64_t /*nValue*/) {}
  // Looks the buff list shows: a stall kept, the phantom value.
  virtual bool StallFlag() const { return false; }        // m_boStallFlag
  virtual bool IsDealing() const { return false; }        // m_boDealing
  // The player can carry nWeight more (a pick-up pet lists only such items).
  virtual bool IsAddWeightAvailable(std::int32_t /*nWeight*/) { return true; }
  virtual std::int64_t PhantomValue() const { return 0; }  // m_PhantomValue

  // ---- fights: script hooks and the player's part of a hit ----------------------
  // Creatures given to scripts as arguments are passed by their m_sUserID.
  // The player's map scripts run on Lua (IsLuaQF); the damage hooks then
  // take FuncNpcCallResult's value, on text maps m_nNpcdamage.
  virtual bool IsLuaQF() const { return false; }
  // Extra power of a learned skill: kind 0 attack side, kind 1 defence side.
  virtual std::int64_t GetUserMagicPower(std::int32_t /*nSkillID*/, std::int32_t /*nKind*/,
                                         std::int64_t /*nDamage*/) {
    return 0;
  }
  virtual void DoDamageItems() {}  // worn items wear on a hit
  virtual void SetAttackTarget(TBaseObject* /*target*/) {}  // m_AttackTarget
  virtual void SetSlaveofLastHit(TBaseObject* /*slave*/) {} // m_SlaveofLastHit
  virtual void SetDarlingpetName(const std::string& /*sName*/) {}
  virtual void SetSlaveupgradeName(const std::string& /*sName*/) {}
  // m_SuckDamageRec (nullptr: none).
  virtual TSuckDamageRec* SuckDamageRec() { return nullptr; }
  // Damage cancels a jump in progress (m_boJump, m_btDisJump, m_btNoDisJump).
  virtual void BreakJumpOnDamage() {}
  // With m_btMergeShowAddHP the leech is added to m_nMergeAddHP (true).
  virtual bool MergeShowAddHP(std::int64_t /*nAmount*/) { return false; }
  virtual void HpMpChange() {}
  virtual bool IsDebugLog() const { return false; }   // m_boLog
  virtual bool IsSpiritMode() const { return false; } // m_bospirit
  virtual std::int32_t PowerRate() const { return 100; }  // m_nPowerRate, percent
  // In a group that has an owner.
  virtual bool InOwnedGroup() const { return false; }
  // HP and MP over the cross-server link (m_kuafuManager.SendKuaufHpMp) and,
  // on the cross server, to the player's own client (SendKuaFuHPMP).
  virtual void SendKuafuHpMp() {}
  virtual void SendKuaFuHPMP() {}

  // ---- death, drops and slaves ---------------------------------------------------
  // The player's part of them (nullptr: the creature core does without).
  virtual class IPlayerDeathSide* DeathSide() { return nullptr; }

  // ---- the description record --------------------------------------------------
  // What the description record needs of the player side (intervals, looks,
  // castle, stall, light); false leaves those fields 0.
  virtual bool GetCharDescInfo(struct TCharDescPlayerInfo& /*info*/) { return false; }
  // The dress look others see on the player (the struck record carries it).
  virtual std::int64_t ShownClothID() { return 0; }

  // ---- behaviour of a player's pets ------------------------------------------------
  virtual bool BBAttackMasterHit() const { return false; }  // m_boBBAttackMasterHit
  // The abilities to the player's client after a recalculation (SendAbility).
  virtual void SendAbility() {}
  // An area harm of this player shows its life steal once at the end:
  // Begin sets m_btMergeShowAddHP and clears m_nMergeAddHP; End clears the
  // flag and returns the total collected.
  virtual void BeginMergeShowAddHP() {}
  virtual std::int64_t EndMergeShowAddHP() { return 0; }
};

// The buff table of a creature (m_Buff).
class ICreatureBuff {
 public:
  virtual ~ICreatureBuff() = default;
  virtual void Run() = 0;
  virtual void DelBuff(std::int32_t id) = 0;
  virtual bool DelBuffEx(std::int32_t id, bool notify) = 0;
  virtual bool FindBuff(std::int32_t id) const = 0;
  // Adds buff `id` for nSeconds; false when the table cannot (not built yet).
  virtual bool AddBuff(std::int32_t /*id*/, std::int64_t /*nSeconds*/) { return false; }
  // The carrier's ability recalculation asks for the buffs' attributes.
  virtual void RecalBuffAbil(std::int32_t /*nPass*/) {}
  // Follow-up buffs of an attack event: kind 1 the carrier attacked
  // `other`, 2 the carrier was struck by `other`.
  virtual void ActiveNextBuff(std::uint8_t /*kind*/, TBaseObject* /*other*/) {}
  std::uint64_t m_nDisAction = 0;  // actions the running buffs forbid

  // ---- what a hit reads and changes ----------------------------------------------
  // Adds buff `id` for nSeconds with an overlap count and its schedule
  // values, no owner (AddBuff1 of the poisons).
  virtual bool AddBuffParam(std::int32_t id, std::int64_t nSeconds, std::int32_t /*nOverlap*/,
                            const TOtherParam& /*param*/) {
    return AddBuff(id, nSeconds);
  }
  // The schedule values of a running buff (nullptr: absent); changes stay.
  virtual TOtherParam* FindOtherParam(std::int32_t /*id*/) { return nullptr; }
  virtual std::int64_t BuffRunTime(std::int32_t /*id*/) const { return 0; }  // tRunTime
  virtual bool BuffRunTimeOver(std::int32_t /*id*/) const { return false; }
  // A player carrier's step would change nothing but its step stamp.
  virtual bool PlayerStepIdle() const { return false; }
  // That stamp on its own (a player's run after passes it was left out of).
  virtual void StampPlayerStep() {}
  // Rebuilds the text list of running buffs (GetBuff(kind): 0 the list,
  // 1 the list with the entry that shows the carrier fading out of sight).
  virtual std::string BuffListText(std::int32_t /*kind*/ = 0) { return {}; }
};

// The guild a creature belongs to (m_MyGuild), as the tick and the
// relation tests see it.
class TUserCastle;
class ICreatureGuild {
 public:
  virtual ~ICreatureGuild() = default;
  virtual bool IsClosed() const = 0;  // m_boClose
  // A line to every member online (a member's guild chat relayed from the
  // cross server).
  virtual void SendUserGuildMsg(const std::string& /*sMsg*/) {}
  virtual bool IsMember(const std::string& /*sUserID*/) const { return false; }
  virtual bool IsAllyGuild(const ICreatureGuild* /*guild*/) const { return false; }
  virtual bool IsWarGuild(const ICreatureGuild* /*guild*/) const { return false; }
  virtual bool HasWarGuilds() const { return false; }  // its war list is not empty
  virtual std::string GuildID() const { return {}; }  // sGuildID
  // Its focus colour for another guild; 255 when none.
  virtual std::int32_t GetGuildFocusColor(const std::string& /*sGuildID*/) const { return 255; }
  // Ranks: a member's rank number (0: not a member) and the five rank names.
  virtual std::int32_t GetUserRank(const std::string& /*sUserID*/) const { return 0; }
  virtual void SetRankName(std::int32_t /*nRank*/, const std::string& /*sName*/) {}
  virtual void RefRankName() {}        // sends the rank names to the members
  virtual void SaveGuildInfoFile() {}
  virtual void RefMemberName() {}      // refreshes the members' shown names
  // ---- what the NPC text variables show ----
  virtual std::string GuildName() const { return {}; }    // sGuildName
  virtual std::string Notice() const { return {}; }       // sNotice
  virtual std::string GetChiefName() const { return {}; }
  virtual std::int32_t BuildPoint() const { return 0; }   // m_nBuildPoint
  virtual std::int32_t Aurae() const { return 0; }        // m_nAurae
  virtual std::int32_t Stability() const { return 0; }    // m_nStability
  virtual std::int32_t Flourishing() const { return 0; }  // m_nFlourishing
  // ---- team fights (deaths on a fight-3 map) ----
  virtual void TeamFightWhoDead(const std::string& /*sName*/) {}
  virtual void TeamFightWhoWinPoint(const std::string& /*sName*/, std::int32_t /*nPoint*/) {}
  virtual std::int32_t ContestPoint() const { return 0; }  // nContestPoint
};

// The castle as the relation tests see it (installed by the world start).
enum class TGuildWarSide { None, Attack, Defense, AttackAlly, DefenseAlly };
// What the NPC text variables show of the castle. Times are Unix seconds,
// 0 for none.
struct TCastleTextFacts {
  std::string sName;          // m_sName
  std::string sOwnGuild;      // m_sOwnGuild
  bool boHasMasterGuild = false;
  std::string sLordName;      // the chief of the owning guild
  bool boUnderWar = false;    // m_boUnderWar
  std::string sWarDate;       // GetWarDate: the first registered attack; empty: none
  std::string sAttackWarList; // GetAttackWarList; empty: none
  std::int64_t nChangeDate = 0;  // m_ChangeDate
  std::int64_t nWarDate = 0;     // m_WarDate
};
class ICreatureCastle {
 public:
  virtual ~ICreatureCastle() = default;
  // The castle is at war and the cell lies in its war area.
  virtual bool InWarArea(TEnvirnoment* envir, std::int32_t x, std::int32_t y) = 0;
  virtual TGuildWarSide WarSide(const ICreatureGuild* guild) = 0;
  // The castle's guild is the player's (TUserCastle.IsMember); gives the
  // castle's name then.
  virtual bool IsMember(const TBaseObject* /*player*/, std::string& /*sCastleName*/) { return false; }
  // The castle's facts; false while there is no castle.
  virtual bool TextFacts(TCastleTextFacts& /*facts*/) { return false; }
  // The guild that holds the castle a unit belongs to (m_MasterGuild);
  // nullptr when none holds it.
  virtual ICreatureGuild* MasterGuild(const TUserCastle* /*castle*/) { return nullptr; }
};
// Two owners, one slot each, so that the order in which they install does
// not matter: the castle subsystem's answer (SetCreatureCastle), and the
// world's own answer from its map services (SetCreatureCastleFallback),
// which holds while the castle has installed none.
void SetCreatureCastle(ICreatureCastle* castle);  // nullptr: none
void SetCreatureCastleFallback(ICreatureCastle* castle);
ICreatureCastle* CreatureCastle();

// Makes the buff table of a new creature; installed by the buff subsystem
// at start-up (none installed: creatures have no buff table).
using TCreatureBuffFactory = std::unique_ptr<ICreatureBuff> (*)(TBaseObject* owner);
void SetCreatureBuffFactory(TCreatureBuffFactory fn);
std::unique_ptr<ICreatureBuff> MakeCreatureBuff(TBaseObject* owner);

}  // namespace quarn
