// Registers the on-screen diagnostics (debug console, performance panel, FPS counter) with the
// component registry, so scene and template files can carry them.
#pragma once

namespace host {

void RegisterDiagnosticsComponents();

}  // namespace host
