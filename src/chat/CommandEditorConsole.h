#pragma once
// The command editor on the local web console: the page "/gamecmd" and
// the endpoints "/api/gamecmd" (the three pages' grids), "/api/gamecmd/ok"
// ({"page", "row", "word", "level"}: one row's word and minimum level) and
// "/api/gamecmd/save" ({"page"}: the page to Command.ini). Bad requests
// (unknown row, page outside 0-2, level outside 0-10, empty word) answer
// 400; every change is logged with who asked.
namespace quarn {

void RegisterCommandEditorConsoleRoutes();

}  // namespace quarn
