#include "host/core/framework.h"

#include "host/core/host_context.h"

namespace host {
namespace {
// Per host context: a run (or a test) hands over its own list.
struct ManagerList {
  std::vector<FrameworkManager> managers;
};

std::vector<FrameworkManager>& List() {
  return CurrentHostState<ManagerList>().managers;
}
}  // namespace

void SetFrameworkManagers(std::vector<FrameworkManager> managers) {
  List() = std::move(managers);
}

const std::vector<FrameworkManager>& FrameworkManagers() {
  return List();
}

}  // namespace host
