#pragma once
// The custom magic editor's page "特效展示" (tsSkill): the effect groups of
// the current skill (how the client plays it: launch, flying and hit
// effects), one group shown at a time, chosen in "特效组ID"; groups are
// added (the model hands out their ids) and deleted (the group whose id is
// the skill's own goes last). Only the group on show is read back by 保存;
// a deleted group leaves the list at once and the sheet, its chain and the
// skill at the next 保存. The page also shows the skill's sound ids.
//
// The editor form owns it: Build once the page, its name mirror
// `edtMagName4` and the job mirror `cbbJob4` exist; Load with every skill
// shown; Check, then Save, from 保存 (Check names page and control of a bad
// number; Save never refuses).
#include <cstdint>
#include <functional>
#include <string>

namespace quarn {

class TForm;

namespace magicedit {
class TMagicData;
}

class TEffectShowPage {
 public:
  // `current`: the editor's current skill (null when none).
  TEffectShowPage(TForm& form, std::function<magicedit::TMagicData*()> current)
      : m_form(form), m_current(std::move(current)) {}

  void Build();
  // Empties the page and shows the skill, its first group on show.
  void Load(const magicedit::TMagicData& d);
  // False, with the reason, when the group on show holds a bad number.
  bool Check(std::string& why) const;
  // Writes the group on show into the skill (nothing when none is shown).
  void Save(magicedit::TMagicData& d) const;

  std::int32_t ShownGroup() const { return m_iSkillGroupID; }

 private:
  void Clear();
  void ClearDetail();
  void ShowGroup(const magicedit::TMagicData& d, std::int32_t id);
  void cbbGroupIDChange();
  void btnAddGroupClick();
  void btnDelGroupClick();

  TForm& m_form;
  std::function<magicedit::TMagicData*()> m_current;
  std::int32_t m_iSkillGroupID = 0;  // the group on show (0: none)
};

}  // namespace quarn
