/*
 * Installs the spell subsystem into the running program and takes it out again. The start-up calls
 * Create by name, and names this layer doesn't handle go on to the wrapped service object.
 * Creating the skill settings also installs a creature world whose calls are answered from those
 * settings, the magic registry and the spell caster. Creating the caster hooks it into custom
 * magics, map events and the making of creatures. The global pointers are shared with the readers,
 * so the teardown withdraws what was installed before the objects behind it go.
 */
#include "magic/MagicServices.h"

#include "engine/startup/OtherServicesRelay.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/records/MagicRegistry.h"
#include "magic/buff/Buff.h"
#include "magic/custom/CustomMagic.h"
#include "magic/skillcfg/SkillCfgManager.h"
#include "magic/skillcfg/SkillSideTables.h"
#include "magic/spell/MagicManager.h"
#include "magic/spell/SpRingMagic.h"
#include "magic/spell/BuiltinBranches.h"
#include "magic/spell/SpellStrikeHooks.h"
#include "magic/spell/ServantBranches.h"
#include "magic/spell/SupportBranches.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CreatureWorld.h"
#include "world/creature/StrikeEvents.h"

namespace quarn {

namespace {

// The creature core reads skill settings through its world services; the
// other services of that interface keep their defaults until their
// subsystems install theirs.
class TMagicCreatureWorld final : public ICreatureWorld {
 public:
  // Skill and setting numbers are narrowed to 16 bits on the way, so they must fit in 0..65535;
  // the level passes unchanged.
  std::int32_t SkillCfgValue(std::int32_t nSkill, std::int32_t nSetting, std::int32_t nLevel) override {
    return SkillCfg(static_cast<std::uint16_t>(nSkill), static_cast<std::uint16_t>(nSetting), nLevel);
  }
  // Copies four fields of the registry's record and leaves the rest of magic as the caller set it.
  // Without a registry or a matching skill it returns false and changes nothing.
  bool FindMagic(std::int32_t nSkillID, TCombatMagic& magic) override {
    const TMagicRegistry* reg = ProcessMagicRegistry();
    const TMagic* m = reg ? reg->FindMagic(nSkillID) : nullptr;
    if (!m) return false;
    magic.sMagicName = m->sMagicName;
    magic.btMcType = m->btMcType;
    magic.btEffect = m->btEffect;
    magic.btEffectType = m->btEffectType;
    return true;
  }
  bool SkillDecAcDun(const std::string& sSkillName, TSkillDecACDunInfo& rule) override {
    return FindSkillDecAcDun(sSkillName, rule);
  }
  bool MagPushFuncCall(TBaseObject* pushed, TBaseObject* pusher, std::int32_t nMagicId, bool boFlag,
                       std::int32_t nType) override {
    return TMagicManager::MagPushFuncCall(pushed, pusher, nMagicId, boFlag, static_cast<std::uint8_t>(nType));
  }
  std::int64_t RingMagicProtect(TBaseObject* defender, TBaseObject* attacker, std::int64_t nDamage) override {
    return g_SpRingMagic.RingMagicProtect(defender, attacker, nDamage);
  }
  void MagMakePrivateTransparent(TBaseObject* obj, std::int64_t nTime) override {
    if (TMagicManager* m = MagicManager.load()) m->MagMakePrivateTransparent(obj, nTime);
  }
  // With no caster the damage comes back unchanged, so a hit still counts while the caster doesn't
  // exist.
  std::int64_t DamageBubbleDefence(TBaseObject* defender, std::int64_t nDamage) override {
    TMagicManager* m = MagicManager.load();
    return m ? m->DamageBubbleDefence(defender, nDamage) : nDamage;
  }
  void ClacCurseDoll(TBaseObject* struck, TBaseObject* hiter, std::int64_t nDamage) override {
    if (TMagicManager* m = MagicManager.load()) m->ClacCurseDoll(struck, hiter, nDamage);
  }
  void DelaySkill(TBaseObject* cret, const std::string& sMsg) override {
    if (TMagicManager* m = MagicManager.load()) m->DelaySkill(cret, sMsg);
  }
  void ClacThrunderThornsDmg(TBaseObject* defender, TBaseObject* attacker) override {
    if (TMagicManager* m = MagicManager.load()) m->ClacThrunderThornsDmg(defender, attacker);
  }
  std::int64_t ClacFlowerTranWoodDmg(TBaseObject* defender, TBaseObject* attacker, std::int64_t nDamage) override {
    TMagicManager* m = MagicManager.load();
    return m ? m->ClacFlowerTranWoodDmg(defender, attacker, nDamage) : 0;
  }
  std::int32_t ExtraHeal(TBaseObject* player) override {
    TMagicManager* m = MagicManager.load();
    return m ? m->ExtraHeal(player) : 0;
  }
  void MakePosionVal(TBaseObject* hiter, TBaseObject* struck, std::int64_t nDamage, std::int32_t nSkillID) override {
    if (TMagicManager* m = MagicManager.load()) m->MakePosionVal(hiter, struck, nDamage, nSkillID);
  }
};

class TMagicServices final : public TOtherServicesRelay {
 public:
  using TOtherServicesRelay::TOtherServicesRelay;
  // The global creature world may point at m_World, which dies with this object. It is cleared
  // only if it still is ours, so a world installed later by someone else stays.
  ~TMagicServices() override {
    if (&CreatureWorld() == &m_World) SetCreatureWorld(nullptr);
    FreeMagicManager();
    FreeSkillCfg();
  }

