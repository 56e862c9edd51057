// The page "座标范围" (group nCoordinateRange): the safe zone size and the
// map points players are sent to (red-name village and its death return
// point, the emergency return point, the cross-server return point and the
// start point of each job).
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "admin/paramform/game/GameConfigForm.h"
#include "admin/paramform/game/PlayerRulePages.h"
#include "admin/skill/SkillPageKit.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/globals/NumberText.h"

namespace quarn {

namespace coordinate_page {

using G = TGameConfig;
using K = TCtlKind;
using S = TParamStore;

// The range a start point takes when its box holds no number.
constexpr std::int32_t kStartRangeWhenNoNumber = 3;

// One message serves both red-name map boxes; the control name passed to Refuse tells which of the
// two was empty.
constexpr const char* kRedHomeRefused = "红名村地图设置错误！！！";
constexpr const char* kHomeRefused = "应急回城地图设置错误！！！";
constexpr const char* kMapNameControlRefused = "地图名称不能含有控制字符";

// A spin bound to one TGameConfig member. #member passes the member's own spelling as the
// setting's name, so renaming the member changes that string too. The bounds 1 to 2000 hold for
// the safe zone and start point sizes as well as for the map coordinates.
#define QUARN_COORD_SPIN(ctl, parentBox, cap, member) \
  {.name = ctl, .kind = K::Spin, .parent = parentBox, .caption = cap, .field = SettingField<&G::member>(#member), \
   .min = 1, .max = 2000}
// The how argument picks when the text is taken: S::Live during editing, S::AtSave in the save
// step at the end of this page.
#define QUARN_COORD_MAP(ctl, parentBox, member, how) \
  {.name = ctl, .kind = K::Edit, .parent = parentBox, .caption = "地图:", .field = SettingField<&G::member>(#member), \
   .store = how}

// The three range edits have no field and fill = false. BuildCoordinateRangePage fills them by the
// names in kBornRows and stores them through rangeField, so a further range edit needs a row there
// as well.
constexpr TParamControl kCoordinate[] = {
    {.name = "GroupBoxSafeZone", .kind = K::Group, .parent = "TabSheet1", .caption = "安全区范围"},
    QUARN_COORD_SPIN("EditSafeZoneSize", "GroupBoxSafeZone", "大小:", nSafeZoneSize),
    {.name = "GroupBoxStartPoint", .kind = K::Group, .parent = "TabSheet1", .caption = "新人出生点范围",
     .visible = false},
    QUARN_COORD_SPIN("EditStartPointSize", "GroupBoxStartPoint", "范围:", nStartPointSize),
    {.name = "GroupBoxRedHome", .kind = K::Group, .parent = "TabSheet1", .caption = "红名村"},
    QUARN_COORD_MAP("EditRedHomeMap", "GroupBoxRedHome", sRedHomeMap, S::AtSave),
    QUARN_COORD_SPIN("EditRedHomeX", "GroupBoxRedHome", "座标X:", nRedHomeX),
    QUARN_COORD_SPIN("EditRedHomeY", "GroupBoxRedHome", "座标Y:", nRedHomeY),
    {.name = "GroupBoxRedDieHome", .kind = K::Group, .parent = "TabSheet1", .caption = "红名死亡回城点"},
    QUARN_COORD_MAP("EditRedDieHomeMap", "GroupBoxRedDieHome", sRedDieHomeMap, S::AtSave),
    QUARN_COORD_SPIN("EditRedDieHomeX", "GroupBoxRedDieHome", "座标X:", nRedDieHomeX),
    QUARN_COORD_SPIN("EditRedDieHomeY", "GroupBoxRedDieHome", "座标Y:", nRedDieHomeY),
    {.name = "GroupBoxHome", .kind = K::Group, .parent = "TabSheet1", .caption = "应急回城点"},
    QUARN_COORD_MAP("EditHomeMap", "GroupBoxHome", sHomeMap, S::Live),
    QUARN_COORD_SPIN("EditHomeX", "GroupBoxHome", "座标X:", nHomeX),
    QUARN_COORD_SPIN("EditHomeY", "GroupBoxHome", "座标Y:", nHomeY),
    {.name = "GroupBoxKuafuHome", .kind = K::Group, .parent = "TabSheet1", .caption = "跨服回城"},
    // Shown trimmed by the fill step below, taken as typed at save.
    {.name = "KuafuHomeMapName", .kind = K::Edit, .parent = "GroupBoxKuafuHome", .caption = "地图:",
     .field = SettingField<&G::sKuafuHomeMap>("sKuafuHomeMap"), .store = S::AtSave, .fill = false},
    QUARN_COORD_SPIN("KuafuHomeX", "GroupBoxKuafuHome", "座标X:", nKuafuHomeX),
    QUARN_COORD_SPIN("KuafuHomeY", "GroupBoxKuafuHome", "座标Y:", nKuafuHomeY),
    {.name = "GroupBoxBornPoint", .kind = K::Group, .parent = "TabSheet1", .caption = "新人三职业出生点"},
    QUARN_COORD_MAP("edtBorn_WarMap", "GroupBoxBornPoint", sWarHomeMap, S::Live),
    QUARN_COORD_SPIN("seBorn_WarMapX", "GroupBoxBornPoint", "坐标X:", nWarHomeX),
    QUARN_COORD_SPIN("seBorn_WarMapY", "GroupBoxBornPoint", "坐标Y:", nWarHomeY),
    {.name = "edtWarXYRange", .kind = K::Edit, .parent = "GroupBoxBornPoint", .caption = "范围:", .fill = false},
    QUARN_COORD_MAP("edtBorn_WizMap", "GroupBoxBornPoint", sWizHomeMap, S::Live),
    QUARN_COORD_SPIN("seBorn_WizMapX", "GroupBoxBornPoint", "坐标X:", nWizHomeX),
    QUARN_COORD_SPIN("seBorn_WizMapY", "GroupBoxBornPoint", "坐标Y:", nWizHomeY),
    {.name = "edtWizXYRange", .kind = K::Edit, .parent = "GroupBoxBornPoint", .caption = "范围:", .fill = false},
    QUARN_COORD_MAP("edtBorn_TaoMap", "GroupBoxBornPoint", sTaoHomeMap, S::Live),
    QUARN_COORD_SPIN("seBorn_TaoMapX", "GroupBoxBornPoint", "坐标X:", nTaoHomeX),
    QUARN_COORD_SPIN("seBorn_TaoMapY", "GroupBoxBornPoint", "坐标Y:", nTaoHomeY),
    {.name = "edtTaoXYRange", .kind = K::Edit, .parent = "GroupBoxBornPoint", .caption = "范围:", .fill = false},
};

#undef QUARN_COORD_SPIN
#undef QUARN_COORD_MAP

// One job's start point: its map edit, X and Y spins, range edit and the
// range setting.
struct TBornRow {
  // These names must match rows of kCoordinate letter for letter, since Row looks up the map, X
  // and Y controls by text.
  const char* map;
  const char* x;
  const char* y;
  const char* range;
  // Held here because the range edit's own row has no field; the born handler passes its address
  // along with the parsed number.
  TSettingAccess rangeField;
};

// The order War, Wiz, Tao is shared with the ranges array in the fill step, which pairs the two by
// index. Moving a row here alone would show one job's range in another job's box.
constexpr TBornRow kBornRows[] = {
    {"edtBorn_WarMap", "seBorn_WarMapX", "seBorn_WarMapY", "edtWarXYRange",
     SettingField<&G::nWarXYRange>("nWarXYRange")},
    {"edtBorn_WizMap", "seBorn_WizMapX", "seBorn_WizMapY", "edtWizXYRange",
     SettingField<&G::nWizXYRange>("nWizXYRange")},
    {"edtBorn_TaoMap", "seBorn_TaoMapX", "seBorn_TaoMapY", "edtTaoXYRange",
     SettingField<&G::nTaoXYRange>("nTaoXYRange")},
};

// Returns a reference into kCoordinate, which lives as long as the program, so the field addresses
// taken from it by the born handler stay valid.
const TParamControl& Row(std::string_view name) {
  for (const TParamControl& c : kCoordinate)
    if (name == c.name) return c;
  // Reached when kBornRows names a control that kCoordinate lacks. The lookup runs inside the
  // handler, so such a slip shows at an edit of a start point and not while the page is built.
  throw std::logic_error("coordinate page: no row " + std::string(name));
}

// A map name that is empty or only blanks.
bool NoMapName(const std::string& text) { return TrimCtl(text).empty(); }

}  // namespace coordinate_page

void BuildCoordinateRangePage(TGameConfigForm& form) {
  using namespace coordinate_page;
  form.AddControls(kCoordinate);

  // The steps and handlers of this page capture form by reference, so the form must outlive them.
  form.AddFillStep([&form] {
    TForm& f = form.Form();
    f.SetText("KuafuHomeMapName", TrimCtl(g_DataConfig->sKuafuHomeMap));
    // Read when the step runs, not when the page is built, so the boxes show the configuration in
    // force at that moment.
    const std::int32_t ranges[] = {g_DataConfig->nWarXYRange, g_DataConfig->nWizXYRange, g_DataConfig->nTaoXYRange};
    for (std::size_t i = 0; i < std::size(kBornRows); ++i) f.SetText(kBornRows[i].range, std::to_string(ranges[i]));
  });

  // Any of the twelve start point controls stores all three jobs' points.
  auto born = [&form](const char* control) {
    TForm& f = form.Form();
    for (const TBornRow& r : kBornRows) {
      // The rows are handled one after another. If the Wiz map is turned down, the War row has
      // already gone through, the Tao row is not reached and ModValue is not called.
      if (!form.StoreText(control, Row(r.map).field, f.At(r.map).text)) return;
      // The text "7" gives 7, while "abc" gives 3.
      const std::int32_t range = StrToIntDef(f.At(r.range).text, kStartRangeWhenNoNumber);
      const TParamFieldValue values[] = {
          {&Row(r.x).field, f.At(r.x).value}, {&Row(r.y).field, f.At(r.y).value}, {&r.rangeField, range}};
      // Storing comes before the box is rewritten. With "abc" the 3 is stored and the box set to
      // "3"; the nested run then finds text and number equal, leaves the box alone, and the
      // recursion ends.
      if (!form.StoreFields(control, values)) return;
      // A box without a number shows the range it stored; that change runs
      // this handler again.
      if (f.At(r.range).text != std::to_string(range)) f.SetText(r.range, std::to_string(range));
    }
    form.ModValue(control);
  };
  // The twelve handlers differ in c alone, the control reported as the edited one. Capturing the
  // bare pointer is enough because the names are string literals.
  for (const TBornRow& r : kBornRows)
    for (const char* c : {r.map, r.x, r.y, r.range}) form.SetHandler(c, [born, c] { born(c); });

  form.SetSaveStep("ButtonOptionSave", [&form](TGameConfigForm::TSaveCopies& copies) {
    TForm& f = form.Form();
    // The texts are copied out first, so the checks and the queued change below work on the same
    // strings.
    const std::string red = f.At("EditRedHomeMap").text;
    const std::string redDie = f.At("EditRedDieHomeMap").text;
    const std::string home = f.At("EditHomeMap").text;
    const std::string kuafu = f.At("KuafuHomeMapName").text;
    // The comma expression runs Refuse and then makes the step return false. With several boxes
    // empty, the first in the order red, redDie, home is reported. The cross-server name has no
    // such check and may be empty.
    if (NoMapName(red)) return form.Refuse(kRedHomeRefused, "EditRedHomeMap"), false;
    if (NoMapName(redDie)) return form.Refuse(kRedHomeRefused, "EditRedDieHomeMap"), false;
    if (NoMapName(home)) return form.Refuse(kHomeRefused, "EditHomeMap"), false;
    // A map name is one line of the settings file: a line break in it
    // would write keys and sections of its own there.
    for (const auto& [text, box] : {std::pair<const std::string&, const char*>{red, "EditRedHomeMap"},
                                    {redDie, "EditRedDieHomeMap"}, {home, "EditHomeMap"},
                                    {kuafu, "KuafuHomeMapName"}}) {
      if (!HasControlChar(TrimCtl(text))) continue;
      // This case reports through Fail as well as Refuse; the empty names above use Refuse alone.
      form.Fail(400, "a map name cannot hold a control character or a line break");
      return form.Refuse(kMapNameControlRefused, box), false;
    }
    // Queued after the checks have passed, so a refusal adds nothing to copies. The closure owns
    // its strings because the locals of this step end with it. The emergency map is taken again
    // here, although its row is Live, so that its trimmed form is what gets set.
    copies.push_back([red = std::string(TrimCtl(red)), redDie = std::string(TrimCtl(redDie)), kuafu,
                      home = std::string(TrimCtl(home))](G& c) {
      c.sRedHomeMap = red;
      c.sRedDieHomeMap = redDie;
      c.sKuafuHomeMap = kuafu;
      c.sHomeMap = home;
    });
    return true;
  });
}

}  // namespace quarn
