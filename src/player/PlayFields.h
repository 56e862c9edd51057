#pragma once
// The fields of the player object, grouped in plain records with their
// defaults. Fields the creature core already holds (position, looks, home,
// gold, status times, bonus points ...) stay there.
//
// Threads: everything here belongs to the world thread of the player's map,
// except where a field says otherwise.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/records/AbilityRecords.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/ObjIdent.h"
#include "items/instances/KeyedItemList.h"

namespace quarn {

class TUserItem;
class TUpgradeObj;
class TRedPointObj;
class TPlayObject;
class IKuafuLink;
class IWorldNpc;
class TEnvirnoment;
struct TNpcParamsJson;
struct THumDataInfo;

inline constexpr int kSysValCount = 100;
inline constexpr int kMoneyCount = 100;
inline constexpr int kCustParamCount = 4;
inline constexpr int kQuestFlagBytes = 128;
inline constexpr int kQuestFlagMax = kQuestFlagBytes * 8;  // flags 1..1024
// Entries of the temporary abilities that scripts set.
inline constexpr int kTempAbilCount = 256;
// m_SysVal entries with a meaning of their own.
inline constexpr int kSysValBagSize = 48;     // bag size; 0 means nBagOrgSize
inline constexpr int kSysValRevival = 87;     // Unix time the revival wait started from
inline constexpr int kSysValAutoFight = 77;   // the auto-fight status word (bit 1: fighting)
inline constexpr std::int32_t kBagSizeMin = 46;
inline constexpr std::int32_t kBagSizeMax = 224;
// The client's notice type of the script's timed notice (its JSON "Type",
// and the param of SM_CLEARSYSMESSAGE that drops it).
inline constexpr std::int32_t kTimedNoticeType = 14;

// Login and connection state (set by the user engine before the player
// runs; read by other threads only as noted).
struct TPlayLoginFields {
  std::string m_sAccount;
  std::string m_sIPaddr;
  std::int32_t m_nSessionID = 0;
  bool m_boBind = false;
  bool m_boAge18 = false;
  bool m_boWendrixLogin = false;
  // The anti-cheat slot of this log-on (10000: none); the anti-cheat
  // worker clears it, one 16-bit store.
  std::atomic<std::uint16_t> m_Net163Index{10000};
  // The cloud device the platform's client runs on (its close request).
  std::string m_QXPackName, m_QXextUserDeviceNo;
  std::uint8_t m_btClientTypeH5 = 0;
  bool m_boOpenCharge = false;
  bool m_boNewHuman = false;
  std::string m_sHeroName, m_sHeroUID;
  std::string m_sSDKID;
  std::string m_sDeviceID;  // never logged
  bool m_boCheckVisit = false;
  // The login visit check refused the character: it is sent away once its
  // own data is in (m_VisitUserData) or after a fixed wait.
  bool m_NeedKick = false;
  Tick m_dwVisitKickTick = 0;
  std::string m_VisitUserData;
  bool m_boLoadVarFinish = false;
  bool m_boVarLoadAsked = false;  // LoadVarList asked the database worker
  bool m_boLoadPetFinish = false;
  bool m_qfTempBoolean = false;
  bool m_boCanCreate = true;  // may create a group (a script's CREATEGROUPFAIL clears it)
  Tick m_dwSendWendrixTypeTime = 0;  // the last SENDWENDRIXTYPE report
  bool m_boQuest = false;
  std::string m_sQuestName;
  bool m_boLoginNoticeSent = false;
  bool m_boExitServer = false;  // SetExitServer ran
  bool m_boFilterGlobalMsg = false;
  bool m_boBanShout = true;      // true while the player hears shouts
  bool m_boBanGuildChat = true;  // true while the player hears guild chat
  bool m_boOpenPaimai = false;
  // ---- market (auction house, stalls) ----
  // The player's own listings as last counted; the auction list (main-loop
  // thread) sets it from its own lists.
  std::atomic<std::int32_t> m_nPaiMaiCount{0};
  Tick m_dwAddPaimaiTick = 0;  // the next listing is not taken before this tick
  std::string m_sVipChatPrefix;
  std::int32_t m_nVipChatPrefixColor = 0;
  std::int32_t m_nOffLinePlayTime = 0;
  Tick m_boOffLinePlayBTick = 0;
  // Offline play (player and companion actions): the points value stored
  // with it and the tick it started (m_nOffLinePlayTime is its end, Unix).
  std::int32_t m_nOffLinePlayPoint = 0;
  Tick m_OffLineTick = 0;
  // ---- the trip to the cross server (home server side) ----
  // Written on the player's own thread; other threads (the main loop's
  // end of every trip, the scripts' homecoming) only read them or set
  // m_boGoHome.
  std::atomic<bool> m_boKuafu{false};      // travelling
  std::atomic<bool> m_boWainKuafu{false};  // started, the cross server has not completed it
  Tick m_nWainKuafuTick = 0;               // when m_boWainKuafu was set
  IKuafuLink* m_KuafuObj = nullptr;        // the link the trip runs through
  bool m_boKuafuEnd = false;               // the trip just ended: the run finishes the return
  Tick m_dwDelayKuaFuEnd = 0;              // a traveller's logout waits from here
  std::int32_t m_wKuafu_ServerID = 0;
  std::int32_t m_nKFSocket = 0, m_nKFGateIdx = 0;
  std::atomic<bool> m_boGoHome{false};     // the run moves the player to the cross-server home point
  // ---- a visitor on the cross server ----
  Tick m_boKuafuStart = 0;      // the run calls "@KFLOGIN" at this tick (0: none due)
  std::string m_sLocalServer;   // the region name of the visitor's home server
  std::int32_t m_nServerID = 0;  // the visitor's home server number
  std::int32_t m_GodShieldTime = 0, m_GodShieldCD = 0;
  // A trip's message (40000-40100) that was not queued by the link has
  // been logged for this player (later ones are dropped unlogged).
  bool m_boKuafuUntaggedLogged = false;
  // The buffs of the cross server mirrored while travelling (bits of
  // kuafu/KuafuBuffMirror.cpp); the return clears them.
  std::uint32_t m_nKuafuBuffMirrors = 0;
  std::uint8_t m_btLocalSoleGift = 0;
  bool m_boWaitGiftRequest = false;
  std::string m_sPickDropItemName;
  // Hundredths of the normal drop rate: 100 leaves the drop lists' odds as
  // written; at 0 (with no ability bonus) a player's kills would never drop.
  static constexpr std::int32_t kNormalKillMonDropRate = 100;
  std::int32_t m_nKillMonDropRate = kNormalKillMonDropRate;
  // Script world and social actions (moving a group, divorce and release
  // of a master by both sides, the end of a scripted drop rate).
  std::uint32_t m_dwKillMonDropRateTime = 0;  // Unix seconds; 0: no end set
  std::string m_sMapMove;                     // the group move's map
  bool m_boGroupMapMove = false;              // the next run moves to m_sMapMove
  bool m_boStartUnMarry = false;
  bool m_boStartUnMaster = false;
  // ---- trade and groups (the social handlers) ----
  TPlayObject* m_DealCreat = nullptr;  // the trade partner; checked live before use
  std::int32_t m_nDealGolds = 0;             // offered amount of the trade currency
  bool m_boDealLock = false;
  bool m_boDealOK = false;
  bool m_boCanDeal = true;                   // permission to trade
  std::string m_sDealPlayerName;             // the player last asked to trade
  Tick m_GroupCdTick = 0;                    // last accepted member position request
  Tick m_nTeamMembersTick = 0;               // last accepted team-member request
  bool FOffline_Group = false;               // left the world while staying in its group
};

// What the character record carries that the creature core does not hold.
struct TPlayRecordFields {
  std::uint8_t btCanUse = 0, btWRState = 0;
  std::int32_t FormatVer = 0;
  std::int64_t FDataVer = 0;  // the record's data version; every save adds 1
  std::string m_sDearName;
  double m_UpdateTime = 0;    // the record's dBodyLuck
  std::uint8_t m_btReLevel = 0;
  std::int32_t m_nPayMentPoint = 0;
  bool m_boAllowGroup = false;
  std::uint8_t m_btF9 = 0, m_btEE = 0, m_btEF = 0;
  bool m_boLockLogon = false;
  std::string m_sStoragePwd;  // GBK bytes; never logged
  bool m_boAllowGuildReCall = false;
  std::uint16_t m_wGroupRcallTime = 0;
  bool m_boAllowGroupReCall = false;
  // ---- chat commands: the spouse recall switch ("@AllowDearRecall") ----
  bool m_boCanDearRecall = false;
  // ---- recall commands: the waits of the spouse and master recalls (set
  // to the creation time by the constructor), the master recall switch and
  // the group recall's mark (set by the leader's thread, taken by the
  // member's own run) ----
  std::int64_t m_dwDearRecallTick = 0;
  std::int64_t m_dwMasterRecallTick = 0;
  bool m_boCanMasterRecall = false;
  std::int64_t m_dwGroupRcallTick = 0;
  std::atomic<bool> m_boGroupRecall{false};
  // When the member's own run sent it to the leader's map on another world
  // thread (0: no such move pending); member's thread only.
  std::int64_t m_dwGroupRecallMoveTick = 0;
  std::uint8_t m_QuestUnitOpen[kQuestFlagBytes] = {};
  std::uint8_t m_QuestUnit[kQuestFlagBytes] = {};
  std::uint8_t m_QuestFlag[kQuestFlagBytes] = {};
  std::uint8_t m_btMarryCount = 0;
  std::array<std::uint32_t, kSysValCount> m_SysVal{};
  std::array<std::uint64_t, kMoneyCount> m_MoneyArr{};  // saturating balances
  std::string m_sFeathure;  // GBK bytes
  std::uint32_t m_UpdateTick = 0;
  double m_dLastLogOut = 0;
  TSuckDamageRec m_SuckDamageRec;
  // An area harm of the player runs (1): its life steal is collected in
  // m_nMergeAddHP and shown once; the total stays until the next one.
  std::uint8_t m_btMergeShowAddHP = 0;
  std::int32_t m_nMergeAddHP = 0;
  bool m_boQuavItemBoxOpened = false;
  bool m_boIsHeroRcd = false;
  std::uint16_t m_wCanUseUpgPoint = 0;
  std::int32_t m_nMaxUpgPointLevel = 0;
  std::uint16_t m_wUsedUpgPoint = 0;
  std::uint16_t m_wUpgrade[14] = {};  // MaxDC..MaxMAC, then the seven elements
  std::int32_t m_HighGold = 0;
  std::int32_t m_nSuckDamageLimit = 0;
  std::string m_sAttrJson;  // the extension's attribute JSON, kept as read
  // The attribute JSON as the record came from the database server (the
  // log-on's load): what it notes is stored there.
  std::string m_sAttrJsonLoaded;
};

// The warehouse and skills as lists until their subsystems take them over
// (the bag is TBagt, PlayObject.h Bagt()).
struct TPlayItemFields {
  TKeyedItemList m_StorageItemList;  // found by make index without a walk
  std::vector<TSaveUserMagic> m_MagicList;  // learned skills as saved (definitions looked up in use)
  std::vector<std::pair<std::uint64_t, std::int32_t>> m_MakeIndexList;  // make index, server id
  std::unique_ptr<TUpgradeObj> FUpgradeObj;  // the extension's upgrade object, as saved
  TPlayItemFields();
  ~TPlayItemFields();
  TPlayItemFields(TPlayItemFields&&) noexcept;
  TPlayItemFields& operator=(TPlayItemFields&&) noexcept;
};

// A delayed script jump.
struct TDelayTime {
  bool boTimeGoto = true;
  Tick dwTimeGotoTick = 0;
  std::string sTimeGotoLable;
  bool btChangeMapClear = false;
  IWorldNpc* TimeGotoNPC = nullptr;
  TEnvirnoment* Envir = nullptr;
};

// NPC script timed work: one slot of DELAYGOTOW (a one-shot jump).
struct TDleaTime {
  bool boTimeGoto = false;  // armed
  Tick dwTimeGotoTick = 0;  // due tick
  std::string sTimeGotoLable;
  IWorldNpc* TimeGotoNPC = nullptr;
};
inline constexpr int kDleaTimeSlots = 10;

// The script side of the player.
// Extra power a script gives one skill (SETMAGICPOWER / SETMAGICDEFPOWER).
struct TUserMagicPower {
  std::int64_t nPower = 0;
  bool boPercent = false;
  std::int64_t nDefPower = 0;
  bool boDefPercent = false;
};

struct TPlayScriptFields {
  IWorldNpc* m_NPC = nullptr;      // the NPC the player talks to
  IWorldNpc* m_CurrNPC = nullptr;  // the NPC of the last dialog
  std::int32_t m_nScriptGotoCount = 0;
  std::string m_sScriptCurrLable, m_sScriptLable, m_sScriptGoBackLable;
  std::string m_sTempHeroName;  // the hero name typed at a merchant ("@BuHero"), at most 50 characters
  bool m_BoUpgWeapon = false;   // the last weapon hand-in at a merchant succeeded
  bool m_boSendMsgFlag = false;  // may shout once through the castle official
  std::string m_NPCSayMsg;         // the page last sent
  std::string m_sPlayDiceLabel;    // the pending dice label (one use)
  std::array<std::string, kCustParamCount> m_sCustParam;
  bool m_StopFlag = false;
  bool m_QfHasOutValue = false;
  std::int32_t m_nRandomNo = 0;  // the script's draw (SETRANDOMNO)
  // Temporary abilities: the value of each entry and the Unix time it ends
  // (0: unused); the recalculation reads them (ForEachTempAbilArr).
  std::array<std::int64_t, kTempAbilCount> m_tempAbilArr{};
  std::array<std::uint32_t, kTempAbilCount> m_tempAbilArrTick{};
  std::map<std::string, std::string> m_BtnNpcCallList;  // "index#subid" -> button content
  std::vector<TDelayTime> m_DelayTimeList;                // sorted by tick
  // Labels other players' scripts queued for this player (map, group and
  // guild jumps): one label that a later one replaces, and a list run in
  // order. Set from any thread under m_DelayLock; run on the player's own.
  std::string m_sMyLabel;
  bool m_boMyGoto = false;
  std::vector<std::string> m_lstMyLabel;
  // Client values set by the script's client actions: the loading values
  // onlookers see in the description record.
  std::int32_t m_setloading = 0, m_updataloading = 0;
  // NPC script timed work (PlayTimedScript.cpp): the ten DELAYGOTOW slots;
  // the timed notice of SENDDELAYMSG (expiry tick, the client's map-change
  // drop flag, the label and NPC run at expiry, pending); the progress bar
  // of SHOWPROGRESSBARDLG (running, Unix second it completes, its two
  // labels, break-off mode, the client's byte, the map and cell it started on).
  std::array<TDleaTime, kDleaTimeSlots> m_DleaTime{};
  Tick m_nTimeTick = 0;
  bool m_boChangeMapClaer = false;
  std::string m_sTimeMsgLabel;
  IWorldNpc* m_TimeMsgNpc = nullptr;
  bool m_boTimeMsg = false;
  bool m_boJump = false;
  std::int64_t m_nJumpTime = 0;
  std::string m_sJumpSucc, m_sJumpFail;
  std::uint8_t m_btDisJump = 0, m_btNoDisJump = 0;
  TEnvirnoment* m_pBarMap = nullptr;
  std::int32_t m_pBarMapX = 0, m_pBarMapY = 0;
  Tick m_dwDelayOverLogTick = 0;
  std::uint64_t m_nDelayGotoRefused = 0;  // refused since the last refusal line
  // The script block of m_NPC chosen for the player (compared, never read
  // through: the NPC's script may have been reloaded since).
  const void* m_Script = nullptr;
  bool m_boRedPointSendNow = false;  // a page went out since the last red-point check
  bool m_boChangeItemNameFlag = false;  // the next worn-item rename may go through
  // Script variables: the red-point values last reported (one per entry
  // of the red-point list), the tick of the next periodic check, and
  // whether the cached variables were copied into the player's key/value
  // store after the saved variables arrived, and the Unix time at which the
  // "Z" ones are copied again (the day's end; 0 before the copy).
  std::vector<std::string> m_RedVarLast;
  Tick m_dwRedVarCheckTick = 0;
  bool m_boVarCacheLoaded = false;
  std::int64_t m_nVarDayEnd = 0;
  // Skill, health and state actions of the scripts (move/PlayScriptSkills.cpp):
  // extra power per skill id; script effects per skill id in the order they
  // were first set (m_bNeedSendMagicEffect: the next run sends them all);
  // the warrior skills' last-use ticks; the no-running switch; automatic
  // experience (the map kept by name, "" any map; the award timer
  // m_dwAutoGetExpAwardTick, the window m_nAutoGetExpTick).
  std::map<std::int32_t, TUserMagicPower> m_MagicPowerList;
  std::vector<std::pair<std::int32_t, TParamInfo>> m_MagicArrEffect;
  bool m_bNeedSendMagicEffect = false;
  Tick m_dwLatestFireHitTick = 0, m_dwLatestFireHitTick2 = 0, m_dwDoMotaeboTick = 0;
  Tick m_dwLatestLYWOLHitTick = 0, m_dwLatestLYWOLHitTick2 = 0;
  Tick m_dwLatestWindTeboHitTick = 0, m_dwLatestWindTeboHitTick2 = 0;
  Tick m_dwLatestPursueHitTick = 0, m_dwSKillKaiTianHitTick = 0;
  bool m_boNoRunOnly = false;
  // The god shield may take this player's blows (read by the state checks).
  bool m_CanGodShield = false;
  bool m_boAutoGetExpInSafeZone = false;
  std::string m_sAutoGetExpMap;
  std::int64_t m_nAutoGetExpTime = 0;
  std::int64_t m_nAutoGetExpPoint = 0;
  std::int32_t m_JuLinZhuAddExpFlag = 0;
  std::int64_t m_nAutoGetExpTimeDelay = 0;
  std::int64_t m_nAutoGetExpLevel = 0;
  Tick m_nAutoGetExpTick = 0;
  Tick m_dwAutoGetExpAwardTick = 0;
  // The skill cool-down change generation this player has told its client
  // of: taken when its skill list goes to the client (0: never sent, the
  // next run takes the current one silently).
  std::uint64_t m_nSkillCdGenSeen = 0;
  // The anti-robot question last asked (its number, -1 none) and the
  // position (1..4) its right answer was sent at.
  std::int32_t m_nAntiRobotQuestion = -1;
  std::int32_t m_nAntiRobotAnswer = 0;
};

// The player's life on its map: the login notice, the entry, the closes
// and the leave (PlayLogon.cpp, PlayLeave.cpp, PlayRun.cpp).
struct TPlayLifeFields {
  Tick m_dwNoticeStartTick = 0;             // the first RunNotice (0: not yet)
  std::vector<TProcessMessage> m_HeldMsgs;  // RM_ that came during the notice
  Tick m_dwLogonTick = 0;                   // entry into the world
  // Run phase (the world at scale): the player's half-second and one-second
  // steps keep to slots of its own (ms into the second, from its identity),
  // so that players who enter together do not all take them on one pass.
  std::int32_t m_nRunPhaseMs = 0;
  std::int64_t m_dLogonTime = 0;            // its Unix time
  Tick m_dwSoftCloseTick = 0;               // a soft close with reconnection was carried out
  bool m_boPlayOffLineRun = false;          // "@PlayOffLine" ran for this leave
  bool m_boLogonOutDone = false;            // UserLogonOut ran
  bool m_boRecal = false;                   // abilities are recalculated on the next run
  std::int32_t m_nChatChannel = 0;          // the channel and text of the last chat line
  std::string m_sChatMsg;
  bool m_boHearWhisper = true;
  std::vector<std::string> m_BlockWhisperList;  // character names, compared without case
  // Script timers by id ("@OnTimer" + id); removal moves the last into the hole.
  std::vector<TNpcTimer> m_ArrTimer;
  // Set on the world thread once the player is off its map with its leaving
  // save queued; read by the user engine's sweep on the main thread.
  std::atomic<bool> m_boLeftWorld{false};
  // ---- heroes: the master's side (companions) ----
  TPlayObject* m_HeroObject = nullptr;  // the hero while it is in the world
  std::uint8_t m_btHeroRelax = 0;       // 0 attack, 1 follow, 2 rest
  bool m_boHeroSearchTag = false;       // the hero guards a position
  bool m_boHeroLockTarget = false;      // the hero takes over the master's target
  bool m_boHeroEvade = true;            // the hero may step back from a close target
  std::uint8_t m_btHeroMakeSlave = 0;   // what a summoning hero may call, 0 to 4
  Tick m_dwHeroSetTargetTick = 0;
  Tick m_dwRecallHeroTick = 0;
  // A loaded hero record waiting to be summoned (set on the world thread).
  std::shared_ptr<THumDataInfo> m_HeroRcd;
  bool m_boLoadHeroRcd = false;
  bool m_boDBRun = false;  // a hero database result has arrived
  std::int32_t m_nDBState = -1, m_nDBResult = -1;
  bool m_boNewHero = false;
};

// The last purchase in the shop (what "<$SHOPITEMNAME>" and its family show).
struct TLastBuyItem {
  std::int32_t nID = 0, nItemId = 0;
  std::string sName;
  std::int32_t nPrice = 0, nCount = 0, nAmount = 0, nCurrency = 0;
};

// What the client, the scripts and the combat leave on the player for the
// NPC text variables to show ("<$CLIENTINFO>", "<$ATTACKMONSTER_HP>" ...).
// Texts a client sent are kept as sent; objects are kept as identities, so
// a reader finds nothing once the object is gone.
struct TPlayTextVarFields {
  // The client: its type, screen, self-description, machine and sign-in.
  std::uint8_t m_btClientType = 0;
  std::int32_t m_ScreenWidth = 0, m_ScreenHeight = 0;
  std::int32_t m_Simulator = 0;
  std::int32_t m_LoginState = 0;
  std::string m_sClientInfo;
  std::string m_sWeChatKey, m_sReWeChatKey, m_sNickName, m_sOpenId, m_sWeChatType;
  std::string m_sNewCharName;
  // ---- social: the master relation's online side and the sale check ----
  std::string m_MasterHuman;               // user id of the online other side
  std::vector<std::string> m_MasterList;   // a master's online apprentices (user ids)
  bool m_boStartMaster = false;            // a face-to-face bond talk (MASTER) is open
  std::string m_sPoseMasterID;             // user id of the talk's partner (m_PoseBaseObject)
  Tick m_dwAddWendrixSellItemTick = 0;     // the next sale check allowed
  // Script and dialog records.
  std::int32_t m_nLastMailOpTypeId = 0;
  std::int32_t m_CurrTaskID = 0;
  std::int64_t m_nDiffSeconds = 0;
  std::int32_t m_nToPointX = 0, m_nToPointY = 0;
  std::string m_qfCustMsgParam;   // the custom message's parameter, as the client sent it
  std::string m_sLookHumName;     // the player last looked at
  std::string m_sStallName;       // as the client sent it
  std::uint32_t m_dwAdvBagSize = 0;
  // Map history and the timed recall: while m_boTimeRecall is set the run
  // brings the player back to (m_sMoveMap, m_nMoveX, m_nMoveY) once the
  // tick m_dwTimeRecallTick is reached.
  std::string m_sOldMap;
  Tick m_dwTimeRecallTick = 0;
  bool m_boTimeRecall = false;
  std::string m_sMoveMap;
  std::int32_t m_nMoveX = 0, m_nMoveY = 0;
  // Rates of scripts: power in hundredths (100: as is) and its seconds left.
  static constexpr std::int32_t kNormalPowerRate = 100;
  std::int32_t m_nPowerRate = kNormalPowerRate;
  std::uint32_t m_dwPowerRateTime = 0;
  Tick m_dwPowerRateTick = 0;  // player actions: the last second counted
  // Experience of the last gain.
  std::int64_t m_nCurrExp = 0;
  // The pet slot the player works with ("$PETX.").
  std::int32_t m_nCurPetIdx = 0;
  // The pet that last fought a player for this one (its name).
  std::string m_sDarlingpetName;
  // The creature the player last struck and its slave that struck last.
  TObjNodeInfor m_AttackTargetStru;
  TObjNodeInfor m_SlaveofLastHitStru;
  // Map, NPC and client-binding script state (map and NPC actions of the
  // scripts; neither saved nor loaded). The player's own effect number per
  // NPC index, the texts typed into NPC input boxes (0..9), the client
  // events bound by number (decimal name -> bound text), and the map-bound
  // kill experience rate.
  static constexpr std::size_t kNpcInputCount = 10;
  std::map<std::int32_t, std::int32_t> m_NpcEffects;
  std::array<std::string, kNpcInputCount> m_NpcInput;
  std::map<std::string, std::string> m_FrontBindEvent;
  std::string m_nKillMonExpRate2Map;
  std::int32_t m_nKillMonExpRate2 = 0;
  // Parametric text variables ("$NPCPARAMS(", "$INPUTINT("): the controls
  // of the last NPC dialog submission (none until one came) and the
  // numbers it carried.
  static constexpr std::size_t kInputIntCount = 10;
  std::shared_ptr<const TNpcParamsJson> m_NPCParamsJson;
  std::array<std::int32_t, kInputIntCount> m_InputInt{};
  // Player directory: the record's index (0: not linked) and the tick of
  // the last summary refresh (0: none yet).
  std::int32_t FSpdIdx = 0;
  Tick m_dwHumanDetailTick = 0;
  // Appearance actions of the scripts: the title line over the head
  // ("%s" the name, "\" a line break; empty: the plain name).
  std::string m_sRankLevelName;
  // Guilds: joining guilds allowed (the chat command toggles it).
  bool m_boAllowGuild = true;
  // The last guild application (ms tick; 0: none yet).
  std::uint64_t m_LastQqJoinGuildTick = 0;
  // ---- social: marriage and titles ----
  // The wedding ring comes off at the next log-on (a one-sided divorce
  // while the player was away).
  bool FNeedTakeOfMarrayRing = false;
  // The title manager (made by the social layer on first use, freed with
  // the player) and the shown title's item index that viewers read on
  // their own threads (0: none).
  std::shared_ptr<void> m_TitleMgr;
  std::atomic<std::int32_t> m_nShownTitleIdx{0};

