// The dispatcher of the text variables and its installation.
#include "script/textvars/TextVars.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/records/NpcTextScan.h"
#include "magic/formula/Formulation.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/VariablesList.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/ScriptPlayer.h"
#include "script/textvars/ParamForms.h"
#include "script/textvars/TextVarRows.h"

namespace quarn {

namespace {

// The names that are in the name table but have no resolver: each attempt
// writes the dispatcher's line and keeps the tag.
constexpr int kNoResolverFirst = 40, kNoResolverLast = 45;

void NoResolverRow(TVarCtx& c) {
  OutScriptLogF("Normnpc.GetVariableText Error %s 不在常量列表内", c.name.c_str());
}

// Add overwrites, so when two families give a row for the same code, the one called later wins.
// The order of the calls is thus part of the result, and the loop at the end claims its codes
// whatever was added before.
TVarRowTable BuildRows() {
  TVarRowTable t;
  AddServerRows(t);
  AddAbilityRows(t);
  AddFixedRows(t);
  AddWornTags(t);
  AddBagTags(t);
  AddGuildTags(t);
  AddStateTags(t);
  AddServerTags(t);
  AddMapTags(t);
  for (int code = kNoResolverFirst; code <= kNoResolverLast; ++code) t.Add(code, NoResolverRow);
  return t;
}

// Hooks and the world: replaced ones are kept, since a substitution that
// read one may still be running on another thread.
template <class T>
class THookSlot {
 public:
  // The mutex orders writers only; readers take the pointer without it. Each stored value stays in
  // m_all for the life of the slot, so memory grows a little with every call and Set suits
  // installation rather than frequent use.
  void Set(T fn) {
    std::lock_guard<std::mutex> g(m_mu);
    // Only types that can be tested as bool, such as std::function, can clear the slot by an empty
    // value. TTextVarWorld has no such test and is always stored, even with all its members empty.
    if constexpr (std::is_constructible_v<bool, T>) {
      if (!fn) {
        m_cur.store(nullptr, std::memory_order_release);
        return;
      }
    }
    m_all.push_back(std::make_unique<const T>(std::move(fn)));
    // The release store pairs with the acquire in Get, so a reader that sees the pointer also sees
    // the finished object.
    m_cur.store(m_all.back().get(), std::memory_order_release);
  }
  // nullptr until something is set or after it was cleared; otherwise the pointer stays valid
  // after a later Set.
  const T* Get() const { return m_cur.load(std::memory_order_acquire); }

