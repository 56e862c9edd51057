// Pieces the companion forms share.
#include "admin/paramform/companion/CompanionFormKit.h"

#include <string>

#include "admin/skill/SkillPageKit.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"

namespace quarn {

void SetPlainTextHandler(TParamForm& form, const char* edit, const TSettingAccess& field) {
  form.SetHandler(edit, [&form, edit, &field] {
    const std::string text = form.Form().At(edit).text;
    if (HasControlChar(text)) {
      const TGameConfig* cur = g_DataConfig.Get();
      TControl& box = form.Form().At(edit);
      box.text = cur ? field.getText(*cur) : std::string();  // shown anew; no change event
      form.Form().MarkChanged(edit);
      form.LogWrite(edit, field.name, "(a text with a control character)", "refused");
      form.Fail(400, "a name holds no control characters or line breaks");
      return;
    }
    form.StoreText(edit, field, text);
    form.ModValue(edit);
  });
}

}  // namespace quarn
