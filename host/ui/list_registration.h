// Registers the list and the small UI parts with the component registry, so that scene and
// template files can hold them: CUIList, CUIText, CUICollider, ScrollViewNevigation.
#pragma once

namespace host {

void RegisterUiListComponents();

}  // namespace host