  // ---- the text variables of codes 368 to 754: their own fields ----
  // The client's reports, kept as sent (client messages), and the machine
  // data of the login notice ("platform", "macid", "cpuid", "hddid").
  std::string m_sClientVer, m_sClientVer1, m_sSDKUID, m_sWendrixVer;
  std::int32_t m_nYunPhone = 0;
  std::int32_t m_nModeType = 0;
  std::string m_nMACID, m_nCPUID, m_nHDDID;
  // The map connection the player last walked onto and its destination.
  std::int32_t m_MapConnect_Id = 0;
  std::string m_MapConnect_DesMap;
  std::int32_t m_MapConnect_DesX = 0, m_MapConnect_DesY = 0;
  // The player's slave that last gained a level.
  std::string m_sSlaveupgradeName;
  // The last shop purchase (none before the first).
  std::unique_ptr<TLastBuyItem> m_LastBuyItem;
  // The skill the client reported clicked last and the skill page shown.
  std::int32_t m_nCurrClickSkillID = 0;
  std::int32_t m_PageIndex = 0;
  // At the player's death: 1 when the last hitter was a player.
  std::int32_t m_LastHiterIsPlayer = 0;
  // The low-value warning that fired last: 1 hit points, 2 magic points.
  std::int32_t m_HumHpMp = 0;
  // The warnings' last check (0: none yet) and whether health and mana were
  // below their thresholds then.
  Tick m_dwHumHpMpTick = 0;
  bool m_boHumHpLow = false, m_boHumMpLow = false;
  // (The friend name of "<$FRIENDNAME>" is the social lists' m_AddFriendChar.)
  // The unique id of a bag item the client named.
  std::string FBagItemUqi;
  // The client's red-dot markers (none until one is set).
  std::unique_ptr<TRedPointObj> FRedPointObj;
};

}  // namespace quarn
