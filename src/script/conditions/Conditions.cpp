#include "script/conditions/Conditions.h"

namespace quarn {

void RegisterScriptConditions() {
  RegisterInlineTestConditions();
  RegisterListTextConditions();
  RegisterWorldMapConditions();
  RegisterItemConditions();
}

}  // namespace quarn
