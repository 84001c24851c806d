// The whole binding layer in one include: environments, references, conversions, class
// registration, handles, callbacks and out parameters.
#pragma once

#include "engine/lua/bind_enum_names.h"
#include "engine/lua/binding_registry.h"
#include "engine/lua/callback.h"
#include "engine/lua/class.h"
#include "engine/lua/env.h"
#include "engine/lua/ordered_string_map.h"
#include "engine/lua/out.h"
#include "engine/lua/ref.h"
#include "engine/lua/script_error.h"
#include "engine/lua/stack_guard.h"
#include "engine/lua/traits.h"
