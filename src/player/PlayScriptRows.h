#pragma once
// The player's answers to what NPC scripts queue to it: the dice
// (RM_PLAYDICE) and the timed recall step of its run.
namespace quarn {

class TPlayObject;

void InstallPlayerScriptRows();
// The timed recall: when set and due, clears it and moves the player back
// to the place it was recalled from (the run step; tests call it).
void RunTimeRecall(TPlayObject& player);

}  // namespace quarn
