#pragma once
// Pieces the companion forms (heroes, pets) share.
#include <string_view>

#include "admin/paramform/ParamForm.h"

namespace quarn {

// Makes the edit store its text as typed, refusing a text with a control
// character or line break: the edit shows the stored text again, nothing
// is stored or marked and the request answers 400.
void SetPlainTextHandler(TParamForm& form, const char* edit, const TSettingAccess& field);

}  // namespace quarn
