#pragma once
namespace quarn {
// Registers the wear, page, speed and show-effect rows of the player's
// message dispatch and their log-on step (once; InstallPlayerCore calls it).
void InstallPlayerUseRows();
}  // namespace quarn
