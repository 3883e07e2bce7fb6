// Command routing with message-map tables: each class lists the commands it handles, and a
// command is offered along the routing path until a class with a handler takes it.
#pragma once
#include <span>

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

// The framework's own command numbers.
enum : unsigned {
  ID_FILE_NEW = 57600,
  ID_FILE_OPEN = 57601,
  ID_FILE_SAVE = 57603,
  ID_FILE_PRINT = 57607,
  ID_FILE_PRINT_DIRECT = 57608,
  ID_FILE_PRINT_PREVIEW = 57609,
  ID_EDIT_COPY = 57634,
  ID_EDIT_CUT = 57635,
  ID_EDIT_PASTE = 57637,
  ID_EDIT_UNDO = 57643,
  ID_APP_EXIT = 57665,
  ID_NEXT_PANE = 57680,
  ID_PREV_PANE = 57681,
};

}  // namespace zandrel