  void Create(std::string_view object) override {
    if (object == "g_SkillCfgManager") {
      // A repeated create keeps the existing settings object, so pointers already read from the
      // global stay good.
      if (!g_SkillCfgManager.load())
        g_SkillCfgManager.store(new TSkillCfgManager(ProgramPath("SkillConfig.conf").string()));
      SetCreatureWorld(&m_World);
      return;
    }
    if (object == "MagicManager") {
      if (!MagicManager.load()) {
        auto* mm = new TMagicManager();
        InstallSupportBranches(*mm);
        InstallBuiltinBranches(*mm);
        InstallServantBranches(*mm);
        // Published after the three branch installs, so a reader that finds the pointer set gets a
        // caster with its branches in place.
        MagicManager.store(mm);
      }
      // custom magics (ids above 1200) and the spells' part of map events
      SetCustomMagicCaster(&CustomMagicManager());
      // Built once and kept here; the global receives a plain pointer, so m_StrikeHooks must
      // outlive its registration.
      if (!m_StrikeHooks) m_StrikeHooks = MakeSpellStrikeHooks(CustomMagicManager());
      SetEventStrikeHooks(m_StrikeHooks.get());
      // every creature made from now on carries a buff table
      SetCreatureBuffFactory(&MakeBuffTable);
      return;
    }
    Inner().Create(object);
  }
  void Free(std::string_view object) override {
    if (object == "g_SkillCfgManager") {
      SetCreatureWorld(nullptr);
      FreeSkillCfg();
      return;
    }
    Inner().Free(object);
  }

 private:
  // The stop runs after the world threads have ended: no reader is left.
  static void FreeSkillCfg() { delete g_SkillCfgManager.exchange(nullptr); }
  // Withdraws the three hooks first, so no new call can enter through them while the caster is
  // deleted. The exchange leaves null behind, which makes a second call harmless.
  static void FreeMagicManager() {
    SetEventStrikeHooks(nullptr);
    SetCustomMagicCaster(nullptr);
    SetCreatureBuffFactory(nullptr);
    delete MagicManager.exchange(nullptr);
  }

  TMagicCreatureWorld m_World;
  std::unique_ptr<IEventStrikeHooks> m_StrikeHooks;
};

}  // namespace

std::unique_ptr<IOtherServices> MakeMagicServices(std::unique_ptr<IOtherServices> inner) {
  return std::make_unique<TMagicServices>(std::move(inner));
}

}  // namespace quarn
