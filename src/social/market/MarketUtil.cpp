/*
 * Turns client JSON bodies into checked values and supplies the settings, level tests and item
 * names the market handlers share. MarketParse runs first and bounds the size. Its null result can
 * go straight to the field readers, because a lookup in a null value finds nothing and gives the
 * default.
 */
#include "social/market/MarketUtil.h"

#include "config/ConfigStore.h"
#include "foundation/globals/NumberText.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/UserItem.h"
#include "items/defs/Item.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"
#include "social/SocialWorld.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureWorld.h"

namespace quarn {

TMarketJson MarketParse(const std::string& body, std::size_t maxBytes) {
  if (body.size() > maxBytes) return nullptr;
  // Exceptions are off here: broken text yields a discarded value, which the object test turns
  // into null.
  TMarketJson j = TMarketJson::parse(body, nullptr, false);
  return j.is_object() ? j : TMarketJson(nullptr);
}

std::int64_t MarketInt(const TMarketJson& j, const char* key, std::int64_t def) {
  auto it = j.find(key);
  if (it == j.end()) return def;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_float()) return static_cast<std::int64_t>(it->get<double>());
  if (it->is_string()) return StrToInt64Def(it->get<std::string>(), def);
  return def;
}

std::string MarketText(const TMarketJson& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Invalid UTF-8 is replaced, where the default dump would throw.
std::string MarketDump(const TMarketJson& j) { return j.dump(-1, ' ', false, TMarketJson::error_handler_t::replace); }

const TGameConfig& MarketCfg() {
  static const TGameConfig kDefaults{};
  const TGameConfig* c = g_DataConfig.Get();
  return c ? *c : kDefaults;
}

bool MarketLevelOk(TPlayObject& p, std::int32_t minRe, std::int32_t minLv, std::int32_t hintRe, std::int32_t hintLv) {
  if (p.m_btReLevel < minRe) {
    p.SysMsgHint(hintRe, SocialFill(CreatureWorld().MsgHint(hintRe), {std::to_string(minRe)}));
    return false;
  }
  // The level counts only at exactly the required re-level: with minRe 2 and minLv 50, re-level 2
  // at level 49 fails, while re-level 3 at level 1 passes.
  if (p.m_btReLevel == minRe && p.Abil().GetLevel() < minLv) {
    p.SysMsgHint(hintLv, SocialFill(CreatureWorld().MsgHint(hintLv), {std::to_string(minLv)}));
    return false;
  }
  return true;
}

std::string MarketItemName(const TUserItem& item) {
  const std::string n = GetItemName(item);
  if (!n.empty()) return n;
  const TItem* def = StdItemOf(item.GetwIndex());
  return def ? def->Name : std::string();
}

}  // namespace quarn
