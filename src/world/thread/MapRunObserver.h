#pragma once
// One observer a higher layer installs to look at each map right after its
// run on the map's own world thread (the script layer publishes its per-map
// summary there). Set at start-up; nullptr: none.
namespace quarn {

class TEnvirnoment;
class TPlayManager;

using TMapRunObserver = void (*)(TEnvirnoment* envir, TPlayManager& playManage);
void SetMapRunObserver(TMapRunObserver fn);
TMapRunObserver MapRunObserver();

}  // namespace quarn
