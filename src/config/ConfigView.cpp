#include "config/ConfigView.h"

#include "config/ConfigRegistry.h"
#include "config/ConfigRules.h"
#include "config/GameConfig.h"

namespace quarn {

std::vector<TCfgViewRow> MaskedConfigView(const TGameConfig& c) {
  static const char* const kFiles[] = {"!Setup.txt", "String.ini", "Command.ini", "DummyUser.ini", "Setup.json"};
  std::vector<TCfgViewRow> rows;
  const auto& all = TConfigRegistry::Instance().All();
  rows.reserve(all.size());
  for (const TCfgKeyRef& ref : all) {
    const TCfgKey& k = *ref.desc;
    TCfgViewRow row;
    row.file = kFiles[static_cast<int>(k.file)];
    row.section = k.section;
    row.key = ref.name;
    row.secret = k.secret;
    row.value = k.secret ? kMaskedValue : CfgFieldText(k, ref.Field(c));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace quarn
