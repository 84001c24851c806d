// Lua bindings of engine/audio, in the global table `engine`: engine.AudioSource (clip, volume,
// pitch, loop, mute, spatialBlend, rolloffMode, minDistance, maxDistance, isPlaying, time;
// Play, Stop, Pause, UnPause), engine.AudioListener and the enum engine.AudioRolloffMode.
//
// The scene graph (BindBase) and the assets (BindAssets, for engine.AudioClip) must be bound in
// the same environment first.
#pragma once

namespace engine {

class LuaEnv;

void BindAudio(LuaEnv& env);

}  // namespace engine