 private:
  std::mutex m_mu;
  std::vector<std::unique_ptr<const T>> m_all;
  std::atomic<const T*> m_cur{nullptr};
};

THookSlot<THeroVarText> g_hero;
THookSlot<TPetVarText> g_pet;
THookSlot<TParamVarText> g_param;
THookSlot<TNpcVarText> g_npcClass;
THookSlot<TTextVarWorld> g_textVarWorld;

// Folds ASCII letters only, independent of the locale, so the bytes of multi-byte characters in a
// name pass unchanged.
std::string UpperName(const std::string& s) {
  std::string out = s;
  for (char& ch : out)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return out;
}

std::int32_t PetMaxCount() {
  const TGameConfig* cfg = g_DataConfig.Get();
  // Without a configuration one pet is assumed, so only slot 0 passes the range check in
  // CommonVariableText.
  return cfg ? cfg->nPetMaxCount : 1;
}

// The subject of a script run: the player object behind the script view.
TPlayObject* SubjectOf(IScriptPlayer* player) {
  if (!player) return nullptr;
  IWorldPlayer* w = player->WorldPlayer();
  return w ? w->AsPlayObject() : nullptr;
}

// The power formulas read a variable for the caster.
class TFormulaTextVars final : public IFormulaTextVars {
 public:
  std::string GetVariableText(TBaseObject* actor, std::string_view sText) override {
    auto* play = dynamic_cast<TPlayObject*>(actor);
    // For an actor that is no player the result is empty, not the text with its tags left in.
    if (!play) return {};
    return GetLineVariableText(nullptr, *play, std::string(sText));
  }
};
TFormulaTextVars g_formulaVars;

}  // namespace

const TVarRowTable& VarRows() {
  // Built on first use; the language makes this initialisation run once even when several threads
  // arrive together.
  static const TVarRowTable table = BuildRows();
  return table;
}

std::int32_t GetPetsNo(const TPlayObject& play, std::string_view sName, std::string& sIdx) {
  sIdx.clear();
  // Index 4 is the character after "$PET": "$PET3.LEVEL" gives 3. sIdx is filled even when the
  // result is -1, so "$PETS" yields "S" and -1. The test for 'X' expects an upper-cased name.
  if (sName.size() < 5) return -1;
  const char ch = sName[4];
  sIdx.assign(1, ch);
  if (ch == 'X') return play.m_nCurPetIdx;
  if (ch >= '0' && ch <= '9') return ch - '0';
  return -1;
}

namespace {

bool CommonVariableText(TNormNpc* npc, TPlayObject& play, std::string& sMsg, const std::string& sVariable) {
  const std::string name = UpperName(sVariable);
  TVarCtx c{npc, play, sMsg, name};
  if (name.find("$H.") != std::string::npos) {
    const THeroVarText* hero = g_hero.Get();
    // A hero form ends here in either case: with no hook, or one that returns false, the tag is
    // replaced by nothing and the name table is not asked.
    if (!hero || !(*hero)(c)) Splice(c, {});
    return c.changed;
  }
  if (name.find("$PET") != std::string::npos) {
    std::string sIdx;
    const std::int32_t n = GetPetsNo(play, name, sIdx);
    // The current slot comes from a player field and may lie outside the range, so it is checked
    // like a typed digit. A slot that fails, or a hook that returns false, lets the name go on to
    // the table below.
    if (n >= 0 && n < PetMaxCount()) {
      const TPetVarText* pet = g_pet.Get();
      if (pet && (*pet)(c, n, sIdx)) return c.changed;
    }
  }
  const TVariablesList* vars = g_VariablesList.load(std::memory_order_acquire);
  const int code = vars ? vars->Probe(name) : 0;
  // A name with a code never reaches the parametric forms, even if the code has no row; its tag
  // then simply stays. Before the name table is loaded every name counts as unknown.
  if (code != 0) {
    const std::int64_t t0 = GetTickNs();
    if (TVarRow row = VarRows().Find(code)) row(c);
    CalcGetVariableText(code, static_cast<std::uint64_t>(GetTickNs() - t0));
    return c.changed;
  }
  if (const TParamVarText* param = g_param.Get()) (*param)(c);
  return c.changed;
}

}  // namespace

bool GetVariableText(TNormNpc* npc, TPlayObject& play, std::string& sMsg, const std::string& sVariable) {
  bool changed = CommonVariableText(npc, play, sMsg, sVariable);
  // The class hook gets the name in its original letter case and stands left of the ||, so it runs
  // even when the common part already changed the text. With no NPC, as for the power formulas, it
  // is skipped.
  if (npc)
    if (const TNpcVarText* own = g_npcClass.Get()) changed = (*own)(*npc, play, sMsg, sVariable) || changed;
  return changed;
}

std::string GetLineVariableText(TNormNpc* npc, TPlayObject& play, const std::string& sMsg) {
  // Most lines carry no tag, and this test spares them the scan.
  if (sMsg.find("<$") == std::string::npos) return sMsg;
  return ParseNpcTextEx(
      sMsg, [&](std::string& t, const std::string& name) { return GetVariableText(npc, play, t, name); },
      npc ? std::string_view(npc->m_sCharName) : std::string_view("power formula"));
}

void SetTextVarWorld(TTextVarWorld world) { g_textVarWorld.Set(std::move(world)); }

std::int32_t TextVarUserCount() {
  const TTextVarWorld* w = g_textVarWorld.Get();
  // Both the world and the single function are tested, since calling an empty std::function
  // throws.
  return w && w->UserCount ? w->UserCount() : 0;
}

TPlayObject* TextVarPlayerByUserID(const std::string& sUserID) {
  const TTextVarWorld* w = g_textVarWorld.Get();
  // An empty user ID finds nobody and is not passed on.
  return w && w->PlayerByUserID && !sUserID.empty() ? w->PlayerByUserID(sUserID) : nullptr;
}

std::int32_t TextVarOffLineCount() {
  const TTextVarWorld* w = g_textVarWorld.Get();
  return w && w->OffLineCount ? w->OffLineCount() : 0;
}

std::int64_t TextVarServerStartTime() {
  const TTextVarWorld* w = g_textVarWorld.Get();
  return w && w->ServerStartTime ? w->ServerStartTime() : 0;
}

void SetHeroVarText(THeroVarText fn) { g_hero.Set(std::move(fn)); }
void SetPetVarText(TPetVarText fn) { g_pet.Set(std::move(fn)); }
void SetParamVarText(TParamVarText fn) { g_param.Set(std::move(fn)); }
void SetNpcClassVarText(TNpcVarText fn) { g_npcClass.Set(std::move(fn)); }

void InstallTextVars() {
  SetNpcVariableTextEx([](TNormNpc& npc, IScriptPlayer* player, std::string& text, const std::string& sTag) {
    TPlayObject* play = SubjectOf(player);
    // Without a player object behind the view the text is left untouched and reported as
    // unchanged.
    return play ? GetVariableText(&npc, *play, text, sTag) : false;
  });
  // The formulas receive the address of a static object, so it outlives every use during the run.
  SetFormulaTextVars(&g_formulaVars);
  InstallParamForms();
  SetHeroVarText(&HeroFormVariableText);
  SetPetVarText(&PetFormVariableText);
}

}  // namespace quarn
