#pragma once
// The item subsystem in the running process: the service start creates the
// item manager, the make-index registry, the skill power table, the global
// settings (loaded at once) and the message hints through these parts; the
// item-helper and drop hosts answer from them.
#include <functional>
#include <memory>

namespace quarn {

struct TServiceParts;
class IDropItems;
class IItemHelperHost;
class TGlobalSetEditor;

// Wraps the other-services part (creating its stand-in first when it is
// missing) so that the item objects are created and freed by name at the
// service start and stop; installs the hosts and the editor's console
// endpoints.
void WireItemParts(TServiceParts& parts);

// The global settings editor on the web console: GET /api/globalset gives
// the grid, POST /api/globalset {"rows": [[...], ...]} saves it. `editor`
// answers the editor, or nullptr before the service start.
void RegisterGlobalSetConsoleRoutes(std::function<TGlobalSetEditor*()> editor);
// The editor over the process's global settings table (made at its first
// use), or nullptr before the service start and after its stop. The
// console's form "表修改工具" and the endpoints above use it.
TGlobalSetEditor* GlobalSetEditor();

// The hosts over the process's item manager (usable before it exists:
// every look-up then fails).
IItemHelperHost& ItemHelperHost();
// The item views' host: extended-attribute texts of items for the client.
class IItemViewHost;
IItemViewHost& ItemViewHost();
IDropItems& ItemDropHost();

}  // namespace quarn
