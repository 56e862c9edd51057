#pragma once
// TPlayObject: the player object, base of heroes, dummy players, robots and
// player-shaped monsters. It is a creature (TAnimalObject) and the player
// that the user engine (IEnginePlayer), the world thread's player manager
// (IWorldPlayer), the creature core (IPlayerCore) and the drops
// (IDropKiller) see.
//
// Its units:
//   PlayObject.cpp       life: creation, run step, logout, engine view
//   PlayRecord.cpp       GetHumData / MakeSaveRcd (the character record)
//   PlaySend.cpp         the sending layer (client frames, SysMsg JSON)
//   PlayGround.cpp       the ground item and event records of the view grids
//   PlayScript.cpp       FuncNpcCall and the delayed jumps
//   PlayDialog.cpp       the dialog entry points and their checks
//   PlayVar.cpp          the variable store (its own header)
//
// Threads: the object belongs to the world thread of its map. The engine
// sets the connection and kick fields of IEnginePlayer from other threads
// (atomics); QueueMsg and the client sends may be called from any thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/drops/MonDrops.h"
#include "engine/user/KuafuServices.h"
#include "player/PlayBody.h"
#include "player/PlayFields.h"
#include "player/PlayScriptHost.h"
#include "player/chat/PlayChatFields.h"
#include "player/kuafu/KuafuManager.h"
#include "player/items/PlayItemFields.h"
#include "player/move/PlayMoveFields.h"
#include "player/use/PlayUseFields.h"
#include "world/creature/AnimalObject.h"
#include "world/thread/ChatPlayer.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

class TPlayVar;
class TPlayVarActor;
class TBody;
struct TBodyPowers;
struct THumDataInfo;
class TCellItem;
class TCellEvent;
class IWorldNpc;
class TBagt;
class TItem;
class IPlayerPets;
class TUserItem;
class TMapItem;
struct TUnbindInfo;
struct TUserMagic;

