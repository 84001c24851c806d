// The engine log: free functions that write a line at a level to every sink, then raise the
// log-message event. Safe to call from any thread. By default the one sink is standard error.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/log/log_entry.h"
#include "engine/log/sinks.h"

namespace engine::log {

void Write(LogLevel level, std::string_view message, std::string_view stackTrace = {});
void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Exception(std::string_view message, std::string_view stackTrace = {});
void Assert(std::string_view message);

// The one way code reports an exception it caught: an exception line "CONTEXT: MESSAGE". A
// TracedError (a Lua ScriptError, say) keeps its traceback as the line's stack trace; an
// exception not derived from std::exception reads "unknown exception".
// Call CurrentException inside a catch block; CaughtException takes an exception kept for later.
void CurrentException(std::string_view context);
void CaughtException(std::string_view context, std::exception_ptr error);
// The message alone, for lines that report an exception at another level.
std::string DescribeException(std::exception_ptr error);

void AddSink(std::shared_ptr<LogSink> sink);
void RemoveSink(const std::shared_ptr<LogSink>& sink);
// Back to the default: one StderrSink.
void ResetSinks();
// No sinks at all (the event still fires).
void ClearSinks();

// The log-message event: every entry, after the sinks have written it. Listeners run on the
// writing thread, one at a time. A line logged from inside a listener goes to the sinks but
// does not raise the event again on that thread, so a listener cannot recurse.
using Listener = std::function<void(const LogEntry&)>;
// Returns an id for Unsubscribe (ids are positive and never reused). A listener that throws
// is reported on standard error and its exception does not reach the code that logged.
int Subscribe(Listener listener);
// Safe to call from inside a listener; an unknown id is ignored.
void Unsubscribe(int id);
void UnsubscribeAll();

}  // namespace engine::log
