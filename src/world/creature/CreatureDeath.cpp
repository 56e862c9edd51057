// Death, revival and ghosts: Die in its three fenced sections, ReAlive,
// OnReAlive and MakeGhost. All of it runs on the world thread of the
// creature's map; MakeGhost called from another thread posts itself there.
#include <exception>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "engine/drops/MonDrops.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/BaseObjectOwned.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"
#include "world/maps/Event.h"

namespace quarn {

namespace {

template <class F>
bool DieSection(const char* text, F&& f) {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    OutErrorLog(text, e);
  } catch (...) {
    OutErrorLog(text);
  }
  return false;
}

TBaseObject* LiveOrNull(TBaseObject* o) { return ValidCret(o) ? o : nullptr; }

// Runs f with the creature on its own world thread: at once when this is
// that thread, else posted there (nothing runs when it is gone by then).
void OnOwnThread(TBaseObject* o, std::function<void(TBaseObject*)> f) {
  if (o->IsOnOwnerThread())
    f(o);
  else
    o->RunOnOwnerThread(std::move(f));
}

// Runs a label for a player creature with the given creatures as arguments,
// on the player's own world thread.
void CallLabel(TBaseObject* player, const std::string& sLabel, std::vector<std::string> args = {}) {
  if (!player || !player->PlayerCore()) return;
  OnOwnThread(player, [sLabel, args = std::move(args)](TBaseObject* p) {
    if (IPlayerCore* pc = p->PlayerCore()) pc->FuncNpcCallArgs(sLabel, args);
  });
}

// A monster's killer, as the drop rolls see it (players answer themselves).
class TCreatureDropKiller final : public IDropKiller {
 public:
  explicit TCreatureDropKiller(TBaseObject* c) : m_c(c) {}
  bool IsPlayer() const override { return false; }
  std::int32_t KillMonDropRate() const override { return 0; }
  std::int32_t MonDropRate() const override { return 0; }
  std::int32_t DropPoint() const override { return 0; }
  std::int32_t Level() const override { return m_c->Abil().GetLevel(); }
  std::string PickDropItemName() const override { return {}; }
  void SetPickDropItemName(const std::string&) override {}
  void SetTempBoolean(bool) override {}
  bool FuncNpcCall(const std::string&, const std::string&, void*) override { return false; }
  IVarActor* VarActor() override { return nullptr; }

 private:
  TBaseObject* m_c;
};

// A team fight's points for the guild of a killer whose victim is in a
// guild too, and how far the map hears the new score.
constexpr std::int32_t kTeamFightWinPoint = 100;
constexpr std::int32_t kTeamFightCryRange = 1000;

// The map's score line after a team-fight kill, shouted at the victim's
// cell when the victim is still on the map it died on.
void CryTeamFightScore(TBaseObject* dead, TEnvirnoment* envir, const std::string& sMsg) {
  if (dead->m_PEnvir != envir || envir == nullptr) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  envir->CryCry(RM_CRY, dead->m_nCurrX, dead->m_nCurrY, kTeamFightCryRange, cfg->btCryMsgFColor,
                static_cast<std::uint8_t>(cfg->btCryMsgBColor), sMsg, std::string(), nullptr);
}

// A death on a team-fight map: the victim's guild counts the death; when the
// last hitter and the victim both have a guild, the hitter's guild wins the
// points and the map hears "- winner:points  loser:points". The hitter's
// guild is read on the hitter's own thread, the line cried on the victim's.
void TeamFightDeath(TBaseObject* dead) {
  ICreatureGuild* deadGuild = dead->m_MyGuild;
  if (deadGuild == nullptr) return;
  deadGuild->TeamFightWhoDead(dead->m_sCharName);
  TBaseObject* hiter = LiveOrNull(dead->m_LastHiter);
  if (hiter == nullptr) return;
  const std::string sLoser = deadGuild->GuildName() + ':' + std::to_string(deadGuild->ContestPoint());
  const TObjNodeInfor deadIdent = dead->FStru;
  TEnvirnoment* envir = dead->m_PEnvir;
  OnOwnThread(hiter, [sLoser, deadIdent, envir](TBaseObject* h) {
    ICreatureGuild* g = h->m_MyGuild;
    if (g == nullptr) return;
    g->TeamFightWhoWinPoint(h->m_sCharName, kTeamFightWinPoint);
    const std::string sMsg = "- " + g->GuildName() + ':' + std::to_string(g->ContestPoint()) + "  " + sLoser;
    TBaseObject* d = CretFromIdent(deadIdent);
    if (!ValidCret(d)) return;
    OnOwnThread(d, [envir, sMsg](TBaseObject* o) { CryTeamFightScore(o, envir, sMsg); });
  });
}

// A status timer that is running ends at the next expiry pass.
void EndSoon(std::int32_t& t) {
  if (t != 0) t = 1;
}

}  // namespace

