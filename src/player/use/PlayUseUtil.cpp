// Helpers shared by the wear and use units.
#include "player/use/PlayUseUtil.h"

#include <nlohmann/json.hpp>

#include "foundation/files/SideLists.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/SixBitCoding.h"
#include "items/bag/BagOwner.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"

namespace quarn {

// Gives nullptr for a null item and also while there is no item manager, so callers must test the
// result before reading the definition.
const TItem* UseStdOf(const TUserItem* item) {
  const TItemMagange* m = ItemManager();
  return item && m ? m->GetItem(item->GetwIndex()) : nullptr;
}

std::string ItemScriptArg(const TUserItem& item) {
  if (!item.FStru.IsZero()) return item.FStru.ToAnsiString();
  return item.GetsMakeIndex();
}

std::int32_t LightKind(const TItem* std) { return std && std->StdMode == 30 ? static_cast<std::int32_t>(std->Shape) : 0; }

void UseItemLog(TPlayObject& p, std::int32_t nIdent, const TUserItem& item, const TItem& /*std*/,
                std::int64_t nCount, std::int64_t nTotal, const std::string& sLabel) {
  ItemLog(p, nIdent, item, item.GetMakeIndex(), nCount, nTotal, sLabel);
}

std::string ClientMakeIndex(const std::string& body) {
  std::string text = body;
  // A body that already starts with a brace is taken as plain JSON; everything else, an empty body
  // included, is decoded first.
  if (text.empty() || text.front() != '{') text = DeCodeString(body);
  if (!text.empty() && text.front() == '{') {
    // With exceptions off, malformed JSON yields a discarded value that is not an object, so the
    // text itself is returned below.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_object()) {
      auto it = j.find("SMakeIndex");
      // An object without the member, or with one neither string nor integer, gives an empty
      // string. The number 42 gives "42".
      if (it == j.end()) return {};
      if (it->is_string()) return it->get<std::string>();
      if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
      return {};
    }
  }
  return text;
}

// The text must be valid UTF-8, since dump throws otherwise.
std::string MakeIndexJson(const std::string& s) { return nlohmann::json{{"SMakeIndex", s}}.dump(); }

// Tests bits, not the whole value: Reserved 5 contains 4 and counts, Reserved 1 does not.
bool KeptOnByDefinition(const TItem& std) { return (std.Reserved & 2) != 0 || (std.Reserved & 4) != 0; }

bool InDisableTakeOff(std::int32_t nIdx) {
  const TSideLists* l = ServiceSideLists();
  return l && l->InDisableTakeOffList(nIdx);
}

bool TakeOffHooksStop(TPlayObject& p, const std::string& arg, const std::string& slotText,
                      const std::string& makeIndex) {
  // The first hook has the slot in its name, such as "@takeoffbefore5" for slot text "5".
  // Evaluation ends at the first stop, so later hooks do not run.
  return p.FuncNpcCallStop("@takeoffbefore" + slotText, {arg}) ||
         p.FuncNpcCallStop("@takeoffbeforeex", {arg, slotText, makeIndex}) ||
         p.FuncNpcCallStop("@takeoffexchange", {arg, slotText, makeIndex});
}

}  // namespace quarn

#include "player/use/PlayUseItemsRules.h"

namespace quarn {

bool ListHas(const std::string& list, char sep, const std::string& name) {
  // Without this return an empty name would match an empty list, as both would become two
  // separators.
  if (list.empty()) return false;
  const std::string hay = std::string(1, sep) + list + sep;
  const std::string needle = std::string(1, sep) + name + sep;
  // The separators on both sides force whole entries to match: in "12|3" the name "3" is found but
  // "2" is not.
  return hay.find(needle) != std::string::npos;
}

}  // namespace quarn
