// Command routing with message-map tables: each class lists the commands it handles, and a
// command is offered along the routing path until a class with a handler takes it.
#pragma once
#include <span>

#include "platform/framework_ids.h"

namespace zandrel {

enum class CommandAction {
  Run,    // carry the command out
  Query,  // only ask whether a handler exists (menu enabling)
};

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;
  // Offers a command; true when this target, or one it routes to, has a handler for it.
  virtual bool OnCmdMsg(unsigned id, CommandAction action) = 0;
};

template <class Target>
struct CommandEntry {
  unsigned id;
  void (*handler)(Target&);
};

// Looks the command up in one class's table and runs it when asked to.
template <class Target>
bool DispatchCommand(std::span<const CommandEntry<Target>> map, Target& target, unsigned id,
                     CommandAction action) {
  for (const CommandEntry<Target>& entry : map) {
    if (entry.id != id) continue;
    if (action == CommandAction::Run) entry.handler(target);
    return true;
  }
  return false;
}


}  // namespace zandrel
