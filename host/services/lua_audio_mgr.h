// Lua bindings of the audio manager: CAudioMgr (Instance, Init, the music and sound operations,
// both PlaySound3D forms as one overloaded name, musicSwitch, soundSwitch) and CAudioInfo
// (id, audioSourceCom, is3DAudio, UpdatePos), after the engine's audio types (BindAudio),
// which it binds first. The engine types of BindEngineTypes and BindAssets must be bound.
#pragma once

namespace engine {
class LuaEnv;
}

namespace host {

void BindAudioMgr(engine::LuaEnv& env);

}  // namespace host