class TPlayObject : public TAnimalObject,
                    public IWorldPlayer,
                    public IPlayerCore,
                    public IDropKiller,
                    public IChatPlayer,
                    public IKuafuPlayer,
                    public TPlayLoginFields,
                    public TPlayRecordFields,
                    public TPlayItemFields,
                    public TPlayScriptFields,
                    public TPlayLifeFields,
                    public TPlayChatFields,
                    public TPlayItemHandFields,
                    public TPlayMoveFields,
                    public TPlayUseFields,
                    public TPlayTextVarFields {
 public:
  // A player with empty state. boNone: the bare object of a world thread
  // that never logs in (g_NonePlayObject): it runs script labels no real
  // player triggers and sends nothing.
  explicit TPlayObject(bool boNone = false);
  ~TPlayObject() override;

  bool IsNonePlayObject() const { return m_boNonePlay; }
  // Plays without a client (the engine's flag or the creature's).
  bool OffLine() const { return IEnginePlayer::m_boOffLinePlay.load() || TCellCreature::m_boOffLinePlay; }

  // ---- variables ----------------------------------------------------------
  TPlayVar& Vart() { return *m_Vart; }
  IVarActor* VarActor() override;
  // Quest flag n (1..1024): 1 set, 0 clear or out of range.
  std::int32_t GetQuestFalgStatus(std::int32_t nFlag) override;
  void SetQuestFlagStatus(std::int32_t nFlag, std::int32_t nValue);
  std::int32_t GetQuestUnitOpenStatus(std::int32_t nFlag) const;
  void SetQuestUnitOpenStatus(std::int32_t nFlag, std::int32_t nValue);
  std::int32_t GetQuestUnitStatus(std::int32_t nFlag) const;
  void SetQuestUnitStatus(std::int32_t nFlag, std::int32_t nValue);
  // Temporary ability idx (0..255): the value until the Unix time; the
  // abilities are recalculated. Other indexes do nothing.
  void SetTempAbil(int idx, std::int64_t nValue, std::uint32_t untilUnix);
  // Entries whose time has come are cleared (abilities recalculated).
  void ExpireTempAbils(std::int64_t nowUnix);
  // The recalculation's pass over the entries (non-zero values).
  void ForEachTempAbilArr(const TAbilPairSink& sink) const override;
  // Script boosts (player and companion actions): the attribute boosts by
  // id whose end lies ahead, and the timed ability slots.
  void ForEachTempAbil(const TAbilPairSink& sink) const override;
  bool GetTimedAbil(std::int64_t (&values)[TIMED_ABIL_SLOTS]) const override;
  // The earliest end of a running boost by id (0: none runs).
  Tick NextTempAbilEnd() const;
  // Money list entry (1-based index as scripts use it); 0 outside 1..100.
  std::uint64_t GetMoneyList(std::int32_t nIdx) const;
  // The cross-server mirror of a balance: sets stored currency nIdx
  // (1..99) to nCount, capped at the largest balance; no label, log or
  // mirror back. False for another id or when the balance already was so.
  bool SetMoneyList(std::int32_t nIdx, std::uint64_t nCount);
  // The bag size (m_SysVal[48]; 0 means the setting nBagOrgSize).
  std::int32_t BagSize() const;
  // A script's write of the bag size, clamped to 46..224.
  void SetBagSize(std::int32_t nSize);
  // Custom parameters 0..3 of a script call.
  void SetCustParam(int n, const std::string& s) override;
  // Asks the database worker for the saved variables; the store's
  // LoadFinished (and m_boLoadVarFinish) once they are in.
  void LoadVarList();

  // ---- the character record (PlayRecord.cpp) ---------------------------------
  // Copies a loaded record into the player (AType 0: a real login).
  void GetHumData(const THumDataInfo& rcd, int AType);
  bool MakeSaveRcd(THumDataInfo& rcd) override;

  // ---- IEnginePlayer -----------------------------------------------------------
  TPlayObject* AsPlayObject() override { return this; }
  const std::string& UserID() const override { return m_sUserID; }
  const std::string& CharName() const override { return m_sCharName; }
  const std::string& Account() const override { return m_sAccount; }
  const std::string& IPaddr() const override { return m_sIPaddr; }
  std::string Token() const override { return m_sToken; }
  bool NameIs(std::string_view sName) const override;
  // The name as another thread may read it (a copy under the name lock).
  std::string NameCopy() const override;
  // A rename of the living character (on its own thread).
  void SetCharName(const std::string& sName);
  std::string MapName() const override { return m_sMapName; }
  std::int32_t CurrX() const override { return m_nCurrX; }
  std::int32_t CurrY() const override { return m_nCurrY; }
  // Read by the engine's tables from any thread (the flag is written atomically).
  bool Ghost() const override { return m_boGhost.LoadRelaxed(); }
  bool Death() const override { return m_boDeath; }
  bool DummyObject() const override { return m_boDummyObject; }
  bool FilterGlobalMsg() const override { return m_boFilterGlobalMsg; }
  std::int32_t OffLinePlayTime() const override { return m_nOffLinePlayTime; }
  void QueueMsg(std::int32_t wIdent, std::int64_t wParam, std::int64_t nParam1, std::int64_t nParam2,
                std::int64_t nParam3, std::string_view sMsg, std::int32_t nIndex) override;
  // The cross server's value message of a saved variable (50030): the name
  // and the value joined by "|", the type as Recog.
  void SendDiyVal(const std::string& sName, const std::string& sValue, std::uint8_t btType);
  void QueueKuafuLinkMsg(std::int32_t wIdent, std::int64_t wParam, std::int64_t nParam1, std::int64_t nParam2,
                         std::int64_t nParam3, std::string_view sMsg) override;
  void SendDefMessage(std::int32_t wIdent, std::int64_t nRecog, std::int64_t nParam, std::int64_t nTag,
                      std::int64_t nSeries, std::string_view sMsg) override;
  void SysMsg(std::string_view sMsg, int color, int type) override;
  // A positioned text on the client (SM_SYSMESSAGE Type 10).
  void SendCustomMsg(std::string_view sMsg, int FColor, int BColor, int iX, int iY) override;
  // A top-board line (SM_SYSMESSAGE Type 8) with its sender.
  void SysTopChatMsg(std::string_view sMsg, int FColor, int BColor, int iTime, std::string_view sSrcName,
                     std::string_view sSrcID, int AType) override;
  void SetQuest(std::string_view sQuestName) override;
  void GotoLabel(std::string_view sLabel, bool boEx) override;
  void SetConnection(std::int32_t nSocket, std::int32_t nGateIdx, std::int32_t nGSocketIdx) override;
  void DoSaveSelf() override;
  void Finalize() override;
  // Released by the user engine only once it is off its map with its
  // leaving save queued (LeftWorld).
  bool ReadyToRelease() const override;
  bool ReportsRelease() const override { return true; }

  // ---- IWorldPlayer --------------------------------------------------------------
  std::int32_t SessionID() const override { return m_nSessionID; }
  bool IsHero() const override { return CheckHero(); }
  TEnvirnoment* Envir() const override { return m_PEnvir; }
  void SetEnvir(TEnvirnoment* envir) override { m_PEnvir = envir; }
  // The bare player as a spawn label's actor ("<$GENMONNAME>" and family).
  void SetLabelActor(const std::string& sName, const std::string& sMapName, std::int32_t x, std::int32_t y) override {
    m_sCharName = sName;
    m_sMapName = sMapName;
    m_nCurrX = x;
    m_nCurrY = y;
    m_nScriptGotoCount = 0;
  }
  std::uint8_t Permission() const override { return m_btPermission; }
  std::uint8_t EnvirState() const override { return m_btEnvirState; }
  bool ListensToShout() const override { return m_boBanShout; }
  bool AuctionOpen() const override { return m_boOpenPaimai; }
  std::string VipChatPrefix() const override { return m_sVipChatPrefix; }
  std::int32_t VipChatPrefixColor() const override { return m_nVipChatPrefixColor; }
  // The guild (m_MyGuild) as the world sees it: its identity and name.
  const void* Guild() const override { return m_MyGuild; }
  std::string GuildName() const override { return m_MyGuild ? m_MyGuild->GuildName() : std::string(); }
  // SM_GUILD_MEMBER_INFO of the player's guild (the social layer's hook).
  void SendMyGuild(std::int32_t kind);
  void Init() override;
  void RunNotice() override;
  void UserLogon() override;
  void Initialize() override;
  // The start state of Initialize: the map's revivals and the bag size
  // within nBagOrgSize and the largest bag.
  void OnInitialize() override;
  void UpdateVisibleSelf() override { UpdateVisibleGay(this); }
  void RefShowName() override;
  // The world thread's refresh (no options) and the creature's own one
  // (options), both kept in view here; a using-declaration would make a call
  // without arguments ambiguous through the creature's default argument.
  void SearchViewRangeNew() override { TBaseObject::SearchViewRangeNew(0); }
  void SearchViewRangeNew(TSetViewOpts opts) override { TBaseObject::SearchViewRangeNew(opts); }
  void SearchViewRange() override { TBaseObject::SearchViewRange(); }
  void Run() override;
  // Notes m_boLoadVarFinish once the database worker's rows are in.
  bool VarsReady() override;
  // The pass's due gate (PlayRunDue.cpp): a player with nothing due is left
  // out of the map's pass until its earliest timed step or a wake sign.
  Tick NextRunDue(Tick now) override;
  bool RunWanted() const override;
  void PrefetchRunSigns() const override;
  void CatchUpSkippedPasses(Tick lastPass) override;
  // A player's run phase from its identity number: ms into the second,
  // consecutive numbers spread over the second.
  static std::int32_t RunPhaseOf(std::int32_t nIdx);
  // The latest tick up to t on the player's slots of a grid (500 or 1000
  // ms) moved by offset: a step stamped there keeps the player's phase.
  std::int64_t OnRunPhase(std::int64_t t, std::int64_t interval, std::int64_t offset) const;
  // The creature's timed checks stamped by the run just over (the half-
  // second, one-second, shared-cell and loyalty checks and the area wake)
  // put on the player's slots.
  void KeepRunPhase();
  bool RecoveryGateRuns() const;
  void MakeGhost() override;
  void SendServerconfig() override;
  void SetExitServer(int reason) override;
  void LeftWorld() override;
  void PlayMoveMsg(std::string_view sMsg) override;
  void SendRefMsg(std::int32_t wIdent, std::int64_t wParam, std::int64_t nParam1, std::int64_t nParam2,
                  std::int64_t nParam3, std::string_view sMsg) override;
  // The world thread's three-argument teleport beside the creature's own.
  using TBaseObject::SpaceMove;
  void SpaceMove(const std::string& sMap, std::int32_t x, std::int32_t y) override {
    TBaseObject::SpaceMove(sMap, x, y, 0);
  }
  void MapRandomMove(const std::string& sMap) override { TBaseObject::MapRandomMove(sMap, 0); }
  bool FuncNpcCall(const std::string& sLabel, const std::vector<std::string>& args) override;
  bool FuncNpcCallByStop(const std::string& sLabel, const std::vector<std::string>& args) override;

  // ---- IPlayerCore ---------------------------------------------------------------
  bool IsDummyObject() const override { return m_boDummyObject; }
  std::string GetSaveVar(const std::string& sName) override;
  void SetSaveVar(const std::string& sName, const std::string& sValue) override;
  bool SavedVarsLoaded() override { return VarsReady(); }
  void FuncNpcCall(const std::string& sLabel) override { FuncNpcCallEx(sLabel, {}); }
  void FuncNpcCallArgs(const std::string& sLabel, const std::vector<std::string>& args) override {
    FuncNpcCallEx(sLabel, args);
  }
  void SysMsg(const std::string& sMsg, TMsgColor color, TMsgType type) override {
    SysMsgEx(sMsg, static_cast<int>(color), static_cast<int>(type), 0);
  }
  void SetEmergencyClose(std::uint8_t code) override { m_boEmergencyClose = code; }
  void SetRecal() override { m_boRecal = true; }
  std::string ServerConfig() override;
  // The weather of the player's map, to this player alone.
  void NotifyWeather() override;
  // After a jump onto a new map: its own name line, its looks, the weather.
  void AfterMapEntered() override;
  bool IsWaitKuafu() const override { return m_boWainKuafu; }
  TBaseObject* HeroObject() const override { return m_HeroObject; }  // companions
  // ---- groups (PlaySocial.cpp, through the social layer's hooks) ----
  ICreatureGroup* Group() override;
  bool InOwnedGroup() const override;
  // The group's experience bonus in percent for a kill at (x, y); 0: none.
  std::int32_t GroupExpPer(std::int32_t x, std::int32_t y);
  void AddGroupAbility(TAddAbility& sum);
  bool IsKuafu() const override { return m_boKuafu.load(); }
  // ---- the cross-server trip (kuafu/KuafuPlayer.cpp) ----
  // The player's manager of its trips; the only way player code sends to
  // the cross server.
  TKuafuManager m_kuafuManager{this};
  // From any thread: the next run moves the player to the cross-server home point.
  void SetGoHome() override;
  // From any thread (the link was lost): the player's own thread ends the
  // trip and moves it to its home point.
  void KuafuEnd() override;
  void PostToOwnWorld(std::uint32_t nIdent, std::uint64_t lParam2, void* pParam) override;
  // Name and HP/MP changes of a travelling player go to the cross server;
  // on the cross server HP and MP go to the player's home server.
  void SendKuafuRefMsg(std::int32_t nMsgID, const std::string& sData) override;
  bool KuafuRefNameColor() override;
  void SendKuafuHpMp() override;
  void SendKuaFuHPMP() override;
  // The social layer's answers (PlaySocial.cpp).
  bool InMasterList(const TBaseObject* other) override;
  TBaseObject* GetSpouse() override;
  std::int32_t GetTitleIdx() override { return m_nShownTitleIdx.load(std::memory_order_relaxed); }
  void RefreshSelfFeature() override;
  bool IsLuaQF() const override;
  std::uint8_t ReLevel() const override { return m_btReLevel; }
  std::uint64_t AngleTick() const override { return m_dwAngleTick; }
  void SetAngleTick(std::uint64_t nTick) override { m_dwAngleTick = nTick; }
  TBaseObject* EscortCart(std::int32_t& nLostRange) override;
  TBaseObject* ObjCar() const override { return m_ObjCar; }
  void SetObjCar(TBaseObject* cart) override { m_ObjCar = cart; }
  bool LoginNoticeDone() const override { return IWorldPlayer::m_boLoginNoticeOK; }
  void SetGateMove(const std::string& sMap, std::int32_t nX, std::int32_t nY) override {
    m_sGateMoveMap = sMap;
    m_nGateMoveX = nX;
    m_nGateMoveY = nY;
  }
  // Another creature came into or left the view (PlayView.cpp). The map's
  // notices (a cell creature) come through the creature, which hands them on
  // to these.
  using TBaseObject::SMAppear;
  using TBaseObject::SMDispear;
  void SMAppear(TBaseObject* other) override;
  void SMDispear(TBaseObject* other) override;
  // Jumps bound to the map go when the player changes map, and so do a
  // timed notice bound to the map and a running trade (the partner stays
  // behind, maybe on another world thread); the new map's revivals count.
  void OnSpaceMoveLeave(TEnvirnoment* oldEnvir, TEnvirnoment* newEnvir, bool changed) override;

  // ---- IDropKiller ---------------------------------------------------------------
  bool IsPlayer() const override { return !m_boGhost && CheckPlayer(); }
  std::int32_t KillMonDropRate() const override { return m_nKillMonDropRate; }
  std::int32_t MonDropRate() const override;
  std::int32_t DropPoint() const override;
  std::int32_t Level() const override;
  std::string PickDropItemName() const override { return m_sPickDropItemName; }
  void SetPickDropItemName(const std::string& s) override { m_sPickDropItemName = s; }
  void SetTempBoolean(bool b) override { m_qfTempBoolean = b; }
  bool FuncNpcCall(const std::string& sLabel, const std::string& sName, void* pMonster) override;

  // ---- the creature's message dispatch ---------------------------------------------
  bool Operate(TProcessMessage& msg) override;
  // What the area messages ask of a player: the placeholder player sends
  // none; a player receives none before it is ready to run.
  bool MsgIsNonePlay() const override { return IsNonePlayObject(); }
  // The ability record also carries the rebirth level.
  void GetAbilNetInfo(TAbilNetOwnerInfo& info) const override {
    TBaseObject::GetAbilNetInfo(info);
    info.wReLevel = m_btReLevel;
  }
  bool MsgReadyRun() const override { return ReadyRun(); }
  Tick MsgOffLinePlayBTick() const override { return m_boOffLinePlayBTick; }
  std::int32_t MsgKFSocket() const override { return m_nKFSocket; }
  std::int32_t MsgKFGateIdx() const override { return m_nKFGateIdx; }

  // ---- the sending layer (PlaySend.cpp) ----------------------------------------------
  // A creature drawn where it stands: the head carries its number, cell
  // and direction; the body its description record as this player sees it
  // (PlayView.cpp).
  void SendCreatureDesc(std::int32_t wIdent, TBaseObject* other, std::int64_t nX, std::int64_t nY,
                        std::int64_t nDir);
  // Area refreshes each viewing player builds itself (PlayRefs.cpp):
  // SM_TURNTO, SM_USERNAME, SM_EXPHITTER, SM_ICONSUPDATE, SM_TITLEUPDATE.
  void RefTurnTo(const TProcessMessage& msg) override;
  void RefUserName(TBaseObject* sender, const std::string& sName, const TObjNodeInfor* senderIdent = nullptr) override;
  void RefExpHitterM(const TProcessMessage& msg) override;
  void RefIcons(const TProcessMessage& msg) override;
  void RefTitle(const TProcessMessage& msg) override;
  // SM_PLAYSHOWEFF (996) with the sender's show effect (RM_PLAYSHOWEFF).
  void RefPlayerShowEff(const TProcessMessage& msg) override;
  // The name line: the title line of the scripts (m_sRankLevelName) with
  // "%s" replaced by the creature's shown name, else that name.
  std::string GetShowName(bool AShowMasterName = true) override;
  // A head and a body already in wire form (GBK, coded or packed).
  void SendSocket(const TDefaultMessage* DefMsg, std::string_view sMsg);
  // A head and a binary record sent as its bytes, uncoded (the buffer form
  // of the socket output: the head's length is the record's).
  void SendRecord(const TDefaultMessage* DefMsg, std::string_view bytes);
  // SysMsg with the "mt" field (0: none).
  void SysMsgEx(std::string_view sMsg, int color, int type, std::int32_t mt);
  // A system line in given colours with its kind ("Type" and the kind's
  // prefix); the player is named as its sender.
  void SysMsgColour(std::string_view sMsg, int FColor, int BColor, int type);
  // The recharge configuration (the JSON array the recharge worker loaded)
  // to its client; nothing while none is loaded.
  void SendReChargeConfig() override;
  // A JSON body (UTF-8 JSON text, sent coded).
  void SendJsonMessage(std::uint16_t wIdent, std::int64_t nRecog, std::int64_t nParam, std::int64_t nTag,
                       std::int64_t nSeries, const std::string& sJson);
  // The page of an NPC dialog (remembered for LableIsCanJmp).
  void SendMerchantSayMsg(IWorldNpc* npc, std::int32_t nNpcIndex, const std::string& sPage);
  // Closes an NPC's dialog on the client: SM_MERCHANTDLGCLOSE with the JSON
  // {"UserID": the NPC's id}, the one form of every close.
  void SendNpcClose(const std::string& sNpcUserID);
  // SM_ADJUST_BONUS: the unspent attribute points in Recog, the points spent
  // on each attribute as JSON (the answer to RM_ADJUST_BONUS).
  void SendAdjustBonus();
  void SendNotice();
  // The entry sequence's sends (PlayLogon.cpp).
  void SendLogon();
  void SendAbility(bool boTrigger);
  void SendAbility() override { SendAbility(false); }
  void SendBagItems();
  void SendUseItems();
  void SendMyMagic();
  void SendGoldChanged();
  void SendWeightChanged();
  void ClientSendPlaySetup();
  // The client's confirmation of the notice (CM_LOGINNOTICEOK's body).
  void LoginNoticeOK(const std::string& body);

  // ---- chat (PlayChat.cpp) ---------------------------------------------------------
  // A client's chat line (CM_SAY's body, still in the 6-bit coding).
  void ProcessUserLineMsg(const std::string& body);
  // A heard line to this player's client (SM_HEAR).
  void SendHearLine(const std::string& utf8);
  void SendGroupText(const std::string& sMsg, std::int32_t mt, bool boWithSender, bool boSelfOnly);
  bool IsBlockWhisper(const std::string& sName) const;

  // ---- IChatPlayer: the chat processor's view (chat/PlayChatSide.cpp) ------------
  // Level() is IDropKiller's.
  void SetPermission(std::uint8_t btPermission) override { m_btPermission = btPermission; }
  bool FilterSendMsg() const override { return m_boFilterSendMsg; }
  bool HearWhisper() const override { return m_boHearWhisper; }
  bool BlocksWhisperFrom(const std::string& sName) const override { return IsBlockWhisper(sName); }
  bool BlackListHas(const std::string& sUserID) const override;
  std::int32_t BuffDisAction() const override;
  std::int32_t HearMsgColorTime() const override { return m_nHearMsgColorTime; }
  std::uint8_t HearMsgColor() const override { return m_btHearMsgColor; }
  Tick& ChatTick(TChatTick which) override;
  void SetLastChat(std::int32_t nChannel, const std::string& sMsg) override;
  void SetCmdParams(const std::vector<std::string>& params) override;
  bool QfHasOutValue() const override { return m_QfHasOutValue; }
  std::int32_t QfOutValue() const override { return static_cast<std::int32_t>(m_QfOutValue); }
  bool SendGuildMsg(const std::string& sText, const std::string& sMt) override;
  void SendGroupText(const std::string& sText, const std::string& sMt) override;
  TVoiceItem VoiceItem() const override;
  void UseVoiceItem(std::uint64_t nMakeIndex, std::int32_t nPoints) override;

  // ---- closes, leave and run (PlayLeave.cpp, PlayRun.cpp) ----------------------------
  // Acts on the close flags other threads set; true when the player leaves.
  bool RunCloses();
  // Leaves the game: exit label (once), log-out steps, off the map, ghost.
  void Leave(const char* why);
  void UserLogonOut();
  // Script timers ("@OnTimer" + id on the manager NPC); nRunTime 0 or
  // less: no limit.
  void SetOnTimer(std::int32_t nID, std::uint32_t nRunTick, std::int32_t nRunTime);
  void SetOffTimer(std::int32_t nID);
  // Fires the timers due at `now` (a step of the run).
  void RunTimers(Tick now);
  // Game masters' commands the player carries out.
  void CmdChangeLevel(std::int64_t nLevel);
  void CmdRealive(std::int64_t nHP, std::int64_t nFlag, std::int64_t nMP);
  // A temporary gate area (PlayMapRoute.cpp): recorded in g_TemMapRoteLst
  // unless a route of that id and source map exists, then one gate on every
  // cell of the map within nRange - 1 of (nX, nY) leading to (nDX, nDY).
  // Runs on the source map's world thread. False when nothing was placed.
  bool CmdAddMapRoute(const std::string& sIdx, const std::string& sSrcMap, std::int32_t nX, std::int32_t nY,
                      std::int32_t nRange, const std::string& sDestMap, std::int32_t nDX, std::int32_t nDY,
                      std::int32_t nDelTime);
  // The hunger state (m_nHungerStatus div 1000, at most 4) to the client as
  // SM_MYSTATUS (Param).
  void RefMyStatus();
  std::int32_t HungerState() const;
  // Shows message hint nId (TMsgHintMgr.SendMsgHint) with sMsg, or with its
  // configured text when sMsg is empty.
  void SysMsgHint(std::int32_t nId, const std::string& sMsg = {});

  // ---- the script bridge (PlayScript.cpp) -----------------------------------------
  // Runs a label of the function NPC; the label's result (None when it set none).
  TScriptValue FuncNpcCallEx(const std::string& sLabel, const std::vector<std::string>& args);
  // The label's result as a whole number (an integer, the whole part of a
  // fraction, or a decimal text); nDefault when it set none or another.
  std::int64_t FuncNpcCallResult(const std::string& sLabel, const std::vector<std::string>& args,
                                 std::int64_t nDefault) override;
  // True when the script asked to stop the caller's action.
  bool FuncNpcCallStop(const std::string& sLabel, const std::vector<std::string>& args);
  // The result a text script sets for the running FuncNpcCall (m_nLuaResult).
  void SetLuaResult(TScriptValue v) { m_nLuaResult = std::move(v); }
  const TScriptValue& LuaResult() const { return m_nLuaResult; }
  void SetStopFlag(bool b) { m_StopFlag = b; }
  // The PK points set by a script, the name colour refreshed.
  void SetPkPointAndColor(std::int32_t n);
  // Delayed jumps: false when the list is full (the jump is refused).
  bool AddDelayGoto(TDelayTime dt);
  void ClearDelayTime(const std::string& sLabel);
  void DelDelayGotoByMap();
  std::size_t DelayGotoCount();
  void RunDelayGoto(Tick now);

  // ---- dialogs (PlayDialog.cpp) ---------------------------------------------------------
  bool LableIsCanJmp(const std::string& sLabel);
  void ClientClickNPC(const std::string& sMsg, int nType);
  void ClientMerchantDlgSelect(const std::string& sMsg);
  void ClientClickNewbutton(const std::string& sMsg);
  // The @diyfunc_ buttons need their key too (on unless turned off).
  static void SetCheckDiyFuncButtons(bool on);

  // ---- ground records for the view grids (PlayGround.cpp) ----------------------------
  static void SMItemShow(TCellCreature* viewer, TCellItem* item, std::string& out);
  static void SMItemDispear(TCellCreature* viewer, TCellItem* item, std::string& out);
  static void SMEventShow(TCellCreature* viewer, TCellEvent* ev, std::string& out);
  static void SMEventDispear(TCellCreature* viewer, TCellEvent* ev, std::string& out);
  // Registers the builders above and the client text coding in EnvirServices().
  static void RegisterEnvirSenders();

  // ---- how others see the player (PlayDesc.cpp) ------------------------------------
  bool GetCharDescInfo(TCharDescPlayerInfo& info) override;
  std::int64_t ShownClothID() override;
  // The colours of the worn helmet, weapon and dress ("#" and hex digits on
  // the item) as the description record's masks.
  void ConvertColorMaskToInt(std::uint32_t& HelmetColorMask, std::uint32_t& WeaponColorMask,
                             std::uint32_t& DressColorMask) override;
  bool LearnedMagicLevel(std::int32_t nMagicId, std::uint8_t& btLevel) const override;

  // ---- worn equipment (PlayBody.cpp) ----------------------------------------------
  TBody& Bodyt();  // m_Bodyt
  TBodyPowers& BodyPowers();
  void ForEachSuitAbil(const TAbilPairSink& sink) const override;
  void ForEachItemExAbil(const TAbilPairSink& sink) const override;
  // The lines of the script attribute lists of that type, lists from the
  // last to the first.
  void ForEachScriptAttr(int nPass, const TAbilPairSink& sink) const override;
  // The look override of that item (m_ChgFeartureList); false when none.
  bool GetPlayerItemFearture(const std::string& sMakeIndex, std::int32_t& nShape) const;
  void ForEachPercentAbil(const TAbilPairSink& sink) const override;
  void ApplySuitSpecials() override;
  // After the script pass: each worn ring flag gets its cool-down record.
  void OnSpecialRings(std::uint8_t btResurrection, std::uint8_t btParalysis, std::uint8_t btProtection,
                      std::uint8_t btSilence, std::uint8_t btSettleDown) override;
  void DoDamageItems() override;
  // Log-on: suits, item extras, and the offline ageing of timed items.
  void BodyLogon();
  // Once a second from the run loop: timed items, the light, the HP/MP stone.
  void RunBodySecond(Tick now);
  Tick BodySecondDue() const;  // the tick RunBodySecond next acts at
  Tick ShopVarDue() const;     // the tick RunShopVarTick next acts at
  // Player directory (PlayDirectory.cpp): the record's link, and the
  // character summary refreshed every 30 s from the run.
  void LinkDirectory();
  void UnLinkDirectory();
  void RunHumanDetail(Tick now);
  Tick HumanDetailDue() const;
  // The low health and mana warnings (PlayHpMpWarn.cpp): every 3 s from
  // the run, "@ChgHpMp" once each time health or mana falls below its
  // threshold of the settings.
  void RunHumHpMpCheck(Tick now);
  Tick HumHpMpCheckDue() const;

  // ---- wearing and using items (use/) ------------------------------------------------
  // PlayNeeds.cpp: the wear and use requirements (each refusal tells the player).
  bool CheckTakeOnItems(std::int32_t nWhere, const TItem& StdItem);
  bool CheckUseItem(const TItem& StdItem);
  bool CaseOfNeed(std::uint32_t need, std::uint32_t point);
  bool CheckItemsCanTake(const std::string& sItemsGroup, std::int32_t& ATakeType, bool bTake, bool bIsName,
                         bool bAutoBuy, char sGroupSeparator, char sItemSeparator, const std::string& sMsg);
  bool CheckItemsCanTake(const std::string& sItemsGroup, bool bTake, const std::string& sMsg, bool bIsName,
                         bool bAutoBuy, char sGroupSeparator, char sItemSeparator);
  // The first unbind rule of a shape (false: none).
  bool GetUnbindItemRec(std::int32_t nShape, TUnbindInfo& out) const;
  std::string GetUnbindItemName(std::int32_t nShape) const;
  std::int32_t GetUserItemLooks(std::int64_t nMakeIndex, bool boGetMem);
  void ClearUserItemLooks() { m_UserItemLooks.clear(); }
  // PlayTakeOn.cpp, PlayTakeOff.cpp: wearing from the bag and taking off
  // into it. True when the item moved. The make index is taken by value:
  // callers may name it from the very item that moves.
  virtual bool ClientTakeOnItems(std::int32_t btWhere, std::string avMakeIndex);
  // Reports a weapon change ("_hold_equipment_"); 0 for an empty hand.
  void DiyMsgTakeOn(std::int32_t stdMode, std::int32_t idx, std::int32_t oldStdMode, std::int32_t oldIdx);
  virtual bool ClientTakeOffItems(std::int32_t btWhere, std::string avMakeIndex);
  // PlayEquipPage.cpp
  void ClientChangeEquipPage(std::int32_t nPage);
  // PlaySpeed.cpp: action intervals and show effects.
  void CalcSpeed(bool avForced);
  void ChgAmuletCnt();
  void ReFreshPlayEff();
  void SetShowPhantom(std::int32_t Transparent, std::int32_t PhantomTime);
  void RefreshFeature(std::int32_t btWhere);
  std::int64_t PhantomValue() const override { return m_PhantomValue; }
  bool StallFlag() const override { return TCellCreature::m_boStallFlag; }
  bool IsDealing() const override { return m_boDealing; }
  // What combat and moves leave for the text variables (PlayDie.cpp).
  std::int32_t PowerRate() const override { return m_nPowerRate; }
  void SetOldMap(const std::string& sMap) override { m_sOldMap = sMap; }
  void SetDarlingpetName(const std::string& sName) override { m_sDarlingpetName = sName; }
  void SetSlaveupgradeName(const std::string& sName) override { m_sSlaveupgradeName = sName; }
  // The map connection stepped on and where it leads ("<$MAPCONNECTID>" ...).
  void SetMapConnect(std::int32_t id, const std::string& sMap, std::int32_t x, std::int32_t y) override {
    m_MapConnect_Id = id;
    m_MapConnect_DesMap = sMap;
    m_MapConnect_DesX = x;
    m_MapConnect_DesY = y;
  }
  // The group owner's copy of a member's kill: players of the group on other
  // world threads read it, so both sides go through its lock.
  void SetGroupKillMonName(const std::string& sName) {
    std::lock_guard<std::mutex> g(m_GroupKillMonLock);
    m_sGroupKillMonName = sName;
  }
  std::string GroupKillMonName() const {
    std::lock_guard<std::mutex> g(m_GroupKillMonLock);
    return m_sGroupKillMonName;
  }
  void SetAttackTarget(TBaseObject* target) override;
  void SetSlaveofLastHit(TBaseObject* slave) override;
  // m_AttackTarget, m_SlaveofLastHit while they live.
  TBaseObject* AttackTarget() const;
  TBaseObject* SlaveofLastHit() const;
  // PlayQueries.cpp: trade and item questions.
  static std::int32_t CheckTransaction(TPlayObject* trans1, TPlayObject* trans2, bool isAllCheck);
  bool CheckDealItem(const std::string& avMakeIndex);
  bool IsStallItem(const TUserItem* avUserItem) const;
  static std::int32_t GetSpellPoint(const TUserMagic& UserMagic);
  static std::int32_t GetMagicLevelUpIcon(const TUserMagic* UserMagic);
  bool CretInNearXY(const TBaseObject* TargeTBaseObject, std::int32_t nX, std::int32_t nY, std::int32_t range) const;
  void ClientBetterEquip(const std::string& avMsg);
  void ClientUsedUpMed(std::int32_t avFlag);
  // PlayUseItems.cpp: a bag item used (CM_EAT); true when it was used.
  bool ClientUseItems(std::string MakeIndex, std::int32_t nCount);
  bool UseStdmodeFunItem(const TItem& StdItem, TUserItem& UserItem);
  bool UseStdmodeFunItemShow(const TItem& StdItem, TUserItem& UserItem);
  // A skill book read (ReadBook); the book is spent when it taught its skill.
  bool UseBook(const TItem& StdItem, const std::string& MakeIndex);
  // The current map forbids the named skill (a mission map, or the name in
  // its NOTALLOWUSEMAGIC list).
  bool MapForbidsSkill(const std::string& sMagicName) const;
  bool UseUnpack(const TItem& StdItem, TUserItem& UserItem, const std::string& MakeIndex);
  bool UseExpBead(const TItem& StdItem, TUserItem& UserItem, const std::string& MakeIndex);
  bool UseBlessJar(const TItem& StdItem, TUserItem& UserItem, const std::string& MakeIndex);
  // Rolls nCount boxes and gives their contents (boxes inside roll in turn).
  void OpenBoxes(std::int32_t nBoxIdx, std::int32_t nCount, std::int32_t nBind);
  // PlayEat.cpp: consumables; true when the effect took place.
  bool EatItems(const TItem& StdItem);
  bool EatUseItems(std::int32_t nShape, const TItem& StdItem);
  bool IsYPInCD(std::int32_t avGroup, std::int32_t avTime);
  bool UseStatusBoost(const TItem& StdItem);


  // ---- item handling: the bag, money, pick-up and drop (items/) --------------------
  TBagt& Bagt();  // m_bagt
  // PlayBag.cpp: adding to the bag.
  // Virtual: a hero's bag add is its own (overflow to its master's bag).
  virtual bool AddItemToBag(std::unique_ptr<TUserItem>& UserItem, bool boCanMail, std::int32_t nType,
                            bool avNeedInitDropIndex);
  void BeforeAdditemtoBag(TUserItem& UserItem, bool avNeedInitDropIndex);
  bool AddOnItem(std::unique_ptr<TUserItem>& UserItem, const std::string& sParam1, std::int32_t n);
  bool IsEnoughBag(std::int32_t iNeed);
  void AddExpToBagItem(std::uint32_t dwExp);
  void SaveToBagItem(const TUserItem& UserItem);
  // Virtual: a hero reports its item changes to its master's client.
  virtual void SendAddItem(const TUserItem& UserItem, std::int32_t nParam, std::int32_t nType);
  virtual void SendUpdateItem(const TUserItem& UserItem, std::int32_t nType);
  // SM_DELITEM_NEW: Recog the refresh mode of a batch (0 alone), Param the kind.
  virtual void SendDelItems(const TUserItem& UserItem, std::int32_t nType, std::int32_t reflash = 0);
  void WeightChanged();
  // PlayMoney.cpp: currencies and system values.
  bool CheckMoney(std::int32_t nIdx, std::int64_t nCount);
  bool ChangeMoney(std::int32_t nIdx, char op, std::uint64_t nCount, std::int32_t nCode, const std::string& sReason,
                   bool boSend);
  bool CheckMoneyShopEx(const std::vector<std::uint8_t>& ids, std::int64_t nPrice);
  bool ChangeMoneyShopEx(const std::vector<std::uint8_t>& ids, std::int32_t nPrice, const std::string& sReason,
                         bool boSend);
  bool ChangeBindMoney(std::int32_t nGroupId, std::int64_t nCount, std::int32_t nCode, const std::string& sReason,
                       bool boSend);
  bool IncGold(std::uint64_t nGold, const std::string& sReason);
  bool DecGold(std::uint64_t nGold, const std::string& sReason);
  std::uint64_t GetGoldNum() const;
  std::int64_t QueryMoney(std::int32_t nIdx);
  // The recharge grant; with pCredits its money is handed there instead
  // of credited (the caller's move credits it).
  bool Charge(const std::string& sPayId, std::int32_t nProductId, std::int32_t nPaid, std::int32_t nCurrency,
              const std::string& sOrderNo, std::vector<std::pair<std::int32_t, std::int64_t>>* pCredits = nullptr);
  bool ChangeSysVar(std::int32_t nIdx, std::int32_t nValue);
  // The creature core's and the buffs' view of m_SysVal.
  std::int64_t GetSysVal(std::int32_t nIdx) const override;
  void ChangeSysVar(std::int32_t nIdx, std::int64_t nValue) override {
    ChangeSysVar(nIdx, static_cast<std::int32_t>(nValue));
  }
  void SendMoney();
  // PlayPickInfo.cpp: the trade guard, the shop counters and the pick items.
  bool ResetDealingAction(std::int32_t nMsgIdent);
  void IniShopVar(std::uint8_t btType);
  void ClearShopVar(const std::string& sID);
  // The daily reset of the day variables (D0-D99 start each day at 0); the
  // tick runs it with the daily shop counters on the first look of a new
  // local day, except on the cross server.
  void ResetDayVal();
  // Warehouse removal of the scripts: nMode 0 or below every entry of the
  // definition index sItem names; above 0 the last entry whose make-index
  // text is sItem. Freed, m_BoCheckStore set, no client message. Returns
  // the number of entries removed.
  std::int32_t DelStorageItem(const std::string& sItem, std::int64_t nMode);
  void RunShopVarTick(Tick now);
  void IniPickDropInfo(const TUserItem* UserItem, const TItem* StdItem);
  TUserItem* Getm_CurPickItem();
  void setm_CurPickItem(TUserItem* item);
  TUserItem* Getm_LinkPickItem();
  // The linked item: the linked pick item, or its bag entry that sits in
  // the box slot shown (m_btCurrBoxItemIndex); nullptr when none.
  TUserItem* GetLinkItem();
  // SM_PICKUPMONMOD: the automatic pick-up state.
  void SendPickUpMod();
  // SM_AUTOGOTO: the client starts automatic play where the player stands
  // (PlayAutoPlay.cpp).
  void StartAutoPlayGame();
  // Switches the automatic play off: the client stops fighting by itself.
  void StopAutoPlayGame();
  void setm_LinkPickItem(TUserItem* item);
  TUserItem* GetItemObj(const std::string& sItemGuid);
  // PlayPickUp.cpp, PlayDrop.cpp, PlayAutoPick.cpp: the ground.
  bool ClientPickUpItem(const std::string& sMsg);
  void ClientQueryBagItems();
  TUserItem* GetItemByMakeIndex(const std::string& sMakeIndex, std::int32_t& nPosition);
  bool ClientDropItem(const std::string& sItemName, const std::string& sMakeIndex, std::int32_t nCount);
  bool ClientDropGold(std::int64_t nGold);
  void DoAutoPickUpItems(const std::string& sPickItems);
  void DoMonAutoPickUpItems(std::int32_t nX, std::int32_t nY, std::int64_t nMakeIndex);
  void DoKFAutoPickUpItems(std::int32_t nCount, const std::string& sPickItems);
  bool CheckUnPickupItem(const std::string& sItemName) const;
  void CheckMapEvent(std::int32_t nKind);
  // PlayStorage.cpp: the warehouse and the countdown of timed bag and warehouse items.
  void ClientStorageItem(std::int32_t nMerchant, const std::string& MakeIndex, std::int32_t nWhere,
                         std::int32_t nSaveCnt);
  void ClientTakeBackStorageItem(std::int32_t nMerchant, const std::string& MakeIndex, std::int32_t nBackCnt);
  bool SortOverLap(TUserItem& UserItem);
  void CheckStorageCountDownItems();
  bool StorageItemCountDown(std::int32_t nCnt, bool bLogout);
  // The one-second pass over the warehouse: as StorageItemCountDown(1,
  // false), counting in m_StoreTimers between the writes.
  bool StorageSecond();
  // Writes what the one-second pass has counted into the warehouse items;
  // with release the pass takes the list anew next time (it is about to
  // change). Before anything reads a warehouse item's remaining time.
  void SettleStorageCountDown(bool release = false);
  // min(m_SysVal[25] + nStorageOrgSize, nMaxStorage), at most 224.
  std::int32_t StorageCapacity() const;
  // The merchant of the player's map with that index (nullptr: none).
  IWorldNpc* FindMerchantOnMap(std::int32_t nMerchant, TMerchantView& view);
  // SM_SAVEITEMLIST: the warehouse list as the merchant sUserID opens it
  // (refused on maps that forbid the warehouse).
  void SendSaveItemList(const std::string& sUserID);
  // The task panel entry of a task (SM_MISSINFO) in state 0 picked, 1
  // changed, 2 completed, 3 deleted, its state's text filled with the
  // texts; then "@PickTask", "@ChangeTask", "@CompleteTask" or
  // "@DeleteTask" with the task id. Nothing for an unknown task. The EX form
  // also carries the effect texts.
  void SendNewTaskInfo(std::int32_t nTaskID, std::int32_t nState, const std::vector<std::string>& texts);
  void SendNewTaskInfoEX(std::int32_t nTaskID, std::int32_t nState, const std::vector<std::string>& texts,
                         const std::vector<std::string>& effects);
  // SM_MENU_OK on behalf of a merchant.
  void SendMenuMsg(const TMerchantView& npc, const std::string& sMsg, const std::string& sBtn1,
                   const std::string& sBtn2);
  // Once a second from the run: the bag's and the warehouse's timed items.
  void RunItemSecond(Tick now);
  // Log-on, after the worn items: bag and warehouse lose the offline seconds.
  void ItemsLogonCountDown();
  // PlayBoxes.cpp: the NPC item slots and the treasure boxes.
  void ClientAddBoxItem(const std::string& sMsg);
  void ClientBoxItemToBag(const std::string& sMsg);
  // The value of one $BOXITEM[n].KEY variable ("" when none).
  std::string GetOkItem(const std::string& sMsg);
  void ClientOpenBox(const std::string& nItemIdx, const std::string& nKeyItemIdx);
  // Draws box nABoxId into the nine cards; 0 done, 5 unknown, 6 empty, 7 refused.
  std::int32_t DoOpenBoxEx(std::int32_t nABoxId, std::string& sRet, std::int32_t nACount);
  void ClientReOpenBox();
  void ClientGetBoxItem();
  // The merchant with that identity text whose dialog is open (nullptr otherwise).
  IWorldNpc* DialogMerchantById(const std::string& sID);
  // reclaim/ReclaimRows.cpp: the automatic reclaim of the run.
  void RunAutoReclaim(Tick now);
  // PlayLoot.cpp: a dead monster's loot again (MONITEMS, MONITEMSEX) and butchering.
  void MonItems(TBaseObject* BaseObj, std::int32_t nDropCount);
  void MonItemsEx(TBaseObject* BaseObj, std::int32_t iTimes, std::int32_t iDelay);
  // MONITEMSEX's dead substitute: handed to the delayed-free list at once,
  // its drops follow by its identity.
  void MonItemsExStart(std::unique_ptr<TBaseObject> substitute, std::int32_t iTimes, std::int32_t iDelay);
  bool ClientGetButchItem(const std::string& sData, std::uint32_t& dwDelayTime);
  bool TakeBagItems(TBaseObject* BaseObject);
  // PlayAimRepair.cpp: aimed items, the upgrade dialog, repairs, merging, item effects.
  void SendCollimator(std::uint8_t useType, std::int32_t effectId, std::int32_t funcIndex,
                      const std::string& itemName, std::int64_t makeIndex, const std::string& sMakeIndex,
                      std::int32_t itemIdx);
  void ClientAimItem(const std::string& MakeIndex);
  void CancelAimItem();
  void ClientUpgradeDlgItem(const std::string& MakeIndex);
  void ClientItemAddChiJiu(const std::string& zhufuyou, const std::string& zhufuguan);
  void ClientOverlapItem(const std::string& iDestItem, const std::string& iSourceItem);
  void SetUserItemEffect(std::int32_t nUserEquipIndex, const std::string& nBagEffectValue,
                         const std::string& nBodyEffectValue, const std::string& nBodyEffectValueEx);
  // Item looks (script items): the low half of value 48 of the item at
  // place -1 (linked), -2 (the given item) or a worn slot, by the
  // operator: "+" adds, "-" gives value minus the old looks, any other
  // sets; then SM_SETITEMLOOKS_NEW. An empty operator changes nothing.
  void SetUserItemLooks(std::int64_t nPlace, const std::string& sOp, std::int64_t nValue, TUserItem* item);
  static std::string sMakeIndexToJsonStrEx(const std::string& avJsonStr, const std::string& BagEffect,
                                           const std::string& EffectValue, const std::string& dEffect,
                                           const std::string& dLooks);
  // PlaySmallRequests.cpp: small requests and hooks, group member removal.
  void ClientChangeMagicKey(std::int32_t nSkillIdx, std::int32_t nKey);
  void ClientAutoFight(std::int32_t avAutoFight);
  void AllowSkillRelieve(std::int32_t nParam1, std::int32_t nIsALLOW);
  bool AllowsSkillRelieve() const override { return m_AllowSkillRelieve; }
  void ClientSetRankName(const std::string& sMsg);
  void ClientGetZhenBao(const std::string& AParam);
  void ClientDiyButtonQF(std::int32_t nIdx);
  void RunFlame();
  void SendThroughHum() override;
  std::string ShowMapSecretOrHatName();
  double GetMagicLevelUpValue(const TUserMagic* UserMagic) override;
  std::uint8_t AIOperation() const override { return m_AIOperation; }
  void LeaveGroup();
  bool CancelGroup();
  void DelMember(TBaseObject* BaseObject);
  // PlayDeathDrops.cpp: the bag's and the worn items' losses at death; true
  // when an item was lost. The protective pieces at stake are counted per death.
  bool ScatterBagItems(TBaseObject* ItemOfCreat) override;
  bool DropUseItems(TBaseObject* ItemOfCreat) override;
  void InitDieQiDaoEquip();
  bool CheckQiDaoEquip(const TItem* StdItem);
  static bool IsQiDaoEquip(const TItem* StdItem);
  // ---- movement, combat and progression (move/) ------------------------------------
  // Walks, runs and turns the client asks for (PlayMove.cpp); false: refused
  // (m_LastMoveRefusal says why). dwDelayTime is always 0: a refusal waits for nothing.
  bool ClientWalkXY(std::int32_t wIdent, std::int32_t nX, std::int32_t nY, bool boHorse, std::int32_t& dwDelayTime);
  bool ClientRunXY(std::int32_t wIdent, std::int32_t nX, std::int32_t nY, std::int32_t nFlag,
                   std::int32_t& dwDelayTime);
  bool ClientHorseRunXY(std::int32_t wIdent, std::int32_t nX, std::int32_t nY, std::int32_t& dwDelayTime);
  bool ClientTurn(std::int32_t nDir);
  // SM_MOVEFAIL with where the player stands and faces.
  void SendMoveFail();
  // The walk interval now: m_nWalkSpeed, then the script speed rate.
  std::int64_t WalkInterval() const;
  std::int64_t HitInterval() const;
  // An interval changed by the script speed rate of kind nKind (kSpeedMove ...).
  std::int64_t ApplySpeedRate(int nKind, std::int64_t nInterval) const;
  bool Overweight();
  // Moves the player to a map (the current one when empty), at a random
  // spot when x and y are both 0 or less.
  void BaseObjectMove(const std::string& sMap, std::int32_t nX, std::int32_t nY, std::int32_t nKind);
  // Blows (PlayCombat.cpp). nX, nY: where the client says the player stands.
  bool ClientHitXY(std::int32_t wIdent, std::int32_t nX, std::int32_t nY, std::int32_t nDir,
                   const std::string& sTargetId, std::int32_t& dwDelayTime);
  static std::int32_t HitModeOf(std::int32_t wIdent);
  bool AttackDir(TBaseObject* target, std::int32_t wHitMode, std::uint8_t nDir) override;
  // A creature the player sees on its own map by its identity text; nullptr otherwise.
  TBaseObject* ViewTarget(const std::string& sTargetId);
  // Marks `other`, who attacked this player, as an aggressor unless exempt.
  void SetPKFlag(TBaseObject* other) override;
  // The player's part of a hit shown to it (move/PlayStruckSide.cpp): a
  // player attacker marked as aggressor, the last hitter, the regeneration
  // progress and the struck tick restarted.
  void RefreshStruck(TBaseObject* attacker) override;
  // The worn weapon's look id and its element type and value.
  void GetWeaponLook(std::int64_t& nId, std::int32_t& nType, std::int32_t& nValue) override;
  TSuckDamageRec* SuckDamageRec() override { return &m_SuckDamageRec; }
  // Damage breaks a progress bar that is not kept through damage.
  void BreakJumpOnDamage() override;
  // The life steal of an area harm, collected and shown once at its end.
  bool MergeShowAddHP(std::int64_t nAmount) override;
  void BeginMergeShowAddHP() override;
  std::int64_t EndMergeShowAddHP() override;
  // HP and MP to the player itself and its viewers.
  void HpMpChange() override;
  bool IsDebugLog() const override { return IEnginePlayer::m_boLog.load(std::memory_order_relaxed); }
  bool IsSpiritMode() const override;
  bool PKFlagExempt(TBaseObject* other);
  std::int32_t PKLevelEx() const;
  void DecPKPoint(std::int32_t nPoint);
  void IncPKPoint(std::int32_t nPoint);
  // Spells (PlaySpell.cpp). A refused request is answered with SM_MAGICFAIL.
  bool ClientSpellXY(std::int32_t wIdent, std::int32_t nMagicId, std::int32_t nTargetX, std::int32_t nTargetY,
                     const std::string& sTargetId, std::int32_t& dwDelayTime);
  // The checks and the cast of a request; a cast that went off starts the
  // skill's cool-down.
  bool SpellRequest(std::int32_t nMagicId, std::int32_t nTargetX, std::int32_t nTargetY,
                    const std::string& sTargetId);
  bool DoSpell(TUserMagic& UserMagic, std::int32_t nTargetX, std::int32_t nTargetY, TBaseObject* Target,
               std::uint8_t btReleaseMagic);
  void DamageSpell(std::int64_t nSpellPoint);  // MP never below 0
  TSaveUserMagic* FindLearnedMagic(std::int32_t nMagicId);
  bool MakeUserMagic(std::int32_t nMagicId, TUserMagic& out);
  // A script's spell for the player: by target selector (1 target, 2 self,
  // 3 last hitter, 4 the creature in front, 5 the hook's other party) ...
  void NextReleaseMagic(std::int32_t nMagicId, std::int32_t nLevel, std::int32_t nLevelExt, std::int32_t nAct,
                        std::int32_t nTargetSel);
  // ... or at a creature (target) or a cell.
  void NextReleaseMagicAt(std::int32_t nMagicId, std::int32_t nLevel, std::int32_t nLevelExt, std::int32_t nAct,
                          TBaseObject* target, std::int32_t nX, std::int32_t nY);
  void NowReleaseMagic();
  // The switch of a warrior custom magic, or nullptr.
  TWarriorMagicInfo* GetWarrorMagicData(std::int32_t nMagicId);
  // An armed warrior magic fires with a blow at target (or the cell ahead).
  void FireWarriorMagic(TBaseObject* target);
  // The warrior skills' switches (the long and the wide blow stay on while switched on).
  void ThrustingOnOff(bool boOn);
  void HalfMoonOnOff(bool boOn);
  // The shoulder charge (27) or the frenzied charge (109) in direction
  // nDir (move/PlayCharge.cpp); true when the charger moved.
  bool DoMotaebo(std::uint8_t nDir, std::int32_t nMagicLevel, std::int32_t nMagicId);
  // The intervals from the settings (walk, hit, spell).
  void RecalcHitSpeed();
  // Experience and levels (PlayExp.cpp). GetExp: the gain (0: none) after the
  // level lock, "@GetExp" (boRunHook) and the cut past the highest level
  // (not for kind 2, a script's gain); levels up as far as it reaches.
  std::int64_t GetExp(std::int64_t nExp, std::uint8_t btKind, std::int64_t nExtra, bool boRunHook, bool boEffect,
                      const std::string& sLogText, std::int32_t nSpecial);
  void WinExp(std::int64_t nExp);
  void GainExp(std::int64_t nExp, TBaseObject* victim, bool boWithPet);
  // Kill experience after the script's kill rate and the worn experience items.
  std::int64_t KillExpWithRates(std::int64_t nExp);
  // KILLMONEXPRATE: the kill rate in hundredths for nSeconds (0 ends a
  // running rate); false for a negative value. RunKillExpRate counts the
  // seconds down (a step of the run) and puts the rate back at the end.
  bool SetKillMonExpRate(std::int64_t nRate, std::int64_t nSeconds);
  void RunKillExpRate(Tick now);
  virtual void HasLevelUp(std::int32_t nOldLevel);  // a hero tells its master
  // Levels up as far as the experience reaches (a script that set it).
  void CheckLevelUp();
  bool LevelLocked() const;
  void TrainSkill(TUserMagic* UserMagic, std::int32_t nPoints) override;
  void TrainSkillById(std::int32_t nMagicId) override;
  bool CheckMagicLevelup(TUserMagic* UserMagic) override;
  // Sets the skill's ready mark (btMaxPoint: its points reach the current
  // level's threshold); true while the mark was not set, so the training
  // progress goes to the client until the skill waits for its level-up.
  bool SendMagicLevelup(TUserMagic* UserMagic) override;
  bool AddSkill(std::int32_t nMagicId, std::uint8_t btLevel);
  bool ReadBook(const TMagic* magic);
  // A learned skill added or removed, told to the client (SM_ADDMAGIC,
  // SM_DELMAGIC); virtual: a hero tells its master's client instead.
  virtual void SendAddMagic(const TSaveUserMagic& skill);
  virtual void SendDelMagic(std::int32_t nMagIdx);
  // Abilities, mount and looks (PlayAbil.cpp).
  void RecalcAbilitys(bool boFlag = false) override;
  bool IsAddWeightAvailable(std::int32_t nWeight) override;
  bool CanPushHorse() const override;
  // Mounts (on a map that allows riding) or dismounts; "@SetHorseState"
  // runs when the mount changed, and also when it did not while no mount
  // look is set or the map forbids riding.
  void SetHorseState(bool boRide);
  // Tells the viewers and the player that the mount (m_dwHorseAppr) changed:
  // the looks of kind 103 and the horse-state value.
  void HorseStateChanged();
  // nHorseState: 1 while riding (a mount look is shown), else 0.
  std::int64_t GetIntValue(TIntType type) override { return type == nHorseState && m_dwHorseAppr != 0 ? 1 : 0; }
  void FeatureChanged(std::int32_t nKind, std::int64_t nValue, std::int64_t nValue2, bool boSendSelf);
  // Death and revival (PlayDie.cpp).
  void Die() override;
  IPlayerDeathSide* DeathSide() override;
  // The killer (a pet's master for a pet's kill) onto the revenge list, by
  // user id (the social lists store it; without them the list alone).
  void AddRevengeObj(const std::string& sUserID);
  // The creature of the running kill label (m_ParamBaseObj); nullptr once gone.
  TBaseObject* ParamBaseObj() const;
  bool RunReAliveFrmMapFlag();
  // The revivals the map's REVIVAL flag grants (on placement and on every
  // jump): the count of the map, the wait not started.
  void ResetRevivals(const TEnvirnoment* envir);
  void GetHomePoint();
  // Who must have allowed a recall: checked with the target's other fields
  // on the target's own world thread.
  enum class TRecallConsent { None, Dear, Master };
  // Brings the online player of that name in front of this one. The target's
  // side (its consent, whether it stands in a confinement zone, the move) is
  // done on the target's thread; refusals come back to this player's.
  void RecallHuman(const std::string& sName, TRecallConsent consent = TRecallConsent::None);
  // The same for a live player found by the caller; its name is read on its
  // own thread.
  void RecallPlayer(TPlayObject* target, TRecallConsent consent);
  // The attack-mode switch a client or a script asks for (PlayAttackMode.cpp).
  void ClientChangeAttackMode(std::int32_t nMode);
  void SendAttackModeNotice();
  // Skill, health and state actions of the scripts (move/PlayScriptSkills.cpp).
  // Extra power: type 0 the attack side, 1 the defence side.
  void SetUserMagicPower(std::int32_t nSkillID, std::int64_t nValue, bool boPercent, std::int32_t nType);
  std::int64_t GetUserMagicPower(std::int32_t nSkillID, std::int32_t nKind, std::int64_t nDamage) override;
  const TParamInfo* MagicArrEffect(std::int32_t nMagicId) const override;
  std::int32_t GetMagicEffect(std::int32_t nMagicId) override;
  // The effect entry of a skill, added zeroed when missing.
  TParamInfo& MagicArrEffectEntry(std::int32_t nMagicId);
  // SM_SENDMAGICSCRIPTEFFECT with every entry, the last set first.
  void SendMagicScriptEffect();
  // The cool-down (ms) of a learned skill id 0..2999; 0 otherwise.
  std::int64_t GetSkillCD(std::int32_t nMagicId);
  // A forced attack mode for nSeconds (-1: the forced time ends now).
  void NpcSetHumAttackMode(std::int32_t nMode, std::int64_t nSeconds, std::int32_t nKills, std::int32_t nPK);
  void SetNoRunOnly(bool boNoRun);

  bool m_boDummyObject = false;
  std::string m_sEnformatIdGbk;
  // m_formatId and its two codings from m_sUserID (a loaded player, a
  // placed dummy).
  void SetFormatIds();

  // ---- companions: pets (PlayPets.cpp) ----
  // The pet manager, made by the constructor once the companions installed
  // its maker; nullptr otherwise.
  std::unique_ptr<IPlayerPets> m_Pets;
  bool HasPets() const override { return m_Pets != nullptr; }
  void PetsRun() override;
  void RetractAllPets();
  // Queues the load of the stored pets (at log-in).
  void LoadPetList();  // m_EnformatId's GBK text before coding

 private:
  void AddSysValAbil();
  void AddPracticeAbil();
  std::shared_ptr<void> m_DeathSide;
  TMoveRefusal MoveRefusal(std::int32_t nX, std::int32_t nY, std::int32_t nCells, Tick now);
  bool MoveTooEarly(Tick now) const;
  bool RunSteps(std::int32_t nX, std::int32_t nY, std::int32_t nIdent);
  // A run of nCells cells announced as nIdent; boHorse: only when mounted.
  bool RunTo(std::int32_t nX, std::int32_t nY, std::int32_t nCells, std::int32_t nIdent, bool boHorse);
  void AfterMoveLabel(bool boRun);
  void CloseConnection();
  // A travelling player's logout waits for the cross server (kuafu/KuafuPlayer.cpp).
  bool HoldLeaveForKuafu();
  void ReplayHeldMsgs();
  void RunPendingLabels(Tick now);
  IWorldNpc* FunctionNpc() const;
  IWorldNpc* ManageNpc() const;
  IWorldNpc* DialogNpc(std::int32_t nIndex, bool& boSystem);
  bool NpcInTalkRange(IWorldNpc* npc, bool boSameMapOnly);
  TPlayObject* HeroMaster();
  bool SendsAllowed() const;
  // PlayStorage.cpp: the exact countdown over the warehouse entries before
  // position `end`, from the last; the end of an expired warehouse item.
  bool CountDownStoreBefore(std::size_t end, std::int32_t nCnt, bool bLogout);
  void ExpireStored(TUserItem* it, const TItem& std);
  void TakeStoreTimers();

  bool m_boNonePlay = false;
  TPlayBodyPtr m_PlayBody = MakePlayBody(this);
  TPlayBagPtr m_PlayBag = MakePlayBag(this);
  // Shared with the database worker's pending load, which holds it weakly.
  std::shared_ptr<TPlayVar> m_Vart;
  std::unique_ptr<TPlayVarActor> m_VarActor;
  TScriptValue m_nLuaResult;
  std::mutex m_DelayLock;
  mutable std::mutex m_GroupKillMonLock;  // m_sGroupKillMonName
  mutable std::mutex m_NameLock;          // m_sCharName: its rename and NameIs
};

}  // namespace quarn