void TBaseObject::Die() {
  if (m_boSuperMan) return;
  bool boScatter = false;
  m_boDeath = true;
  m_dwDeathTick = static_cast<std::int64_t>(GetTickCount64());

  // ---- section 1: statuses, spawn entry, death effect, master ----
  DieSection("[Exception] TBaseObject::Die 1", [&] {
    if (GetNewPosionTime(POISON_DECHEALTH) != 0) {
      DelNewPosionTime(POISON_DECHEALTH);
      m_wStatusTimeArr[POISON_DECHEALTH] = 1;
      m_poisonDecHealthObj = nullptr;
    }
    if (GetNewPosionTime(POISON_DAMAGEARMOR) != 0) {
      DelNewPosionTime(POISON_DAMAGEARMOR);
      m_wStatusTimeArr[POISON_DAMAGEARMOR] = 1;
    }
    for (int i : {POISON_STONE, STATE_STONE, POISON_COOL, POISON_SPIDER}) EndSoon(m_wStatusTimeArr[i]);
    if (GetNewPosionTime(POISON_PURPLE) != 0) DelNewPosionTime(POISON_PURPLE);
    for (int i : {BUFF_PARALYSIS, BUFF_SILENCE, BUFF_STETTLEDOWN, POISON_LOWATTACK}) EndSoon(m_wStatusTimeArr[i]);
    if (m_wStatusTempTimeArr[TEMP_VERTIGO].nTime > 0) m_wStatusTempTimeArr[TEMP_VERTIGO].nTime = 1;
    m_nIncSpell = 0;
    m_nIncHealth = 0;
    m_nIncHealing = 0;
    if (m_MonGen) CreatureDeathWorld().MonGenDeath(this);
    if (m_nDieEffID > 0 && m_PEnvir && m_PEnvir->EventManage) {
      auto ev = std::make_unique<TEvent>(m_PEnvir, m_nCurrX, m_nCurrY, ET_TimeNum,
                                         static_cast<std::uint32_t>(std::max(m_nDieEffTime, 0)), true, 0, 0, 0, -1);
      ev->m_nEffectId = m_nDieEffID;
      ev->m_nEffectNum = m_nDieEffNum;
      m_PEnvir->EventManage->AddEvent(std::move(ev));
    }
    TBaseObject* master = LiveOrNull(m_Master);
    if (!master) return;
    m_sDieMonMasterName = master->NameCopy();  // it may be renamed on its own thread meanwhile
    const bool masterIsPlayer = master->IsPlayerCharacter() && master->PlayerCore();
    bool flowerJade = false;
    if (masterIsPlayer && m_wStatusTempTimeArr[TEMP_FLOWERTRANJADE].nTime > 0) {
      auto& st = m_wStatusTempTimeArr[TEMP_FLOWERTRANJADE];
      st.nTime = st.nValue = st.nParam = 0;
      if (m_Buff) m_Buff->DelBuff(BUFF_FLOWERTRANJADE);
      flowerJade = true;
    }
    // The master's part runs on the master's world thread.
    const bool slaveCar = m_boSlaveCar, kuafu = IsKuaFu(), hero = CheckHero(), pet = CheckPet();
    const bool cart = m_nType == CRET_CARMON;
    const std::string name = m_sCharName, id = m_sUserID;
    const std::int32_t skill = m_MonSkillID;
    OnOwnThread(master, [=](TBaseObject* m) {
      IPlayerCore* mp = m->IsPlayerCharacter() ? m->PlayerCore() : nullptr;
      if (!mp) return;
      if (flowerJade && m->GetFightSlaveCount() == 0) {
        m->m_wStatusTempTimeArr[TEMP_FLOWERTRANJADE].nTime = 0;
        mp->SetRecal();
        if (kuafu) m->Msg().SendDefMessage(MS_KUAFU_BUFFCHANGE, 0, 0, 0, 0, "{\"buff\":2,\"dura\":0}");
      }
      if (slaveCar) {
        mp->ChangeSysVar(32, 0);
        mp->ChangeSysVar(33, 0);
      }
      IPlayerDeathSide* ms = m->DeathSide();
      if (!hero && !cart) {
        if (ms) ms->SetSlavebbName(name);
        m->Msg().SendDefMessage(SM_DOGDIE, 0, 0, skill, 0, "");
        if (!pet) mp->FuncNpcCallArgs("@SelfKillSlave", {id});
      }
      if (cart) {
        if (ms) ms->SetSlavebbName(name);
        mp->FuncNpcCallArgs("@SelfKillSlave", {id});
      }
    });
  });

  // ---- section 2: killer, experience, scripts, target followers ----
  DieSection("[Exception] TBaseObject::Die 2", [&] {
    const TGameConfig* sayCfg = g_DataConfig.Get();
    const bool boMonSay = sayCfg && sayCfg->boMonSayMsg;
    if (m_wRaceServer != 0) {
      // A hitter or killer on another world thread is not read here: a
      // player is reached by posts on his own thread; a pet there earns
      // nothing (its owner is its thread's to read).
      if (boMonSay) MonsterSayMsg(HereOrNull(m_LastHiter), s_Die);
      if (m_btCarType != 0) m_Master = CreatureDeathWorld().PlayerByAccount(m_MasterUserID);
      TBaseObject* killer = nullptr;
      TBaseObject* expPet = nullptr;
      if (TBaseObject* e = LiveOrNull(m_ExpHitter); e && e->IsPlayerCharacter()) killer = e;
      if (TBaseObject* h = LiveOrNull(m_LastHiter)) {
        if (h->IsPlayerCharacter()) {
          if (!killer) killer = h;
        } else if (HereOrNull(h) && h->IsOwnedByPlayer()) {
          if (h->m_rootOwner == killer) expPet = h;
          if (!killer) {
            expPet = h;
            killer = h->m_rootOwner;
          }
        }
      }
      const bool ownedByPlayer = IsOwnedByPlayer();
      const std::int32_t lv = static_cast<std::int16_t>(uAbil->GetLevel());
      if (killer) {
        // The killer's records, experience and labels run on the killer's
        // own world thread; it may stand on another map than its victim.
        TBaseObject* master = LiveOrNull(m_Master);
        const std::string name = m_sCharName, id = m_sUserID;
        const std::string masterName = master ? master->m_sCharName : std::string();
        const std::int32_t x = m_nCurrX, y = m_nCurrY;
        const std::int64_t fightExp = m_dwFightExp;
        const bool boss = CheckBoss(), cart = m_btCarType != 0, withPet = expPet != nullptr;
        const bool hasMaster = master != nullptr;
        const TObjNodeInfor victim = FStru;
        OnOwnThread(killer, [=](TBaseObject* k) {
          IPlayerDeathSide* ks = k->DeathSide();
          TBaseObject* self = victim.IsZero() ? nullptr : CretFromIdent(victim);
          if (ks) {
            ks->SetKillMon(name, x, y, lv);
            const std::string owner = ks->GroupOwnerName();
            if (!owner.empty())
              if (TBaseObject* o = LiveOrNull(CreatureDeathWorld().PlayerByName(owner)))
                OnOwnThread(o, [name](TBaseObject* p) {
                  if (IPlayerDeathSide* s = p->DeathSide()) s->SetGroupKillMonName(name);
                });
          }
          if (ownedByPlayer) {
            if (ks) ks->SetKillSlave(name, "");
          } else {
            const std::int64_t exp = k->CalcGetExp(lv, fightExp, boss);
            if (ks) ks->GainExp(exp, self, withPet);
          }
          if (hasMaster) {
            if (ks) ks->SetKillSlave("", masterName);
            CallLabel(k, "@KillSlave", {id});
            if (cart) CallLabel(k, "@CarDie", {id});
          } else {
            if (ks) ks->SetParamBaseObj(self);
            CallLabel(k, "@KillMon", {id});
          }
        });
        if (boss) CreatureDeathWorld().BossDie(this, killer);
        if (m_PEnvir && m_PEnvir->IsCheapStuff()) {
          // The map's quests of this monster are copied here, on the map's
          // thread; the killer's group is read on his thread and each
          // player's quest flags on his own.
          std::vector<TMapQuestInfo> quests = m_PEnvir->QuestsFor(name, "");
          if (!quests.empty())
            OnOwnThread(killer, [quests = std::move(quests)](TBaseObject* k) {
              auto questFor = [&quests](TBaseObject* p, bool boGrouped) {
                OnOwnThread(p, [quests, boGrouped](TBaseObject* q) {
                  if (TCellCreature* npc = TEnvirnoment::QuestNPCOf(quests, q, boGrouped))
                    CreatureDeathWorld().QuestClick(npc, q);
                });
              };
              IPlayerDeathSide* ks = k->DeathSide();
              if (ks && !ks->GroupOwnerName().empty()) {
                for (const std::string& member : ks->GroupMemberNames()) {
                  TBaseObject* p = LiveOrNull(CreatureDeathWorld().PlayerByName(member));
                  if (!p) continue;
                  questFor(p, !(p == k && !p->m_boDeath));
                }
              }
              questFor(k, false);
            });
        }
      }
      if (expPet && !ownedByPlayer) OnOwnThread(expPet, [lv](TBaseObject* p) { p->GainSlaveExp(lv); });
      if (m_btCarType != 0)
        if (TBaseObject* m = LiveOrNull(m_Master); m && m->IsPlayerCharacter()) CallLabel(m, "@LoserCar", {m_sUserID});
    }
    // A monster that killed a player speaks of it.
    if (boMonSay && m_wRaceServer == 0)
      if (TBaseObject* h = HereOrNull(m_LastHiter)) h->MonsterSayMsg(this, s_KillHuman);
    // A player's death goes to the game log with its last hitter (one that
    // went to another thread is not read here).
    if (IsPlayerCharacter()) CreatureDeathWorld().HumDie(this, HereOrNull(m_LastHiter));
    if (m_Owned && m_Owned->m_CMFlowList) {
      for (const std::string& id : *m_Owned->m_CMFlowList) {
        TBaseObject* holder = G_CretIdent ? G_CretIdent->GetObj(id) : nullptr;
        if (ValidCret(holder)) holder->DelTargetCreat(this);
      }
      m_Owned->m_CMFlowList->clear();
    }
  });

  // ---- section 3: drops, team fight, kill hook, announcements ----
  DieSection("[Exception] TBaseObject::Die 3", [&] {
    const TGameConfig* cfg = g_DataConfig.Get();
    const TMapFlag* flag = m_PEnvir ? &m_PEnvir->Flag : nullptr;
    const bool noDropMap = flag && flag->boNODROPITEM;
    TBaseObject* receiver = nullptr;
    if (flag && !flag->boFightZone && !flag->boFight4Zone) {
      // The receiver is read here only while this thread owns it: one that
      // stands on another world thread keeps its own master, its drop rates
      // and labels out of the roll, and is reached by posts alone.
      receiver = LiveOrNull(m_ExpHitter);
      if (receiver && receiver->IsOnOwnerThread() && LiveOrNull(receiver->m_Master)) receiver = receiver->m_Master;
      const bool receiverHere = receiver && receiver->IsOnOwnerThread();
      if (m_wRaceServer != 0) {
        if (receiver && !receiverHere)
          OutDebugLogF("[Die] %s: its killer %s stands on another world thread; its drops are rolled without it",
                       m_sCharName.c_str(), receiver->m_sUserID.c_str());
        if (m_nPreviewMonDropItemCount < 1) RollMonDrops(receiverHere ? receiver : nullptr);
        DropUseItems(receiver);
        const bool canScatter = !LiveOrNull(m_Master) && !m_boNoItem && !noDropMap;
        if (canScatter && !m_boAnimal) boScatter = ScatterBagItems(receiver);
        if (canScatter && m_wRaceServer >= 50) ScatterGolds(receiver);
      } else if (!IsKuaFu() && !m_boNoItem && !noDropMap) {
        bool boProtected = false;
        IPlayerDeathSide* side = DeathSide();
        if (TUserItem* charm = side ? side->SpEquipItem() : nullptr; charm && charm->GetwIndex() > 0 && !m_boNoRelive) {
          TDropStdItem def;
          if (CreatureDeathWorld().GetStdItem(charm->GetwIndex(), def) && def.Shape == 2) {
            side->SendDelItems(*charm);
            TDropLogRec rec;
            rec.nIdent = LOG_BagDropRec;
            rec.nMakeIndex = charm->GetMakeIndex();
            rec.nItemIdx = charm->GetwIndex();
            rec.nCount = std::max(charm->GetnOverLap(), 1);
            rec.sNote = "60类物品死亡防爆消失";
            rec.sMakeIndex = charm->GetsMakeIndex();
            rec.sItemText = UserItemAsString(charm, true);
            rec.Actor = this;
            CreatureDeathWorld().ItemLog(rec);
            side->DelSpEquipItem();
            boProtected = true;
          }
        }
        Owned().m_sDieDropList.clear();
        if (!boProtected && cfg) {
          if (receiver) {
            if ((cfg->boKillByHumanDropUseItem && receiver->m_wRaceServer == 0) ||
                (cfg->boKillByMonstDropUseItem && receiver->m_wRaceServer != 0))
              boScatter = DropUseItems(nullptr);
          } else {
            boScatter = DropUseItems(nullptr);
          }
          if (cfg->boDieScatterBag && cfg->nKuafuServer == 0 &&
              (!cfg->boUnDropByMonKill || !receiver || !receiver->CheckMon()))
            boScatter = ScatterBagItems(nullptr) || boScatter;
          if (cfg->boDieDropGold) ScatterGolds(nullptr);
        }
      }
      if (boScatter && receiver) {
        if (receiver->IsPlayerCharacter())
          CallLabel(receiver, "@ScatterBagItems", {m_sUserID});
        else if (TBaseObject* m = receiver->IsOnOwnerThread() ? LiveOrNull(receiver->m_Master) : nullptr;
                 m && m->IsPlayerCharacter())
          CallLabel(m, "@ScatterBagItems", {m_sUserID});
      }
    }
    if (flag && flag->boFight3Zone) {
      ++m_nFightZoneDieCount;
      TeamFightDeath(this);
    }
    if (flag && flag->boOnKillMob && m_wRaceServer != 0 && LiveOrNull(m_LastHiter)) {
      auto onKill = [this](TBaseObject* o) {
        if (o->IsPlayerCharacter())
          CallLabel(o, "@OnKillMob", {m_sUserID});
        else if (TBaseObject* m = o->IsOnOwnerThread() ? LiveOrNull(o->m_Master) : nullptr;
                 m && m->IsPlayerCharacter())
          CallLabel(m, "@OnKillMob", {m_sUserID});
      };
      if (TBaseObject* e = LiveOrNull(m_ExpHitter))
        onKill(e);
      else
        onKill(m_LastHiter);
    }
    uAbil->SetHp(0);
    HealthSpellChanged(0, 0, 0);
    if (m_wDelayTransparent == 1) {
      m_wDelayTransparent = 2;
    } else if (m_wStatusTempTimeArr[TEMP_TRANSPARENT].nTime > 0) {
      m_wStatusTempTimeArr[TEMP_TRANSPARENT].nTime = 0;
      m_boObMode = m_boHideMode = m_boHideModeEX = false;
      if (m_Buff) m_Buff->DelBuff(BUFF_TRANSPARENT);
      uMsg->SendRefMsg(RM_TURN, m_btDirection, m_nCurrX, m_nCurrY, 0, "");
    }
    if (CheckMon()) m_RealboFixedHideMode = false;
    uMsg->SendRefMsg(RM_DEATH, m_btDirection, m_nCurrX, m_nCurrY, 1, "");
    if (CheckHero()) {
      CreatureDeathWorld().SaveHeroRcd(this);
    } else {
      m_Master = nullptr;
      FActorLock = false;
    }
  });
}

