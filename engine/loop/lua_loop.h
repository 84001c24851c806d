// Lua bindings of the frame: engine.Time, and routines written in Lua. A routine is started on
// a component with component:StartRoutine(body, ...) and returns an engine.RoutineHandle; the
// body is a Lua function (run as a coroutine, with the extra arguments), a suspended coroutine,
// or a table with MoveNext() and Current (an enumerator). Each step ends at a wait: yielding
// nil (or nothing) waits one frame; engine.WaitForSeconds.new(s), WaitForUnscaledSeconds,
// WaitForEndOfFrame, WaitUntil.new(fn), WaitWhile.new(fn) and a RoutineHandle wait as their
// names say. A Lua error inside a routine is logged as one exception line with the traceback
// and ends that routine only. component:StopRoutine(handle) and StopAllRoutines() stop them.
#pragma once

namespace engine {

class LuaEnv;

// engine.Time, the waits, engine.RoutineHandle and the routine methods of engine.Component.
void BindLoop(LuaEnv& env);

// The routine part of BindLoop (lua_routine.cpp).
void BindRoutines(LuaEnv& env);

}  // namespace engine
