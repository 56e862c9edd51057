// A dummy's profile (an INI file a script names) and the items it makes
// for the dummy: skills, bag items, lines to say and worn items.
#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "companions/dummy/DummyObject.h"
#include "config/ConfigStore.h"
#include "foundation/FileUtil.h"
#include "foundation/IniDoc.h"
#include "foundation/Log.h"
#include "foundation/globals/Counters.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/records/MagicRegistry.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/GameEnums.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/boxes/BoxItems.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "world/abil/MyAbil.h"

namespace quarn {

namespace {

// A skill whose btJob is 99 passes the job test in LoadConfig whatever job the dummy has.
inline constexpr std::int32_t kDummyAnyJob = 99;
inline constexpr std::uint16_t kDummyStdModeMoney = 41;
inline constexpr std::uint16_t kDummyStdModeBox = 200;
inline constexpr std::uint32_t kDummyBoxShape = 1;
inline constexpr std::uint16_t kDummyStdModeBead = 49;
inline constexpr std::int32_t kDummyBeadDura = 10;
// Box entries with an item index below 100 are paid out through ChangeMoney instead of being made
// as bag items.
inline constexpr std::int32_t kDummyCurrencyBelow = 100;
inline constexpr std::int32_t kDummySkillLevelMax = 65535;
inline constexpr std::int32_t kDummySkillLevelStored = 255;  // the learned skill's level is one byte

// Names separated by commas or blanks; runs of separators count as one.
std::vector<std::string> DummyNames(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char ch : s) {
    if (ch == ',' || ch == ' ' || ch == '\t') {
      if (!cur.empty()) out.push_back(std::move(cur));
      // After the move cur holds an unspecified value, so it must be cleared before it collects
      // the next name. In "a, b" the comma stores "a", the blank finds cur empty and stores
      // nothing, and "b" is stored after the loop.
      cur.clear();
    } else {
      cur.push_back(ch);
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

std::int64_t DummyIniInt(const TIniDoc& ini, std::string_view sec, std::string_view key, std::int64_t def) {
  std::optional<std::string> v = ini.Get(sec, key);
  return v ? Str_ToInt64(*v, def) : def;
}

// A missing or empty value gives def. The words true and false are matched first; other text is
// read as a number, so "2" is true and "0" is false.
bool DummyIniBool(const TIniDoc& ini, std::string_view sec, std::string_view key, bool def) {
  std::optional<std::string> v = ini.Get(sec, key);
  if (!v || v->empty()) return def;
  if (SameTextAscii(*v, "true")) return true;
  if (SameTextAscii(*v, "false")) return false;
  return Str_ToInt64(*v, def ? 1 : 0) != 0;
}

// The folder profiles must lie in.
std::string DummyProfileRoot() {
  // An installed EnvirDir hook takes precedence over the configured folder. With neither, the
  // result is empty, and DummyUnderRoot refuses every path for an empty root.
  if (const auto& dir = DummyWorld().EnvirDir) return dir();
  const TGameConfig* c = g_DataConfig.Get();
  return c ? ProgramPath(c->sEnvirDir).string() : std::string();
}

// Compares whole path components after both paths are resolved, so ".." cannot lead out of the
// root and a folder "Envir2" does not pass as lying in "Envir", which a plain text prefix test
// would allow. A path that cannot be resolved is refused.
bool DummyUnderRoot(const std::string& root, const std::string& path) {
  if (root.empty()) return false;
  std::error_code ec;
  const std::filesystem::path r = std::filesystem::weakly_canonical(root, ec);
  if (ec) return false;
  const std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
  if (ec) return false;
  auto ri = r.begin(), pi = p.begin();
  for (; ri != r.end(); ++ri, ++pi) {
    if (ri->empty()) continue;  // a trailing separator
    if (pi == p.end() || *ri != *pi) return false;
  }
  // Something must remain after the root's components: the root folder itself is not a profile.
  return pi != p.end();
}

const TItem* DummyStd(std::int32_t idx) {
  TItemMagange* im = ItemManager();
  return im ? im->GetItem(idx) : nullptr;
}

void DummyMakeIndex(TUserItem& item) {
  const TGameConfig* c = g_DataConfig.Get();
  item.ResetMakeIndex(GetVirtualItemNumber(), c ? c->nServerId : 0);
}

}  // namespace

// An empty name changes nothing at all. A refused or unreadable profile skips only the reading:
// the closing steps still fill HP and MP, set the speeds and recalculate, so the dummy keeps its
// present job and level.
void TDummyObject::LoadConfig(const std::string& sFileName) {
  if (sFileName.empty()) return;
  const std::string root = DummyProfileRoot();
  bool refused = false;
  if (!DummyUnderRoot(root, sFileName)) {
    OutErrorLog("dummy " + m_sCharName + ": profile " + sFileName + " refused: outside the environment folder");
    refused = true;
  }
  TIniDoc ini;
  std::string err;
  const bool exists = !refused && ini.LoadFile(sFileName, &err);
  // A load that fails without an error text passes silently; only a reported error is logged.
  if (!refused && !exists && !err.empty()) OutErrorLog("dummy profile " + sFileName + ": " + err);
  if (exists) {
    const char* info = "Info";
    // Job and gender must be read before the skills and items below: the skill filter compares
    // m_btJob, and TempMake passes both to GetBoxGive when it opens a box.
    m_btJob = static_cast<std::uint8_t>(DummyIniInt(ini, info, "Job", 0));
    m_btGender = static_cast<std::uint8_t>(DummyIniInt(ini, info, "Gender", 0));
    m_btHair = static_cast<std::uint8_t>(DummyIniInt(ini, info, "Hair", 0));
    // Clamped while still 64 bits wide, since the cast alone would wrap: 70000 would become 4464
    // instead of 65535.
    const std::int64_t level = std::clamp<std::int64_t>(DummyIniInt(ini, info, "Level", 1), 0, 65535);
    uAbil->m_Abil.Level = static_cast<std::uint16_t>(level);
    uAbil->RecalcLevelAbilitys();  // the maxima of that level
    std::int64_t mode = DummyIniInt(ini, info, "AttatckMode", 0);
    // A mode outside 0 to 6 falls back to 0 rather than to the nearest limit.
    if (mode > kDummyMaxAttackMode || mode < 0) mode = 0;
    m_btAttatckMode = static_cast<std::uint8_t>(mode);
    m_nSayRate = static_cast<std::int32_t>(DummyIniInt(ini, info, "SayRate", 10));
    // The drop settings use their current values as defaults, so a key left out of the profile
    // leaves them unchanged.
    m_boDropBagItem = DummyIniBool(ini, info, "DropBagItem", m_boDropBagItem);
    m_boDropUseItem = DummyIniBool(ini, info, "DropUseItem", m_boDropUseItem);
    m_nDieDropUseItemRate = static_cast<std::int32_t>(DummyIniInt(ini, info, "DropUseItemRate", m_nDieDropUseItemRate));

    const TMagicRegistry* magics = ProcessMagicRegistry();
    for (const std::string& name : DummyNames(ini.ReadString(info, "UseSkill", ""))) {
      const TMagic* def = magics ? magics->FindMagic(std::string_view(name)) : nullptr;
      if (!def) continue;
      if (def->btJob != kDummyAnyJob && def->btJob != m_btJob) continue;
      // A skill already learned is left as it is, so naming it in the profile does not change its
      // level.
      if (FindLearnedMagic(def->wMagicID)) continue;
      TSaveUserMagic m;
      m.wMagIdx = def->wMagicID;
      // The level comes from a section named after the skill itself, with 3 as the default.
      const std::int64_t lv =
          std::clamp<std::int64_t>(DummyIniInt(ini, name, "Level", kDummyDefaultSkillLevel), 0, kDummySkillLevelMax);
      // A level of 300 passes the clamp above and is stored as 255; the cast alone would keep only
      // 44.
      m.btLevel = static_cast<std::uint8_t>(std::min<std::int64_t>(lv, kDummySkillLevelStored));
      m.btKey = kDummySkillKey;
      m.nTranPoint = def->MaxTrain[3];
      m_MagicList.push_back(m);
    }
    // The result can be ignored: with boWear false TempMake delivers to the bag itself and returns
    // nullptr.
    for (const std::string& name : DummyNames(ini.ReadString(info, "BagItems", ""))) TempMake(name, false);

    // Lines are looked up by the numbers 0 to n-1, so the keys must count up from 0 without gaps.
    // With keys 0, 1 and 5, n is 3 and key 5 is not reached.
    const std::size_t n = ini.Keys("Say").size();
    for (std::size_t i = 0; i < n; ++i) {
      std::string v = ini.ReadString("Say", std::to_string(i), "");
      if (!v.empty()) m_SayList.push_back(std::move(v));
    }
    for (int slot = 0; slot <= kDummyUseItemsLast; ++slot) {
      const std::string name = ini.ReadString("UseItems", "UseItems" + std::to_string(slot), "");
      if (name.empty()) continue;
      std::unique_ptr<TUserItem> item = TempMake(name, true);
      if (item) Bodyt().InitBody(slot, *item);
    }
  }
  // Comes after RecalcLevelAbilitys has set the maxima for the profile's level; filled earlier, HP
  // and MP would match the old level.
  uAbil->m_Abil.HP = uAbil->m_Abil.MaxHP;
  uAbil->m_Abil.MP = uAbil->m_Abil.MaxMP;
  SetJobSpeeds();  // the job the profile gave it
  uAbil->initAbil();
  RecalcAbilitys(true);
}

// Returns an item only when boWear is set and the item is not an opened box. A null result
// therefore covers failure as well as normal delivery to the bag, and callers cannot tell these
// apart.
std::unique_ptr<TUserItem> TDummyObject::TempMake(const std::string& sItemName, bool boWear) {
  TItemMagange* im = ItemManager();
  if (sItemName.empty() || !im || !im->GetItem(std::string_view(sItemName))) return nullptr;
  auto item = std::make_unique<TUserItem>();
  if (!im->CopyToUserItemFromName(sItemName, *item, true)) return nullptr;
  const TItem* def = DummyStd(item->GetwIndex());
  if (!def || def->StdMode == kDummyStdModeMoney) return nullptr;
  def->RandomUpgradeItemEx(item.get(), 0);
  // A stackable item starts as a stack of one.
  if (def->nOverLap >= 2) item->SetnOverLap(1);

  auto toBag = [this](std::unique_ptr<TUserItem> it) {
    it->FFlag = 1;  // the bag keeps the virtual make index
    // The qualified call picks the player's version; the one-argument override in this class goes
    // straight to Bagt. If the pointer still holds the item afterwards, the flag is taken back.
    TPlayObject::AddItemToBag(it, false, 0, false);
    if (it) it->FFlag = 0;
  };

  // A box of this shape is never handed over itself. Its contents go to the bag even when boWear
  // is set, and the box item made above is discarded.
  if (def->StdMode == kDummyStdModeBox && def->Shape == kDummyBoxShape) {
    struct TWork {
      TBoxItemInfo entry;
      int depth;
    };
    // A queue replaces recursion, so nested boxes wait behind the entries already queued. Contents
    // of the outer box have depth 1, those of a box inside it depth 2, and so on.
    std::deque<TWork> work;
    std::vector<TBoxItemInfo> first;
    im->GetBoxGive(def->nIdx, 1, m_btGender, m_btJob, first);
    for (auto& e : first) work.push_back({e, 1});
    std::size_t taken = 0;
    bool bounded = false;
    while (!work.empty()) {
      TWork w = work.front();
      work.pop_front();
      // Counts queue entries, inner boxes included, not items made. Entry 1000 is still handled;
      // entry 1001 ends the expansion.
      if (++taken > kDummyBoxEntriesMax) {
        bounded = true;
        break;
      }
      const TItem* std = DummyStd(static_cast<std::int32_t>(w.entry.nItemID));
      if (std && std->StdMode == kDummyStdModeBox && std->Shape == kDummyBoxShape) {
        // A box found at depth 8 is skipped unopened, while the remaining entries are still
        // handled.
        if (w.depth >= kDummyBoxDepthMax) {
          bounded = true;
          continue;
        }
        std::vector<TBoxItemInfo> inner;
        im->GetBoxGive(std->nIdx, w.entry.nCount, m_btGender, m_btJob, inner);
        for (auto& e : inner) work.push_back({e, w.depth + 1});
        continue;
      }
      for (std::int32_t i = 0; i < w.entry.nCount; ++i) {
        if (!std) break;
        // Currency is paid once with the full count and the loop ends: an entry of 500 makes one
        // payment of 500, not 500 payments.
        if (std->nIdx < kDummyCurrencyBelow) {
          ChangeMoney(std->nIdx, '+', static_cast<std::uint64_t>(std::max(0, w.entry.nCount)), 0, "CmdMakeItem", true);
          break;
        }
        // Each copy is an object of its own with its own make index, so a count of 3 gives three
        // separate items.
        auto made = std::make_unique<TUserItem>();
        made->SetwIndex(std->nIdx);
        DummyMakeIndex(*made);
        made->DuraMax = static_cast<std::int32_t>(std->DuraMax);
        made->SetDura(static_cast<std::int32_t>(std->DuraMax));
        made->SetAddValue(1, w.entry.nArticle);
        std->RandomUpgradeItemEx(made.get(), 0);
        toBag(std::move(made));
      }
    }
    // Whatever was delivered before a limit was met stays with the dummy.
    if (bounded)
      OutErrorLog("dummy " + m_sCharName + ": box " + sItemName + " opened only in part (boxes inside boxes)");
    return nullptr;
  }

  // Set after the random upgrade, so a bead's maximum is 10 whatever the upgrade left there.
  if (def->StdMode == kDummyStdModeBead) item->DuraMax = kDummyBeadDura;
  // Placed after the box branch, so an opened box draws no number here.
  DummyMakeIndex(*item);
  AddSrcToItem(*item, "", "系统制造", m_sCharName, static_cast<std::int32_t>(GetUnixTime()), ditGM);
  if (boWear) return item;
  toBag(std::move(item));
  return nullptr;
}

}  // namespace quarn