void TBaseObject::ReAlive() { ReAliveEff(0); }

void TBaseObject::ReAliveEff(std::int32_t nUserEfft) {
  m_GuildWarDie = false;
  m_boDeath = false;
  if (uAbil->GetHP() <= 0) uAbil->SetHp(14);
  const bool player = IsPlayerCharacter();
  if (player) m_Player->FuncNpcCall("@Revival");
  m_dwRevivalTick = GetTickCount64();
  uMsg->SendRefMsg(RM_ALIVE, 0, 0, 0, 0, "", nUserEfft);
  if (!player) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg && cfg->nKuafuServer == 1)
    uMsg->SendDefMessage(MS_KUAFU_REALIVETIME, 0, 0, 0, 0, std::to_string(uAbil->GetHP()));
  if (m_Player->IsKuafu())
    if (IPlayerDeathSide* s = DeathSide()) s->KuafuSendReAlive();
  RecalcAbilitys(true);
  OnReAlive();
}

void TBaseObject::OnReAlive() {
  if (!m_PEnvir) return;
  const TMapFlag& f = m_PEnvir->Flag;
  if (f.nNoReviveX <= 0) return;
  if (std::max(std::abs(m_nCurrX - f.nNoReviveX), std::abs(m_nCurrY - f.nNoReviveY)) > f.nNoReviveR) return;
  for (std::int32_t i = 1; i <= 3; ++i) {
    std::int32_t x = 0, y = 0;
    GetEdgePosition(x, y, f.nNoReviveX, f.nNoReviveY, f.nNoReviveR + i);
    if (x != 0 || y != 0) {
      OutDebugLogF(">>1>>%s %s %d %d", m_sCharName.c_str(), m_sMapName.c_str(), x, y);
      uMsg->SendMsg(this, RM_CDM_MAPMOVE, 1, x, y, 1000, m_sMapName);
      return;
    }
  }
  OutDebugLogF(">>2>>%s %s %d %d", m_sCharName.c_str(), m_sMapName.c_str(), 0, 0);
  uMsg->SendMsg(this, RM_CDM_MAPMOVE, 1, 0, 0, 1000, m_sMapName);
}

