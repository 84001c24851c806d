// The list and the small UI parts for scripts: CUIList (with CUIList.Item, CUIList.EDirection,
// CUIList.EAdsorbDirection; a listener is a Lua table found under "this" of Init's table),
// CUIText and ScrollViewNevigation. Needs the engine and UI bindings (engine::BindUi).
#pragma once

#include "engine/lua/env.h"

namespace host {

void BindUiList(engine::LuaEnv& env);

}  // namespace host
