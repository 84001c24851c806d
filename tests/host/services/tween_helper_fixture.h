// The tween tests' fresh frame driver and tween engine, with the base and UI component types
// registered (the helper's operations look for UI rectangles, images, texts and the like).
#pragma once

#include "engine/base/base.h"
#include "engine/ui/ui_registration.h"
#include "tests/support/tween_fixture.h"

namespace host::testing {

class TweenHelperFixture : public engine::testing::TweenTest {
 protected:
  void SetUp() override {
    TweenTest::SetUp();
    engine::ComponentRegistry::Clear();
    engine::RegisterBaseComponents();
    engine::RegisterUiComponents();
  }
};

}  // namespace host::testing
