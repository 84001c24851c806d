// Makes CUIParticleSystem known by name to scene and template files.
#pragma once

namespace host {

void RegisterUiParticleComponents();

}  // namespace host
