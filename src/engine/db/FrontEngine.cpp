#include "engine/db/FrontEngine.h"

#include <algorithm>

#include "engine/GateOutput.h"
#include "engine/db/DBFrames.h"
#include "engine/net/TcpClient.h"
#include "engine/user/UserHeroes.h"
#include "foundation/Log.h"
#include "foundation/LogThrottle.h"
#include "foundation/TextCoding.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/Frames.h"
#include "foundation/wire/idents/DBIdents.h"
#include "foundation/wire/idents/GateIdents.h"

namespace quarn {

TFrontEngine::TFrontEngine(IFrontEngineUsers* users, TDBLinkSettings settings, TFrontEngineSinks sinks)
    : TThreadPool(settings.nSleepTime, 1),
      m_Users(users),
      m_Set(std::move(settings)),
      m_Data(TFrameFormat::DB(), m_Set.nMaxBody, "DBServer"),
      m_Pets(sinks.Pets),
      m_LoadCopy(std::move(sinks.LoadCopy)) {
  if (m_Set.nKuafuServer != 1) {
    m_DBSocket = std::make_unique<TTcpClient>("DBServer", "db-link-io");
    TTcpClient::TCallbacks cb;
    cb.OnConnect = [this](bool ok) {
      if (!ok) return;
      // Numbered before it is posted: nothing goes out on this connection
      // until the engine has handled the loss of the last one.
      PostMsg(TM_DBConnected, ++m_ConnGen);
      FConnected = true;
      Wake();  // queued saves and loads go out now
      MainOutMessage("1.DBServer连接成功(" + AddrText() + ")");
    };
    cb.OnDisconnect = [this] {
      // Cleared before the message: an engine that has handled the loss (and
      // queued again what was sent) must never see the old flag and hand
      // saves to the dead connection, where they would wait for ever.
      FConnected = false;
      PostMsg(TM_DBDisconnected);
      Wake();  // the reconnect timer runs again
      MainOutMessage("1.DBServer断开连接(" + AddrText() + ")");
    };
    cb.OnRead = [this](std::string&& bytes) { PostMsg(TM_ReceivedData, bytes.size(), new std::string(std::move(bytes))); };
    m_DBSocket->SetCallbacks(std::move(cb));
  }
  SetThreadName("db-link");
  StartRun();
}

TFrontEngine::~TFrontEngine() {
  if (m_DBSocket) m_DBSocket->Shutdown();
  Stop();
  if (m_SaveCount.load() > 0)
    OutErrorLogF("[TFrontEngine] %d character saves not acknowledged at shutdown", m_SaveCount.load());
}

std::string TFrontEngine::AddrText() const { return m_Set.sDBAddr + ":" + std::to_string(m_Set.nDBPort); }

void TFrontEngine::DrainForStop() {
  m_StopDraining = true;
  Wake();
}

bool TFrontEngine::StopAndDrain(Tick waitMs) {
  Tick start = GetTickCount64();
  int last = -1;
  DrainForStop();
  // Nothing more can land while the link is down: no point waiting then.
  while (m_SaveCount.load() + m_SavePetCount.load() > 0 && FConnected.load() &&
         TickSince(GetTickCount64(), start) < waitMs) {
    int n = m_SaveCount.load() + m_SavePetCount.load();
    if (n != last) {
      MainOutMessage(StrFormat("等待保存数据: %d", n));
      last = n;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  bool drained = m_SaveCount.load() == 0 && m_SavePetCount.load() == 0;
  if (!drained)
    OutErrorLogF("[TFrontEngine] stop: %d character saves still unacknowledged and %d pet saves unsent after %llu ms",
                 m_SaveCount.load(), m_SavePetCount.load(), static_cast<unsigned long long>(waitMs));
  if (m_DBSocket) m_DBSocket->Shutdown();
  Stop();
  return drained;
}

std::vector<THumData> TFrontEngine::UnsavedRecords() {
  std::vector<THumData> out;
  std::lock_guard<std::mutex> g(m_DBCriticalSection);
  auto add = [&](const TSaveRcd& r) {
    // Characters and hero saves (4); the other hero requests are not records.
    if (r.nHeroFlag == 0 || r.nHeroFlag == kHeroRcdSave) out.push_back(r.HumanRcd.Data);
  };
  for (auto& f : m_SaveInFlight) add(*f.Rcd);
  for (auto& [t, r] : m_SaveRetry) add(*r);
  for (auto& r : m_SaveRcdList) add(*r);
  for (auto& r : m_HeroSaveHeld) add(*r);
  return out;
}

void TFrontEngine::AddToLoadRcdList(std::string_view sAccount, std::string_view sUserID, std::string_view sIPaddr,
                                    bool boFlag, std::int32_t nSessionID, std::int32_t nPayMent,
                                    std::int32_t nPayMode, std::int32_t nSoftVersionDate, std::int32_t nSocket,
                                    std::int32_t nGSocketIdx, std::int32_t nGateIdx, bool boAutoLogin, bool boBind,
                                    bool boAge18, std::uint8_t btClientTypeH5, bool boOpenCharge) {
  auto* info = new TLoadDBInfo();
  try {
    info->sAccount = CutGbk(sAccount, kAccountRoom);
    info->sUserID = CutGbk(sUserID, kUserIdRoom);
    info->sIPaddr = CutGbk(sIPaddr, kIpAddrRoom);
    info->boWendrixLogin = boFlag;
    info->nSessionID = nSessionID;
    info->nPayMent = nPayMent;
    info->nPayMode = nPayMode;
    info->nSoftVersionDate = nSoftVersionDate;
    info->nSocket = nSocket;
    info->nGSocketIdx = nGSocketIdx;
    info->nGateIdx = nGateIdx;
    info->boAutoLogin = boAutoLogin;
    info->boBind = boBind;
    info->boAge18 = boAge18;
    info->btClientTypeH5 = btClientTypeH5;
    info->boOpenCharge = boOpenCharge;
    info->dwNewUserTick = static_cast<std::int64_t>(GetTickCount64());
  } catch (const std::exception&) {
    OutDebugLogF(">>Login: 3-1 AddToLoadRcdList  %s - %s", std::string(sAccount).c_str(),
                 std::string(sUserID).c_str());
  }
  PostMsg(TM_AddToLoadRcd, 0, info);
}

void TFrontEngine::AddToSaveRcdList(std::unique_ptr<TSaveRcd> SaveRcd) {
  if (!SaveRcd) return;
  std::size_t n;
  {
    std::lock_guard<std::mutex> g(m_DBCriticalSection);
    // The two saves of a pair stand next to each other, the first marked.
    std::unique_ptr<TSaveRcd> partner = std::move(SaveRcd->Partner);
    SaveRcd->boWithNext = partner != nullptr;
    for (TSaveRcd* r : {SaveRcd.get(), partner.get()}) {
      if (!r) continue;
      // A newer save replaces a refused one still waiting to be sent again
      // (and is stored for it).
      for (auto it = m_SaveRetry.begin(); it != m_SaveRetry.end();) {
        if (it->second->sUserID == r->sUserID) {
          HandOnStored(*it->second, *r);
          it = m_SaveRetry.erase(it);
          --m_SaveCount;
        } else {
          ++it;
        }
      }
    }
    m_SaveRcdList.push_back(std::move(SaveRcd));
    ++m_SaveCount;
    if (partner) {
      partner->boWithNext = false;
      m_SaveRcdList.push_back(std::move(partner));
      ++m_SaveCount;
    }
    n = m_SaveRcdList.size();
  }
  Wake();
  OutDebugLogF(">>LoadHumFromDB AddToSaveRcdList: 3-4 %zu", n);
}

bool TFrontEngine::InSaveRcdList(const std::string& sUserID) {
  std::lock_guard<std::mutex> g(m_DBCriticalSection);
  return SaveNotSentLocked(sUserID);
}

bool TFrontEngine::SaveNotSentLocked(const std::string& sUserID) const {
  // Sent saves (m_SaveInFlight) are ahead of any later request on their
  // connection; a lost connection puts them back here before the next one
  // carries anything.
  for (auto& r : m_SaveRcdList)
    if (r->sUserID == sUserID) return true;
  for (auto& [t, r] : m_SaveRetry)
    if (r->sUserID == sUserID) return true;
  return false;
}

int TFrontEngine::PendingLoads() {
  std::lock_guard<std::mutex> g(m_DBCriticalSection);
  return static_cast<int>(m_LoadHumTempList.size());
}

void TFrontEngine::SendDBSockMsg(std::int32_t wIdent, std::int32_t nRecog, std::int32_t nParam, std::uint64_t nTag,
                                 std::int64_t nSeries, std::string_view sMsg) {
  if (!FConnected || !m_DBSocket) return;
  try {
    // Texts travel on this link in the game's code page.
    m_DBSocket->Send(BuildDBFrame(wIdent, nRecog, nParam, nTag, nSeries, DBTextBody(Utf8ToGbk(sMsg))));
  } catch (const std::exception&) {
    OutErrorLogF("[Exception]TFrontEngine.SendDBSockMsg 1 Error wIdent %d", wIdent);
  }
}

void TFrontEngine::SendDBBuffer(std::int32_t wIdent, std::int32_t nRecog, std::int32_t nParam, std::uint64_t nTag,
                                std::int64_t nSeries, std::string_view buf) {
  if (!FConnected || !m_DBSocket) return;
  try {
    m_DBSocket->Send(BuildDBFrame(wIdent, nRecog, nParam, nTag, nSeries, buf));
  } catch (const std::exception&) {
    OutErrorLogF("[Exception]TDBEngine.SendBuffer 1 Error wIdent %d", wIdent);
  }
}

void TFrontEngine::OnRun() {
  try {
    Tick now = GetTickCount64();
    if (m_FirstAttempt || now - DBSocketConnectTick >= m_Set.dwConnectInterval) {
      m_FirstAttempt = false;
      DBSocketConnectTick = now;
      if (!FConnected && m_DBSocket) Connect();
    }
    ProcessDBServer();
    GetGameTime();
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TFrontEngine::Run", e);
  }
}

namespace {
constexpr Tick kGameTimeCheckMs = 1000;
}  // namespace

std::int64_t TFrontEngine::RunDueIn() {
  const Tick now = GetTickCount64();
  TRunDue due(now);
  const bool connected = FConnected.load();
  if (m_FirstAttempt) due.Now();
  else if (m_DBSocket && !connected) due.At(DBSocketConnectTick + m_Set.dwConnectInterval);
  if (connected && !m_AcksSeen && !m_NoAcks.load() && m_FirstSaveWrittenTick != 0)
    due.At(m_FirstSaveWrittenTick + (m_StopDraining.load() ? kStopAckWaitMs : kSaveAckWaitMs));
  std::lock_guard<std::mutex> g(m_DBCriticalSection);
  // A full window waits for writes or acknowledgements (messages).
  if (connected && !m_SaveRcdList.empty() && SaveWindowOpen()) due.Now();
  if (connected && !m_SaveRetry.empty()) due.At(m_SaveRetry.front().first);
  // Pet saves and loads go out on the next tick while the server is there.
  if (connected && (!m_SavePetRcdList.empty() || !m_LoadPetList.empty())) due.Now();
  // A held pet save is done once its connection has stayed up long enough.
  if (connected)
    for (auto& p : m_SavePetInFlight)
      if (p.dwWrittenTick != 0) due.At(p.dwWrittenTick + kPetSaveProofMs);
  // The game time follows the local hour: looked at once a second.
  if (m_Set.DayLightOf) due.At(now + kGameTimeCheckMs);
  RecoveredDue(due);
  for (auto& [k, l] : m_LoadHumTempList) {
    // Held loads are looked at on every tick, except those behind a save
    // that has not gone out (the save's own wake-ups bring them on); sent
    // ones wait for their time-out.
    const bool saveHeld =
        l->nReLoadCount >= 0 && l->boSaveHeld && !l->boSaveWaitOver && SaveNotSentLocked(l->sUserID);
    // Behind a recovered record: its time-out, or the record's end, wakes it.
    if (l->nReLoadCount >= 0 && RecoveryHolds(l->sUserID)) {
      due.Every(static_cast<Tick>(l->dwNewUserTick), m_Set.dwLoadTimeout);
      continue;
    }
    if (l->nReLoadCount >= 0 && !saveHeld) due.Now();
    else if (!(saveHeld && LinkReady())) due.Every(static_cast<Tick>(l->dwNewUserTick), m_Set.dwLoadTimeout);
  }
  return due.In();
}

void TFrontEngine::Connect() {
  if (!m_DBSocket->Active()) m_DBSocket->Connect(m_Set.sDBAddr, m_Set.nDBPort);
}

void TFrontEngine::OnMsg(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam) {
  switch (wParam1) {
    case TM_AddToLoadRcd: {
      std::unique_ptr<TLoadDBInfo> info(static_cast<TLoadDBInfo*>(pParam));
      const std::string user = info->sUserID, account = info->sAccount;
      bool added = false;
      {
        std::lock_guard<std::mutex> g(m_DBCriticalSection);
        added = m_LoadHumTempList.try_emplace({user, account}, std::move(info)).second;
      }
      if (added && m_Users) m_Users->AddKickFails(user, 1);
      if (!added)
        OutDebugLogF(">>Login: 3-2 %s %s already has a pending load; this login is dropped", account.c_str(),
                     user.c_str());
      break;
    }
    case TM_ReceivedData: {
      std::unique_ptr<std::string> bytes(static_cast<std::string*>(pParam));
      ExecBuffers(std::move(*bytes));
      SendMoreSaves();  // acknowledgements open the window
      break;
    }
    case TM_DBConnected:
      m_HandledGen = lParam2;
      m_Data.Reset();
      m_SkippedAtGood = m_Data.SkippedBytes();
      ResetSaveAcks();
      break;
    case TM_RecoveredRecords: {
      std::unique_ptr<std::vector<TRecoveryFile>> files(static_cast<std::vector<TRecoveryFile>*>(pParam));
      if (files) TakeRecoveredRecords(*files);
      break;
    }
    case TM_SaveWritten:
      SaveWritten(lParam2);
      SendMoreSaves();  // a stream of these would hold the idle tick back
      break;
    case TM_LoadPetRcd:
      AddPendingPetLoad(std::unique_ptr<TLoadPet>(static_cast<TLoadPet*>(pParam)));
      break;
    case TM_NotifyWhiteIPList:
      SendDBBuffer(DB_WHITEIPLIST, 0, 0, 0, 0, {});
      break;
    case TM_RefreshWhiteListIP:
      SendDBBuffer(DB_SENDREFIP, 0, 0, 0, 0, {});
      break;
    case TM_REFRESHBLACKINFO:
      SendDBBuffer(DB_REFRESHBLACKINFO, 0, 0, 0, 0, {});
      break;
    case TM_DBDisconnected: {
      m_Data.Reset();
      RequeueInFlight();
      RequeuePetsInFlight();
      RecoveredLinkLost();
      ResetSaveAcks();
      // Loads sent on the lost connection are sent again (within their time-out).
      std::lock_guard<std::mutex> g(m_DBCriticalSection);
      for (auto& [k, l] : m_LoadHumTempList)
        if (l->nReLoadCount < 0) l->nReLoadCount = 0;
      break;
    }
    default:
      break;
  }
}

void TFrontEngine::ExecBuffers(std::string&& bytes) {
  // The error lines the database server's frames cause are throttled as
  // its own (a peer that keeps sending what is refused).
  const std::string peer = "database server " + AddrText();
  TLogSourceScope source(peer, kLogErrorsOnly);
  try {
    m_Data.Feed(bytes.data(), bytes.size());
    TFrame f;
    while (m_Data.Next(f)) {
      m_SkippedAtGood = m_Data.SkippedBytes();
      ProcReceiveBuffer(f.Head<TDBMsgHeader>(),
                        std::string_view(reinterpret_cast<const char*>(f.Body), f.BodyLen));
    }
    if (m_Data.SkippedBytes() - m_SkippedAtGood > kMaxGarbageRun && m_DBSocket) {
      OutErrorLogF("[TFrontEngine] the database server sent %llu bytes without a sound frame; disconnected",
                   static_cast<unsigned long long>(m_Data.SkippedBytes() - m_SkippedAtGood));
      m_SkippedAtGood = m_Data.SkippedBytes();
      m_DBSocket->Close();
    }
  } catch (const std::exception& e) {
    OutErrorLog("TFrontEngine.OnReceived Err ", e);
  }
}

void TFrontEngine::ProcReceiveBuffer(const TDBMsgHeader& head, std::string_view body) {
  switch (head.nIdent) {
    case DBR_LOADHUMANRCD:
      if (head.nRecog == 1) DoLoadHumData(body);
      break;
    case DBR_SAVEHUMANRCD2:
      DoSaveAck(head, body);
      break;
    case DBR_QUERYCHRNAME:
      DoQueryChrName(head, body);
      break;
    case DBR_LOADPETRCD:
      DoLoadPetData(head, body);
      break;
    case DBR_NEWHERORCD:
      DoHeroResult(head, body, 1);
      break;
    case DBR_DELHERORCD:
      DoHeroResult(head, body, 2);
      break;
    case DBR_LOADHERORCD:
      DoLoadHeroData(head, body);
      break;
    default:
      break;
  }
}

void TFrontEngine::DoLoadHumData(std::string_view body) {
  OutDebugLogF(">>Login: new 5_1 datalen %zu", body.size());
  body = DBRecordBody(body, kHumDataSize);
  auto info = std::make_unique<TUserOpenInfo>();
  THumData& rec = info->HumanRcd.Data;
  if (!rec.fromstring(body)) {
    OutErrorLog("[TFrontEngine] loaded character record refused (damaged)");
    return;
  }
  if (RecoveredLoadAnswer(rec, false)) return;  // the answer of a recovered record's load
  // A recovered record of the character that holds no login (left by its
  // unanswered load) is weighed against this one; one found newer is
  // queued as a save, and the check below asks for the login again once
  // it is out, so the player plays on the newer record.
  RecoveredLoginAnswer(rec);
  std::string recUser = rec.sUserID.Get();
  std::string recAccount = rec.sAccount.Get();
  std::string recName = rec.sChrName.Get();
  // The record belongs to its account: the pending load of that account
  // takes it; pending loads of the character by other accounts are refused.
  // A record whose account the database server left empty answers the one
  // load of the character that is pending (the player's account is the
  // admitted one of its load); when loads of several accounts wait for the
  // character, nothing tells which of them it answers, and all are refused.
  std::unique_ptr<TLoadDBInfo> load;
  std::vector<std::unique_ptr<TLoadDBInfo>> foreign;
  {
    std::lock_guard<std::mutex> g(m_DBCriticalSection);
    bool sentLater = false;
    for (auto it = m_LoadHumTempList.lower_bound({recUser, std::string()});
         !sentLater && it != m_LoadHumTempList.end() && it->first.first == recUser; ++it)
      if (!it->second->boDummy && it->second->nReLoadCount < 0)
        for (const TSaveInFlight& f : m_SaveInFlight)
          if (f.Rcd->sUserID == recUser && f.nSeq > it->second->nSaveSeqAtLoad) sentLater = true;
    if (sentLater || SaveNotSentLocked(recUser)) {
      // A save of the character waits to be sent again (refused, or lost
      // with its connection), or went out again after the load did: this
      // record may be older than it. The load is asked for again once the
      // save is out.
      int n = 0;
      for (auto it = m_LoadHumTempList.lower_bound({recUser, std::string()});
           it != m_LoadHumTempList.end() && it->first.first == recUser; ++it)
        if (!it->second->boDummy && it->second->nReLoadCount < 0) {
          it->second->nReLoadCount = 0;
          ++n;
        }
      OutDebugLogF(">>Login: 5_3 %s,%s a save of it is not out yet; loaded again after it (%d)", recAccount.c_str(),
                   recUser.c_str(), n);
      return;
    }
    for (auto it = m_LoadHumTempList.lower_bound({recUser, std::string()});
         it != m_LoadHumTempList.end() && it->first.first == recUser;) {
      if (it->second->boDummy) {  // a dummy player's name query, not a load
        ++it;
        continue;
      }
      if (!load && (recAccount.empty() || it->first.second == recAccount))
        load = std::move(it->second);
      else
        foreign.push_back(std::move(it->second));
      it = m_LoadHumTempList.erase(it);
    }
    if (recAccount.empty() && load && !foreign.empty()) foreign.push_back(std::move(load));
    if (load) m_LoadsHandedOn.insert(recUser);
  }
  // On its way to the user engine until it is there (HoldRecord sees it).
  struct THandedOn {
    TFrontEngine& e;
    std::string user;
    bool on;
    ~THandedOn() {
      if (!on) return;
      std::lock_guard<std::mutex> g(e.m_DBCriticalSection);
      if (auto it = e.m_LoadsHandedOn.find(user); it != e.m_LoadsHandedOn.end()) e.m_LoadsHandedOn.erase(it);
    }
  } handedOn{*this, recUser, load != nullptr};
  for (auto& f : foreign) {
    OutDebugLogF(">>Login: 5_2 %s,%s,%s,%s", f->sAccount.c_str(), recAccount.c_str(), f->sUserID.c_str(),
                 recUser.c_str());
    // The asking account's lines (a client names the character it asks
    // for), not the database server's.
    if (recAccount.empty())
      OutErrorLogFromF("loaded character refused: no account", f->sAccount,
                       "[TFrontEngine] character %s refused for account %s: its record names no account and several "
                       "accounts wait for it",
                       recUser.c_str(), f->sAccount.c_str());
    else
      OutErrorLogFromF("loaded character refused: another account's", f->sAccount,
                       "[TFrontEngine] character %s refused for account %s: the record belongs to %s", recUser.c_str(),
                       f->sAccount.c_str(), recAccount.c_str());
  }
  if (!load) {
    if (foreign.empty()) OutDebugLogF(">>Login: 5 fail, time out;%s %s", recAccount.c_str(), recName.c_str());
    return;
  }
  OutDebugLogF(">>Login: 6 %s,%s,%s,%s", load->sAccount.c_str(), recAccount.c_str(), load->sUserID.c_str(),
               recUser.c_str());
  info->sUserID = load->sUserID;
  info->LoadUser = std::move(*load);
  if (m_LoadCopy) {
    // The character is in the world from now on, before its first save.
    TSaveRcd seen;
    seen.sAccount = info->LoadUser.sAccount;
    seen.sUserID = info->sUserID;
    seen.HumanRcd = info->HumanRcd;
    m_LoadCopy(seen);
  }
  if (m_Users) m_Users->AddUserOpenInfo(std::move(info));
}

void TFrontEngine::DoSaveAck(const TDBMsgHeader& head, std::string_view body) {
  std::string user = GbkToUtf8(DBBodyText(body));
  if (!m_AcksSeen) {
    m_AcksSeen = true;
    if (m_NoAcks.exchange(false))
      OutErrorLogF("[TFrontEngine] the database server at %s acknowledges saves again; a save is done once acknowledged",
                   AddrText().c_str());
  }
  bool found = false, again = false;
  std::vector<std::function<void()>> stored;
  {
    std::lock_guard<std::mutex> g(m_DBCriticalSection);
    for (auto it = m_SaveInFlight.begin(); it != m_SaveInFlight.end(); ++it) {
      if (it->Rcd->sUserID != user) continue;
      // Any answer shows the frames before this save were read.
      ReleaseProvedPetSaves(GetTickCount64(), it->nSeq);
      std::unique_ptr<TSaveRcd> rec = std::move(it->Rcd);
      if (!it->boWritten) --m_nUnwritten;
      UnpairInFlight(it);
      m_SaveInFlight.erase(it);
      rec->boWithNext = false;  // a retry goes alone
      found = true;
      if (head.nRecog == 1) {
        stored = std::move(rec->OnStored);
      } else {
        // Refused: sent again, unless a newer save of the character is queued
        // (which is stored for it).
        TSaveRcd* newer = nullptr;
        for (auto& f : m_SaveInFlight)
          if (f.Rcd->sUserID == user) newer = f.Rcd.get();
        for (auto& r : m_SaveRcdList)
          if (r->sUserID == user) newer = r.get();
        if (newer) HandOnStored(*rec, *newer);
        if (!newer) {
          ++rec->nReTryCount;
          m_SaveRetry.emplace_back(GetTickCount64() + m_Set.dwSaveRetryDelay, std::move(rec));
          again = true;
        }
      }
      if (!again) {
        if (head.nRecog == 1) ++m_SavesAcked;  // counted before the count drops
        --m_SaveCount;
      }
      break;
    }
  }
  for (auto& f : stored) f();
  if (!found) {
    if (m_DoneOnWrite > 0) {  // a late answer to a save that already counted as done
      --m_DoneOnWrite;
      OutDebugLogF("[TFrontEngine] save acknowledgement for %s: the save already counted as done", user.c_str());
    } else {
      OutErrorLogF("[TFrontEngine] save acknowledgement for %s matches no sent save", user.c_str());
    }
    return;
  }
  if (head.nRecog != 1)
    OutErrorLogF("[TFrontEngine] the database server refused the save of %s%s", user.c_str(),
                 again ? "; it is sent again" : "; a newer save replaces it");
}

void TFrontEngine::ResetSaveAcks() {
  m_AcksSeen = false;
  m_NoAcks = false;
  m_FirstSaveWrittenTick = 0;
  m_DoneOnWrite = 0;
}

void TFrontEngine::HandOnStored(TSaveRcd& from, TSaveRcd& to) {
  for (auto& f : from.OnStored) to.OnStored.push_back(std::move(f));
  from.OnStored.clear();
}

void TFrontEngine::UnpairInFlight(std::deque<TSaveInFlight>::iterator it) {
  // The save before it was the first of its pair: alone now, it does not
  // take another save along when it is queued again.
  if (it != m_SaveInFlight.begin() && std::prev(it)->Rcd && std::prev(it)->Rcd->boWithNext)
    std::prev(it)->Rcd->boWithNext = false;
}

void TFrontEngine::SaveWritten(std::uint64_t nSeq) {
  bool character = false;
  {
    std::lock_guard<std::mutex> g(m_DBCriticalSection);
    for (auto& p : m_SavePetInFlight)
      if (p.nSeq == nSeq) {
        p.dwWrittenTick = std::max<Tick>(GetTickCount64(), 1);
        return;  // a pet save: no acknowledgement to wait for
      }
    for (auto it = m_SaveInFlight.begin(); it != m_SaveInFlight.end(); ++it) {
      if (it->nSeq != nSeq) continue;
      character = true;
      if (!it->boWritten) --m_nUnwritten;
      it->boWritten = true;
      if (m_NoAcks.load()) {
        // Done for the queue, not stored: nothing tells that the database
        // server took it, so what waits for it being stored never runs.
        UnpairInFlight(it);
        m_SaveInFlight.erase(it);
        ++m_SavesWritten;  // before the count drops, as below
        ++m_DoneOnWrite;
        --m_SaveCount;
      }
      break;
    }
  }
  if (character && m_FirstSaveWrittenTick == 0) m_FirstSaveWrittenTick = std::max<Tick>(GetTickCount64(), 1);
}

void TFrontEngine::CheckSaveAcks(Tick now) {
  if (m_AcksSeen || m_NoAcks.load() || m_FirstSaveWrittenTick == 0) return;
  if (TickSince(now, m_FirstSaveWrittenTick) < (m_StopDraining.load() ? kStopAckWaitMs : kSaveAckWaitMs)) return;
  // The protocol defines no reply to a save: this server sends none.
  m_NoAcks = true;
  int n = 0;
  {
    std::lock_guard<std::mutex> g(m_DBCriticalSection);
    for (auto it = m_SaveInFlight.begin(); it != m_SaveInFlight.end();) {
      if (!it->boWritten) {
        ++it;
        continue;
      }
      UnpairInFlight(it);
      it = m_SaveInFlight.erase(it);
      // Counted as written before it leaves the count: a reader that sees
      // the queue empty sees every save it held among the written ones.
      ++m_SavesWritten;
      ++m_DoneOnWrite;
      --m_SaveCount;
      ++n;
    }
  }
  OutErrorLogF("[TFrontEngine] the database server at %s sent no save acknowledgement within %llu ms of a save: it is "
               "taken as not acknowledging, and a save is done once written to the connection (%d now done); a "
               "written save is not known to be stored, so nothing that waits for a stored save (a recovered "
               "record's file) is carried out on it",
               AddrText().c_str(), static_cast<unsigned long long>(kSaveAckWaitMs), n);
}

void TFrontEngine::RequeueInFlight() {
  std::lock_guard<std::mutex> g(m_DBCriticalSection);
  while (!m_HeroSaveHeld.empty()) {
    m_SaveRcdList.push_front(std::move(m_HeroSaveHeld.back()));
    m_HeroSaveHeld.pop_back();
    ++m_SaveCount;
  }
  if (m_SaveInFlight.empty()) return;
  OutErrorLogF("[TFrontEngine] %zu character saves not yet done at disconnect; queued again",
               m_SaveInFlight.size());
  while (!m_SaveInFlight.empty()) {
    m_SaveRcdList.push_front(std::move(m_SaveInFlight.back().Rcd));
    m_SaveInFlight.pop_back();
  }
  m_nUnwritten = 0;
}

bool TFrontEngine::SaveWindowOpen() const {
  // Until the database server has acknowledged a save on this connection a
  // written save holds no place: the protocol defines no reply, and a server
  // that sends none must not see the saves held back until it is told apart.
  const std::size_t held = m_AcksSeen ? m_SaveInFlight.size() : m_nUnwritten;
  return held < kMaxSavesInFlight;
}

void TFrontEngine::SendMoreSaves() {
  if (!LinkReady()) return;
  {
    std::lock_guard<std::mutex> g(m_DBCriticalSection);
    if (m_SaveRcdList.empty() || !SaveWindowOpen()) return;
  }
  ProcessSaves();
}

void TFrontEngine::ProcessDBServer() {
  try {
    ProcessRecovered();
    ProcessSaves();
    ProcessLoads();
    ProcessPets();
  } catch (const std::exception& e) {
    OutErrorLog("TFrontEngine.ProcessDBServer 2;", e);
  }
}

void TFrontEngine::ProcessSaves() {
  if (!LinkReady()) return;  // kept queued until the database server is back
  Tick now = GetTickCount64();
  CheckSaveAcks(now);
  // Each entry one write: a save, or the two saves of a pair.
  std::vector<std::vector<std::pair<std::uint64_t, const TSaveRcd*>>> batch;
  std::vector<std::unique_ptr<TSaveRcd>> heroes;
  {
    std::lock_guard<std::mutex> g(m_DBCriticalSection);
    while (!m_SaveRetry.empty() && m_SaveRetry.front().first <= now) {
      m_SaveRcdList.push_back(std::move(m_SaveRetry.front().second));
      m_SaveRetry.pop_front();
    }
    // Held before the send, so neither the acknowledgement nor the write
    // report can come first; only this thread removes held saves. A pair
    // goes out whole when the window has room for its first save: a crash
    // or a full window never sends one side of a move without the other.
    while (!m_SaveRcdList.empty() && SaveWindowOpen()) {
      std::unique_ptr<TSaveRcd> r = std::move(m_SaveRcdList.front());
      m_SaveRcdList.pop_front();
      if (r->nHeroFlag != 0) {  // hero requests go their own way, once
        --m_SaveCount;
        heroes.push_back(std::move(r));
        continue;
      }
      batch.emplace_back();
      for (;;) {
        const bool withNext = r->boWithNext && !m_SaveRcdList.empty() && m_SaveRcdList.front()->nHeroFlag == 0;
        const TSaveRcd* p = r.get();
        m_SaveInFlight.push_back({std::move(r), ++m_SaveSeq, false});
        ++m_nUnwritten;
        batch.back().emplace_back(m_SaveSeq, p);
        if (!withNext) break;
        r = std::move(m_SaveRcdList.front());
        m_SaveRcdList.pop_front();
      }
    }
  }
  for (auto& write : batch) {
    std::string frames;
    std::vector<std::uint64_t> seqs;
    for (auto& [seq, r] : write) {
      frames += BuildDBFrame(DB_SAVEHUMANRCD2, r->nSessionID, r->Quit ? 1 : 0, 0, 0,
                             DBTextBody(r->HumanRcd.Data.asstring()));
      seqs.push_back(seq);
    }
    m_DBSocket->Send(std::move(frames), [this, seqs = std::move(seqs)] {
      for (std::uint64_t n : seqs) PostMsg(TM_SaveWritten, n, nullptr);
    });
  }
  for (auto& h : heroes) {
    SendHeroRequest(*h);
    if (h->nHeroFlag != kHeroRcdSave) continue;  // only saves wait for their acknowledgement
    std::lock_guard<std::mutex> g(m_DBCriticalSection);
    m_HeroSaveHeld.push_back(std::move(h));
  }
}

void TFrontEngine::ProcessLoads() {
  Tick now = GetTickCount64();
  std::vector<std::unique_ptr<TLoadDBInfo>> dead;
  std::vector<TLoadDBInfo*> held;
  {
    std::lock_guard<std::mutex> g(m_DBCriticalSection);
    for (auto it = m_LoadHumTempList.begin(); it != m_LoadHumTempList.end();) {
      TLoadDBInfo& l = *it->second;
      // Behind a save that has not gone out, while the link is up: its
      // time-out starts once the save is out (the first time only).
      if (l.boSaveHeld && !l.boSaveWaitOver && l.nReLoadCount >= 0 && LinkReady() && SaveNotSentLocked(l.sUserID))
        l.dwNewUserTick = static_cast<std::int64_t>(now);
      // Behind an outside write of its record (short): not timed out.
      if (l.nReLoadCount >= 0 && LinkReady() && m_RecordHolds.count(l.sUserID) != 0)
        l.dwNewUserTick = static_cast<std::int64_t>(now);
      if (now - static_cast<Tick>(l.dwNewUserTick) > m_Set.dwLoadTimeout || l.nReLoadCount > m_Set.nMaxReLoadCount) {
        dead.push_back(std::move(it->second));
        it = m_LoadHumTempList.erase(it);
        continue;
      }
      if (l.nReLoadCount >= 0) held.push_back(&l);
      ++it;
    }
  }
  for (auto& d : dead) {
    OutDebugLogF(">>Login 4_1 Fail,Time out;%s %s", d->sAccount.c_str(), d->sUserID.c_str());
    // The client would wait for ever: its gate closes its connection (a
    // dummy player has none).
    // The account's line: a client can ask again and again for a
    // character the database server does not answer for.
    OutErrorLogFromF("login dropped: not loaded", d->sAccount,
                     "[TFrontEngine] login of character %s (account %s) dropped: not loaded within %llu ms (%d tries); "
                     "the client's connection is closed",
                     d->sUserID.c_str(), d->sAccount.c_str(), static_cast<unsigned long long>(m_Set.dwLoadTimeout),
                     d->nReLoadCount);
    if (d->boDummy || d->nSocket < 0) continue;
    if (IGateOutput* out = GateOutput())
      out->AddGateBuffer(d->nGateIdx, MakeGateFrame(static_cast<std::uint16_t>(GM_CLOSE), d->nSocket, d->nGSocketIdx, 0));
  }
  // Only this thread removes entries, so the held pointers stay sound.
  for (TLoadDBInfo* l : held) {
    {
      std::lock_guard<std::mutex> g(m_DBCriticalSection);
      if (m_RecordHolds.count(l->sUserID) != 0) continue;  // loaded once the outside write is done
    }
    // Its record from a recovery file goes first.
    if (RecoveryHolds(l->sUserID)) continue;
    std::string holder;
    if (m_Users && m_Users->OnlinePlayerAccount(l->sUserID, holder)) {
      if (holder != l->sAccount) {
        // Only the account that plays the character may push it out.
        OutErrorLogFromF("login refused: character online for another account", l->sAccount,
                         "[TFrontEngine] login of account %s refused: character %s is online for account %s",
                         l->sAccount.c_str(), l->sUserID.c_str(), holder.c_str());
        DropPendingLoad(l->sUserID, l->sAccount);  // l is gone now
        continue;
      }
      int fails = m_Users->AddKickFails(l->sUserID, 0);
      m_Users->KickPlayObjectEx(l->sUserID, 0);
      ++l->nReLoadCount;
      OutDebugLogF(">>Login 4_2 Fail,顶号;%s %s %d", l->sAccount.c_str(), l->sUserID.c_str(), fails);
      continue;
    }
    if (InSaveRcdList(l->sUserID)) {
      // Not a failed try: the save goes out as soon as the link takes it,
      // and while the link is up the wait does not eat the load's time.
      if (!l->boSaveHeld)
        OutDebugLogF(">>Login 4_3 Fail,In save list;%s %s", l->sAccount.c_str(), l->sUserID.c_str());
      l->boSaveHeld = true;
      continue;
    }
    // Sent once the database server is back (or timed out); a dummy player
    // whose name is not checked needs no database server.
    if (!LinkReady() && !(l->boDummy && m_Set.boCheckDummyName)) continue;
    if (l->boSaveHeld) {
      // Its time-out starts now that nothing stands before it; once only,
      // or a database server that takes the save and drops the connection
      // (or refuses it) again and again would hold the login for ever.
      l->boSaveHeld = false;
      if (!l->boSaveWaitOver) {
        l->boSaveWaitOver = true;
        l->dwNewUserTick = static_cast<std::int64_t>(GetTickCount64());
      }
    }
    OutDebugLogF(">>Login 4 登陆;%s %s", l->sAccount.c_str(), l->sUserID.c_str());
    if (l->boDummy) {
      if (QueryChrName(*l, l->sChrName)) {
        std::unique_ptr<TLoadDBInfo> load;
        if (TakePendingLoad(l->sUserID, &l->sAccount, load)) CreateDummyPlayer(std::move(load));
      } else {
        l->nReLoadCount = -1;
      }
      continue;
    }
    l->nSaveSeqAtLoad = m_SaveSeq;
    LoadHumRcdFromDB(*l);
    l->nReLoadCount = -1;
  }
}

bool TFrontEngine::HoldRecord(const std::string& sUserID) {
  std::lock_guard<std::mutex> g(m_DBCriticalSection);
  const auto load = m_LoadHumTempList.lower_bound({sUserID, std::string()});
  if (load != m_LoadHumTempList.end() && load->first.first == sUserID) return false;
  if (m_LoadsHandedOn.count(sUserID) != 0 || SaveNotSentLocked(sUserID)) return false;
  if (m_RecoveryPending.count(sUserID) != 0) return false;
  for (const TSaveInFlight& f : m_SaveInFlight)
    if (f.Rcd && f.Rcd->sUserID == sUserID) return false;
  m_RecordHolds.insert(sUserID);
  return true;
}

void TFrontEngine::ReleaseRecord(const std::string& sUserID) {
  {
    std::lock_guard<std::mutex> g(m_DBCriticalSection);
    const auto it = m_RecordHolds.find(sUserID);
    if (it == m_RecordHolds.end()) return;
    m_RecordHolds.erase(it);
  }
  Wake();  // a load held behind it goes out now
}

void TFrontEngine::LoadHumRcdFromDB(const TLoadDBInfo& load) {
  OutDebugLogF(">>Login: 5_0 %s", load.sAccount.c_str());
  TLoadHuman req;
  req.sAccount = load.sAccount;
  req.sChrName = load.sUserID;
  req.sUserAddr = load.sIPaddr;
  req.nSessionID = load.nSessionID;
  req.boAutoLogin = load.boAutoLogin;
  SendDBBuffer(DB_LOADHUMANRCD, 0, 0, 0, 0, EncodeLoadHuman(req));
  OutDebugLogF(">>Login: 5_1 %s,%s", load.sAccount.c_str(), load.sUserID.c_str());
}

}  // namespace quarn
