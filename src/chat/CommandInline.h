#pragma once
// The commands the dispatcher carries out itself (no handler of their own):
// the guild alliance words, the date, the seven switches, the reloads and
// the words that are recognised and do nothing.
#include "chat/CommandDispatch.h"

namespace quarn {

struct TInlineContext {
  const TCmdCall& call;
  const TCommandLinks& links;
  TGameCmd TGameCommand::*field;  // the matched entry
};
using TInlineCmd = void (*)(TInlineContext&);

void InlineAuthAlly(TInlineContext& c);
void InlineAuth(TInlineContext& c);
void InlineAuthCancel(TInlineContext& c);
void InlineDate(TInlineContext& c);
void InlineSwitch(TInlineContext& c);
void InlineNothing(TInlineContext& c);
void InlineReload(TInlineContext& c);

// The date line's text for a Unix time in the local zone: the long date,
// the weekday, hours, minutes and seconds.
std::string CmdDateText(std::int64_t unixSec);

}  // namespace quarn
