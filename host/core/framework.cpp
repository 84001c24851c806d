#include "host/core/framework.h"

namespace host {
namespace {
std::vector<FrameworkManager>& List() {
  static std::vector<FrameworkManager> list;
  return list;
}
}  // namespace

void SetFrameworkManagers(std::vector<FrameworkManager> managers) {
  List() = std::move(managers);
}

const std::vector<FrameworkManager>& FrameworkManagers() {
  return List();
}

}  // namespace host
