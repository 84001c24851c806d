// The one call that makes the trigger and door components known by name, so that scene and
// template files can hold them.
#pragma once

namespace host {

// Registers CCommonCollider, CDoorController and CEnterTheDoorController.
void RegisterSceneTriggerComponents();

}  // namespace host
