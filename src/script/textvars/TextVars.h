#pragma once
// The NPC text variables: the dispatcher that turns one "<$NAME>" tag into
// the value of its variable for a player (GetVariableText), the line
// substitution built on the tag scan, and their installation into the
// label runner (pages and script lines) and the power formulas.
//
// Threads: a substitution runs on the thread of the subject's map and
// reads the subject's fields directly; the row table and the name table
// are built once and only read.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quarn {

class TNormNpc;
class TPlayObject;
struct TVarCtx;

// TNormNpc.GetVariableText: one variable name as the scan passed it
// ("$USERNAME", any letter case); true when the text changed.
bool GetVariableText(TNormNpc* npc, TPlayObject& play, std::string& sMsg, const std::string& sVariable);
// The text with every tag replaced for the player (GetLineVariableText).
std::string GetLineVariableText(TNormNpc* npc, TPlayObject& play, const std::string& sMsg);

// GetPetsNo: the pet slot a pet form names (its fifth character: a digit,
// or "X" for the current slot); -1 when there is none. sIdx gets that
// character.
std::int32_t GetPetsNo(const TPlayObject& play, std::string_view sName, std::string& sIdx);

// TNormNpc.GetHeroVariableText: one hero form ("$H.LEVEL", upper-cased)
// resolved with the hero as subject; failures of a row are caught and
// logged. TNormNpc.GetPetsVariableText: one pet form ("$PET0.LEVEL") of a
// pet, sIdx the slot character the tag carries. Both: true when the text
// changed.
class TBaseObject;
bool GetHeroVariableText(TNormNpc* npc, TPlayObject& hero, std::string& sMsg, const std::string& sVariable);
bool GetPetsVariableText(TBaseObject& pet, std::string& sMsg, const std::string& sVariable, const std::string& sIdx);
// The dispatcher's hooks for them (installed by InstallTextVars): the
// subject's live hero, and the pet of a slot of the subject's pet manager.
bool HeroFormVariableText(TVarCtx& c);
bool PetFormVariableText(TVarCtx& c, std::int32_t nSlot, const std::string& sIdx);

// What the rows read of the world beyond the subject; set by the start-up
// (none set: no players online, nobody found).
struct TTextVarWorld {
  std::function<std::int32_t()> UserCount;
  std::function<TPlayObject*(const std::string& sUserID)> PlayerByUserID;  // online players
  std::function<std::int32_t()> OffLineCount;    // players in offline play
  std::function<std::int64_t()> ServerStartTime;  // Unix seconds; 0: unknown
};
void SetTextVarWorld(TTextVarWorld world);
std::int32_t TextVarUserCount();
TPlayObject* TextVarPlayerByUserID(const std::string& sUserID);
std::int32_t TextVarOffLineCount();
std::int64_t TextVarServerStartTime();

// The families resolved elsewhere: the hero forms (true: the subject has a
// live hero and the hook resolved the tag; false: the tag is removed), the
// pet forms (true: the subject has a pet manager and the form was handled;
// false: the name goes on to the name table) and the parametric forms of
// names no table holds. Unset: no hero, no pet manager, no parametric form.
using THeroVarText = std::function<bool(TVarCtx& c)>;
using TPetVarText = std::function<bool(TVarCtx& c, std::int32_t nSlot, const std::string& sIdx)>;
using TParamVarText = std::function<void(TVarCtx& c)>;
void SetHeroVarText(THeroVarText fn);
void SetPetVarText(TPetVarText fn);
void SetParamVarText(TParamVarText fn);
// The NPC classes' own variables, run after the common ones (the officials'
// castle and guild tags); true when it changed the text. Unset: none.
using TNpcVarText = std::function<bool(TNormNpc& npc, TPlayObject& play, std::string& sMsg,
                                       const std::string& sVariable)>;
void SetNpcClassVarText(TNpcVarText fn);

// Installs the substitution into the label runner and the power formulas
// (the start-up; idempotent).
void InstallTextVars();

}  // namespace quarn
