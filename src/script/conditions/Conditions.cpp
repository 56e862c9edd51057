/*
 * Registers the six condition families one after another, so a single call covers them all.
 */
#include "script/conditions/Conditions.h"

namespace quarn {

void RegisterScriptConditions() {
  RegisterInlineTestConditions();
  RegisterListTextConditions();
  RegisterWorldMapConditions();
  RegisterItemConditions();
  RegisterPlayerStateConditions();
  RegisterSocialConditions();
}

}  // namespace quarn
