// The scene effect components known by name, so that scene and template files can hold them.
#pragma once

namespace host {

// Registers CFlashModel, CMapItemEffect, CResetRenderQueue, CMoveAnimation, CRotateAnimation,
// CScaleAnimation and AddAnimationEvent. Calling it again is harmless.
void RegisterSceneEffectComponents();

}  // namespace host
