#pragma once
// The custom magic editor's page "自定义配置" (tsCustom): the custom record
// (cfg_magiccustom.xls row) of a custom skill. Head (mode, power source,
// zone bans, ...), item conditions with their popup, three hints, the
// target group with its four target pages, and nineteen effect sub-pages
// (地图事件 .. 召唤, Attr属性, 附加Buff) shown by the skill's mode.
//
// The editor form owns one page object and calls it at five points:
//   Build()           once, after the form made tsCustom, edtMagName3 and
//                     cbbWarrior (the page adds every other control)
//   PrepareAttrList() at each load, after the catalogues were loaded
//   Load(d)           after the other pages were filled (a default skill
//                     hides the tab)
//   Check(d, why)     before anything of any page is copied: false names
//                     the page and control of the first bad field
//   Save(d)           after the basic page was copied (the name comes
//                     from Magic.MagName); nothing for a default skill
// Stored "#" fields are read by position: an empty field keeps the later
// ones in place ("#20": no first value, second 20). Only the mode's
// sub-pages are filled and written; the other texts are written empty.
// Pick lists are handed over as whole entries ("id.name"), so a name with
// a blank or a comma stays one entry; ids the catalogues do not know are
// dropped on fill.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace quarn {
class TForm;
}

namespace quarn::magicedit {

class TMagicData;

inline constexpr std::size_t kCustomSubPages = 19;

class TCustomConfigPage {
 public:
  explicit TCustomConfigPage(TForm& form) : m_form(form) {}
  TCustomConfigPage(const TCustomConfigPage&) = delete;
  TCustomConfigPage& operator=(const TCustomConfigPage&) = delete;

  void Build();
  void Load(const TMagicData& d);
  bool Check(const TMagicData& d, std::string& why);
  void Save(TMagicData& d);

  // Empties every control of the page (the tab's visibility stays).
  void Clear();
  // The attribute pick list from the catalogue as it stands (each load of
  // the editor; a missing sheet turns the pick list into a typed id).
  void PrepareAttrList();

 private:
  TForm& F() { return m_form; }
  void BuildHead();
  void BuildItems();
  void BuildTargets();
  void BuildSubPages();
  void BuildAttrBuff();

  void ClearSubPage(std::size_t page);
  void ShowModePages(int mode);
  void Mark(std::size_t page);
  void LoadTargets(const TMagicData& d);
  void LoadSubPages(const TMagicData& d, int mode);
  void LoadAttrBuff(const TMagicData& d, int mode);
  void SaveTargets(TMagicData& d);
  void SaveSubPages(TMagicData& d, int mode);

  // Handlers.
  void cbbCMTypeChange();
  void cbbTargetModeChange();
  void btnAddItemClick();
  void btnItemOKClick();
  void btnItemCancelClick();
  void cbbItemDecTypeExit();
  void btnDelItemClick();
  void btnAddAttrClick();
  void btnAttrOKClick();
  void btnAttrCancelClick();
  void btnDelAttrClick();
  void chkBuffHideNPCClick();
  void btnAddBuffClick();
  void btnDelBuffClick();

  TForm& m_form;
  std::array<bool, kCustomSubPages> m_tag{};  // a kind page showed its first entry
  // The unseen ninth column of the attribute grid: what follows an entry's
  // eighth field, one per grid row below the header (kept out of the grid
  // so it is neither shown nor edited, and moves with its row).
  std::vector<std::string> m_attrTails;
};

}  // namespace quarn::magicedit
