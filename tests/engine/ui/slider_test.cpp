#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/event_system.h"
#include "engine/ui/slider.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::testing {
namespace {

// A 200 px wide slider in the middle of the screen (x 440..640) whose fill area spans it.
class SliderTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    SceneObject::Create("EventSystem").AddComponent<EventSystem>();
    Image& back = MakeImage(MakeCanvas().transform(), "slider", {200, 20});
    UIRect& area = MakeRect(*back.rectTransform(), "Fill Area", {0, 0}, {}, {0, 0}, {1, 1});
    fill = &MakeImage(area, "Fill", {0, 0});
    slider = &back.sceneObject().AddComponent<Slider>();
    slider->setFillRect(fill->rectTransform());
    slider->setMaxValue(10);
    slider->onValueChanged().AddListener([this](float v) { values.push_back(v); });
    Frames();
  }
  Image* fill = nullptr;
  Slider* slider = nullptr;
  std::vector<float> values;
};

TEST_F(SliderTest, ValueIsClampedRoundedAndShownByTheFill) {
  slider->setValue(2.5f);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.25f);
  EXPECT_FLOAT_EQ(fill->rectTransform()->anchorMax().x, 0.25f);
  slider->setValue(42);
  EXPECT_FLOAT_EQ(slider->value(), 10.0f);
  slider->setWholeNumbers(true);
  slider->setValue(3.6f);
  EXPECT_FLOAT_EQ(slider->value(), 4.0f);
  slider->setValue(4.2f);  // rounds to the same value: no change, no event
  EXPECT_EQ(values, (std::vector<float>{2.5f, 10.0f, 4.0f}));
  slider->SetValueWithoutNotify(1);
  EXPECT_EQ(values.size(), 3u);

  // A fill image of the filled kind shows the value as its fill amount.
  fill->setType(ImageType::Filled);
  slider->setValue(5);
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.5f);
}

TEST_F(SliderTest, PressingAndDraggingSetTheValueFromThePointer) {
  Input::Queue(InputEvent::Down({490, 960}));  // a quarter of the way
  Frames();
  EXPECT_FLOAT_EQ(slider->value(), 2.5f);
  Input::Queue(InputEvent::Move({590, 960}));
  Frames();
  EXPECT_FLOAT_EQ(slider->value(), 7.5f);
  Input::Queue(InputEvent::Move({900, 960}));  // past the end
  Input::Queue(InputEvent::Up({900, 960}));
  Frames();
  EXPECT_FLOAT_EQ(slider->value(), 10.0f);
  slider->setInteractable(false);
  Input::Queue(InputEvent::Down({440, 960}));
  Frames();
  EXPECT_FLOAT_EQ(slider->value(), 10.0f);
}

}  // namespace
}  // namespace engine::testing