void TBaseObject::MakeGhost() {
  {
    // Asked of its owner: another thread never reads the creature's map.
    IEnvirThread* t = HomeThread();
    TThreadPool* pool = t ? t->WorkerPool() : nullptr;
    if (pool && TThreadPool::CurrentPool() != pool) {
      // The ghost flag belongs to the map's thread: the call runs there and
      // looks at it there (a second post finds the ghost and does nothing).
      PostToOwner([](TBaseObject* o) { o->MakeGhost(); });
      return;
    }
  }
  if (m_boGhost) return;
  std::int32_t code = 0;
  try {
    // Stale handles resolve to nothing from here on; the object itself stays
    // valid (a ghost) until the delayed free, so slaves still see their
    // master's ghost tick.
    finalize();
    code = 2;
    m_dwGhostTick = GetTickCount64();
    if (m_PEnvir) DisappearA();
    code = 3;
    if (CheckHero()) CreatureDeathWorld().SaveHeroRcd(this);
    code = 4;
    code = 5;
    if (m_Owned && m_Owned->m_CMFlowList) {
      for (const std::string& id : *m_Owned->m_CMFlowList) {
        TBaseObject* holder = G_CretIdent ? G_CretIdent->GetObj(id) : nullptr;
        if (ValidCret(holder)) holder->DelTargetCreat(this);
      }
      m_Owned->m_CMFlowList->clear();
    }
    if (m_PEnvir) ClearVisibleObj();
    Setm_boGhost(true);
    if (IsPlayerCharacter())
      if (IPlayerDeathSide* s = DeathSide()) s->RetractAllPets();
    m_BaseObjectGhostFlag = code;
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("TBaseObject.MakeGhost %d %d", code, 0), e);
  }
}

void TBaseObject::RollMonDrops(TBaseObject* receiver) {
  TDropMonster mon;
  mon.sCharName = m_sCharName;
  mon.nDropSet = m_nDropSet;
  mon.pMapRate = m_PEnvir ? &m_PEnvir->Flag.AddValueRate : nullptr;
  mon.pObject = this;
  TCreatureDropKiller monsterKiller(receiver ? receiver : this);
  IDropKiller* k = receiver ? dynamic_cast<IDropKiller*>(receiver) : nullptr;
  if (!k && receiver) k = &monsterKiller;
  CreatureDeathWorld().RollMonsterDrops(mon, k);
  auto& bag = Owned().m_ItemList;
  for (auto& it : mon.Items)
    if (it) bag.push_back(std::move(it));
  m_nGold += mon.nGold;
}

}  // namespace quarn
