// Everything of engine/base: objects, weak references, scene objects, components, transforms,
// scenes, reflection and the component registry.
#pragma once

#include "engine/base/component.h"
#include "engine/base/component_registry.h"
#include "engine/base/field_value.h"
#include "engine/base/object.h"
#include "engine/base/ref.h"
#include "engine/base/reflector.h"
#include "engine/base/scene.h"
#include "engine/base/scene_object.h"
#include "engine/base/transform.h"
#include "engine/base/world.h"
#include "engine/handle/handle.h"
