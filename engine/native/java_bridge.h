// The Java call facility: static calls of a named method on a named Java class, with no
// argument or one string, result-less or returning one string, and string messages from the
// Java side to named scene objects. Calls go through one JavaBackend: the desktop simulator
// (java_simulator.h) unless a platform port installs its own (on Android, the JNI back end,
// at start, with SetJavaBackend). Main thread only, except SendFromJava.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine::native {

// A Java call that failed: a missing class or method, a method of another shape than the call
// implies, or an exception thrown on the Java side. It reaches the caller unchanged.
class JavaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The application's main Java activity class, fixed by our Android player. It offers the
// static helpers the host calls ("CopyText", "GetLtvEvents", "OpenEmailFeedback", ...).
inline constexpr std::string_view kMainActivityClass = "com.morna.player.MornaActivity";

// One way of reaching Java. `arg` empty means a call with no argument, never a null string.
// Implementations throw JavaError for a failed call.
class JavaBackend {
 public:
  virtual ~JavaBackend() = default;
  // `static void method()` or `static void method(String)`.
  virtual void CallVoid(std::string_view className, std::string_view method,
                        const std::optional<std::string>& arg) = 0;
  // `static String method()` or `static String method(String)`; an empty result is Java's
  // null.
  virtual std::optional<std::string> CallString(std::string_view className, std::string_view method,
                                                const std::optional<std::string>& arg) = 0;
};

// Installs the back end every call goes to; nullptr puts the desktop simulator back.
void SetJavaBackend(std::shared_ptr<JavaBackend> backend);
// The back end in use.
JavaBackend& CurrentJavaBackend();

// Calls through the back end in use.
void CallStatic(std::string_view className, std::string_view method,
                const std::optional<std::string>& arg);
std::optional<std::string> CallStaticString(std::string_view className, std::string_view method,
                                            const std::optional<std::string>& arg);

// A message from the Java side to the scene object named `objectName`: delivered on the main
// thread at the start of the next frame to its components that registered `method`
// (engine::SendMessage). Safe from any thread, which is where a JNI back end receives them.
void SendFromJava(std::string objectName, std::string method, std::string text);

}  // namespace engine::native
