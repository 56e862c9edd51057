// The text form of an item's extended attributes:
// {"abil":[{"i":id,"t":title,"c":colour,"v":[[colour,id,value,type,pos,line,key],...]},...],"name":custom}
#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/GameMsgObjs.h"
#include "items/exabil/ItemExAbil.h"

namespace quarn {

namespace {

using ojson = nlohmann::ordered_json;

// Counts elements of "abil", so an element that is skipped for not being an object still uses up
// one of the ten.
inline constexpr int kExAbilMaxGroupsRead = 10;

// One attribute line of a text, checked.
struct TExAbilLineIn {
  std::int32_t key = 0;
  // In text order: colour, id, value, type, pos, line.
  std::int64_t v[6] = {};
};
struct TExAbilGroupIn {
  std::int32_t id = 0;
  std::string title;
  std::int64_t color = 0;
  std::vector<TExAbilLineIn> lines;
};

// Accepts whole numbers only: 1.0 or "1" fails, and out then keeps its old value.
bool IntOf(const ojson& j, std::int64_t& out) {
  if (!j.is_number_integer() && !j.is_number_unsigned()) return false;
  out = j.get<std::int64_t>();
  return true;
}

}  // namespace

std::string TItemExAbil::ExAbilToStr(const TUserItem& item) const {
  if (item.FExtAbil.Empty() && item.GetSGName().empty()) return std::string();
  // The ordered JSON type writes keys in the order they are set here. An item with only a custom
  // name still gets an empty "abil" array.
  ojson root = ojson::object();
  ojson abil = ojson::array();
  for (int i = 0; i < item.FExtAbil.Count(); ++i) {
    auto* g = item.FExtAbil.At<TItemExtAbilObj>(i);
    if (!g) continue;
    ojson jg = ojson::object();
    jg["i"] = g->ID;
    jg["t"] = g->sTitle;
    jg["c"] = g->nColor;
    ojson v = ojson::array();
    for (int k = 0; k < g->Attrs.Count(); ++k) {
      auto* a = g->Attrs.At<TExAbilRecObj>(k);
      if (!a || a->ID < 0) continue;
      // The seventh value is the index k in the group's list; SetExAbilFrmStr reads it back as the
      // line ID.
      v.push_back(ojson::array({a->nColor, a->nID, a->nValue, a->nType, a->nPos, a->nLine, k}));
    }
    jg["v"] = std::move(v);
    abil.push_back(std::move(jg));
  }
  root["abil"] = std::move(abil);
  root["name"] = item.GetSGName();
  // With the replace handler, invalid UTF-8 in a title or name becomes U+FFFD; the default handler
  // would throw.
  return root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool TItemExAbil::SetExAbilFrmStr(TUserItem& item, const std::string& sText) const {
  if (sText.empty()) return true;
  auto refuse = [&](const std::string& why) {
    OutErrorLog("TItemExAbil::SetExAbilFrmStr " + item.GetsMakeIndex() + ": " + why + "; the item is unchanged");
    return false;
  };
  // With exceptions switched off, a syntax error gives a discarded value, which the next line
  // tests.
  ojson root = ojson::parse(sText, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return refuse("not a JSON object");
  // Check the whole text before the item changes.
  std::string name;
  if (auto n = root.find("name"); n != root.end()) {
    if (!n->is_string()) return refuse("\"name\" is not a text");
    name = n->get<std::string>();
  }
  std::vector<TExAbilGroupIn> groups;
  if (auto a = root.find("abil"); a != root.end()) {
    if (!a->is_array()) return refuse("\"abil\" is not an array");
    // Kept outside the group loop: a line of six values takes the last key read, even one from an
    // earlier group, or 0 when none came before.
    std::int32_t lastKey = 0;
    int read = 0;
    for (const ojson& jg : *a) {
      if (read++ >= kExAbilMaxGroupsRead) break;
      if (!jg.is_object()) continue;
      TExAbilGroupIn g;
      // Stays 0 when "i" is missing, so such a group goes to group 0.
      std::int64_t n = 0;
      if (jg.contains("i") && !IntOf(jg["i"], n)) return refuse("a group id is not a number");
      g.id = static_cast<std::int32_t>(n);
      if (jg.contains("t")) {
        if (!jg["t"].is_string()) return refuse("a group title is not a text");
        g.title = jg["t"].get<std::string>();
      }
      if (jg.contains("c") && !IntOf(jg["c"], g.color)) return refuse("a group colour is not a number");
      if (jg.contains("v")) {
        if (!jg["v"].is_array()) return refuse("a group's \"v\" is not an array");
        for (const ojson& e : jg["v"]) {
          if (!e.is_array()) continue;
          if (e.size() < 6) return refuse("an attribute line with fewer than six values");
          TExAbilLineIn line;
          for (int k = 0; k < 6; ++k)
            if (!IntOf(e[static_cast<std::size_t>(k)], line.v[k])) return refuse("an attribute value is not a number");
          if (e.size() > 6) {
            std::int64_t key = 0;
            if (!IntOf(e[6], key)) return refuse("an attribute key is not a number");
            lastKey = static_cast<std::int32_t>(key);
          }
          line.key = lastKey;
          g.lines.push_back(line);
        }
      }
      groups.push_back(std::move(g));
    }
  }
  // From here on nothing is refused, which makes the change all or nothing. A text without "name"
  // empties the custom name.
  item.SetSGName(name);
  for (const TExAbilGroupIn& g : groups) {
    // Merges into the item: a group or line with the same ID is overwritten, while those the text
    // does not mention stay. Two lines with one key in a group end up as one record holding the
    // later values.
    TItemExtAbilObj* grp = ForceItemExtAbilByID(item, g.id);
    grp->sTitle = g.title;
    grp->nColor = static_cast<std::uint8_t>(g.color);
    for (const TExAbilLineIn& l : g.lines) {
      TExAbilRecObj* a = ForceItemExtAttrAbilByID(*grp, l.key);
      a->nColor = static_cast<std::uint8_t>(l.v[0]);
      a->nID = static_cast<std::int32_t>(l.v[1]);
      a->nValue = static_cast<std::int32_t>(l.v[2]);
      a->nType = static_cast<std::uint8_t>(l.v[3]);
      a->nPos = static_cast<std::uint8_t>(l.v[4]);
      a->nLine = static_cast<std::uint8_t>(l.v[5]);
    }
  }
  return true;
}

}  // namespace quarn
