#pragma once
// The controls of the player's last NPC dialog submission, as the
// parametric text variables read them ("$NPCPARAMS("): the common input
// and the (id, value) pairs of the check boxes, sliders and menu items, in
// the client's order. Taken from the client's JSON when it arrives.
#include <string>
#include <utility>
#include <vector>

namespace quarn {

struct TNpcParamsJson {
  using TPairs = std::vector<std::pair<std::string, std::string>>;  // id, value
  std::string commonInput;
  TPairs CheckBox, Slider, MenuItem;
};

}  // namespace quarn
