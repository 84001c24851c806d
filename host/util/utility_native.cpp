// CUtility's native calls: straight through to the Java call facility, with nothing tested or
// caught, so a failed Java call reaches the caller unchanged.
#include "engine/native/java_bridge.h"
#include "host/util/utility.h"

namespace host {

void CUtility::CallNativeFunc(std::string_view classPath, std::string_view funcName,
                              const std::optional<std::string>& param) {
  engine::native::CallStatic(classPath, funcName, param);
}

std::optional<std::string> CUtility::CallNativeFuncReturnValue(
    std::string_view classPath, std::string_view funcName,
    const std::optional<std::string>& param) {
  return engine::native::CallStaticString(classPath, funcName, param);
}

void CUtility::NativeCopyText(const std::optional<std::string>& content) {
  CallNativeFunc(engine::native::kMainActivityClass, "CopyText", content);
}

std::optional<std::string> CUtility::GetLtvEvents(const std::optional<std::string>& param) {
  return CallNativeFuncReturnValue(engine::native::kMainActivityClass, "GetLtvEvents", param);
}

}  // namespace host
