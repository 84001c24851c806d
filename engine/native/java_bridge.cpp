/*
 * Routes static Java calls to the installed back end, or to the simulator when none is set, and
 * passes messages from Java on to SendMessage. The back end is looked up on every call, so
 * SetJavaBackend takes effect from the next one.
 */
#include "engine/native/java_bridge.h"

#include <utility>

#include "engine/context/context.h"
#include "engine/loop/messages.h"
#include "engine/native/java_simulator.h"

namespace engine::native {

namespace {

// The installed back end; empty means the simulator.
struct BackendState {
  std::shared_ptr<JavaBackend> backend;
};

std::shared_ptr<JavaBackend>& InstalledBackend() {
  return CurrentState<BackendState>().backend;
}

}  // namespace

void SetJavaBackend(std::shared_ptr<JavaBackend> backend) {
  InstalledBackend() = std::move(backend);
}

JavaBackend& CurrentJavaBackend() {
  // The returned reference does not share ownership. Do not keep it across SetJavaBackend, which
  // may release the last owner of the back end.
  const auto& backend = InstalledBackend();
  return backend ? *backend : static_cast<JavaBackend&>(Simulator());
}

void CallStatic(std::string_view className, std::string_view method,
                const std::optional<std::string>& arg) {
  CurrentJavaBackend().CallVoid(className, method, arg);
}

std::optional<std::string> CallStaticString(std::string_view className, std::string_view method,
                                            const std::optional<std::string>& arg) {
  return CurrentJavaBackend().CallString(className, method, arg);
}

void SendFromJava(std::string objectName, std::string method, std::string text) {
  SendMessage(std::move(objectName), std::move(method), std::move(text));
}

}  // namespace engine::native
