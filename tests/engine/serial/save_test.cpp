/*
 * Writes object hierarchies to JSON and checks the result in two ways: by loading it again and
 * comparing, and by looking at the exact keys and values. BuildMenu supplies the hierarchy for the
 * round trip and for the format test, and ExpectJsonNear compares the documents of original and
 * copy. The remaining tests cover references that leave the saved objects, writing to disk, and
 * roots that are kept across scenes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/serial/scene_file.h"
#include "engine/serial/scene_writer.h"
#include "tests/engine/serial/serial_fixture.h"

using engine::Json;
using engine::LoadResult;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using serial_test::FieldProbe;
using serial_test::Label;
using ::testing::HasSubstr;

namespace {

// Compares two documents, allowing float noise in numbers (Euler angles go through a
// quaternion and back).
void ExpectJsonNear(const Json& a, const Json& b, const std::string& where = "$") {
  // Numbers are handled before the types are compared, because an integer and a float have
  // different JSON types: 2 and 2.0 must count as equal here.
  if (a.is_number() && b.is_number()) {
    EXPECT_NEAR(a.get<double>(), b.get<double>(), 1e-3) << where;
    return;
  }
  ASSERT_EQ(a.type(), b.type()) << where << ": " << a.dump() << " vs " << b.dump();
  if (a.is_object()) {
    // Equal sizes, together with the check that each key of a is in b, mean that both objects have
    // the same keys, so nothing extra in b goes unnoticed.
    ASSERT_EQ(a.size(), b.size()) << where << ": " << a.dump() << " vs " << b.dump();
    for (auto it = a.begin(); it != a.end(); ++it) {
      // Must stop here on a missing key, since b is const and its operator[] requires the key to
      // exist.
      ASSERT_TRUE(b.contains(it.key())) << where << "." << it.key();
      // The path grows with the depth, for example $.objects[0].layer, so a failure names the
      // value that differs.
      ExpectJsonNear(*it, b[it.key()], where + "." + it.key());
    }
  } else if (a.is_array()) {
    ASSERT_EQ(a.size(), b.size()) << where;
    for (std::size_t i = 0; i < a.size(); ++i) {
      ExpectJsonNear(a[i], b[i], where + "[" + std::to_string(i) + "]");
    }
  } else {
    EXPECT_EQ(a, b) << where;
  }
}

// Menu (layer 3, placed, rotated, scaled)
//   FieldProbe with every field set; references into the hierarchy
//   Button (inactive): Shape, disabled Label
//     Caption: Box transform, Label
SceneObject& BuildMenu() {
  // The objects are owned by the engine, so the returned reference stays usable after this
  // function ends.
  SceneObject& menu = SceneObject::Create("Menu");
  menu.setLayer(3);
  menu.transform().setLocalPosition({1.5f, -2, 0.1f});
  menu.transform().setLocalRotation(Quaternion::Euler(10, 20, 30));
  menu.transform().setLocalScale({2, 2, 1});
  SceneObject& button = SceneObject::Create("Button", &menu.transform());
  button.SetActive(false);
  // Shape is added before Label, and the format test relies on that order when it reads components
  // 0 and 1 of the button.
  button.AddComponent<serial_test::Shape>().type = 2;
  Label& disabled = button.AddComponent<Label>();
  disabled.text = "off";
  disabled.setEnabled(false);
  SceneObject& caption = SceneObject::Create("Caption", &button.transform());
  // The transform type is changed first, and the position is then set through a fresh call to
  // transform(), so it lands on the Box.
  caption.SetTransformType<serial_test::Box>()->size = {64, 32};
  caption.transform().setLocalPosition({0, 7, 0});
  caption.AddComponent<Label>().text = "Play \"now\"";

  // The probe is added last because its references need the button, the caption and the caption's
  // Label to exist.
  FieldProbe& p = menu.AddComponent<FieldProbe>();
  p.flag = true;
  p.count = -12;
  // 0.1 has no exact binary form, so it shows whether writing and reading bring back the very same
  // float.
  p.speed = 0.1f;
  p.label = "menu";
  p.offset = {0.25f, 3};
  p.position = {1, 2, 3};
  p.plane = {0, 1, 0, -5};
  p.turn = Quaternion::Euler(0, 45, 0);
  p.tint = {0.2f, 0.4f, 0.6f, 0.8f};
  p.hexTint = engine::Color::White();
  p.area = {1, 2, 3, 4};
  p.mode = serial_test::Mode::Jump;
  p.target = &caption;
  p.anchor = &button.transform();
  p.title = caption.GetComponent<Label>();
  p.icon = {"ui_main", "icon", "sprite"};
  p.numbers = {5, 6};
  // The second entry refers to the object that holds the probe, so a reference to the saved root
  // itself is covered too.
  p.targets = {&button, &menu};
  p.spawn = {9, "late"};
  return menu;
}

}  // namespace

TEST_F(SerialTest, WrittenHierarchyReadsBackTheSame) {
  SceneObject& menu = BuildMenu();
  Json first = engine::SaveSceneObject(menu);
  // A warning would mean that a reference pointed outside the saved objects, and in this hierarchy
  // none does.
  EXPECT_THAT(Lines(engine::LogLevel::Warning), ::testing::IsEmpty());

  // The original stays alive beside the copy, so two hierarchies with the same names exist. A
  // reference looked up by name beyond the loaded document could land on the wrong one.
  LoadResult copy = engine::LoadSceneText(first.dump(2), "menu.json");
  ASSERT_TRUE(copy.ok);
  EXPECT_THAT(Errors(), ::testing::IsEmpty());
  ASSERT_EQ(copy.roots.size(), 1u);
  SceneObject& m = *copy.root();
  // If both were the same object, the comparison below would prove nothing.
  ASSERT_NE(&m, &menu);

  // Writing the copy gives the same document: every name, flag, layer, placement, component,
  // enabled state and field survived the trip.
  ExpectJsonNear(engine::SaveSceneObject(m), first);

  // And the copy's references point into the copy, not at the original.
  EXPECT_EQ(m.layer(), 3);
  // The rotation goes from quaternion to Euler angles in the file and back, which costs a little
  // precision, hence the tolerance.
  EXPECT_TRUE(ApproxEqual(m.transform().localRotation(), Quaternion::Euler(10, 20, 30), 1e-4f));
  SceneObject& button = m.transform().Find("Button")->sceneObject();
  SceneObject& caption = m.transform().Find("Button/Caption")->sceneObject();
  EXPECT_FALSE(button.activeSelf());
  EXPECT_FALSE(button.GetComponent<Label>()->enabled());
  EXPECT_EQ(button.GetComponent<serial_test::Shape>()->type, 2);
  auto* box = dynamic_cast<serial_test::Box*>(&caption.transform());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->size, engine::Vector2(64, 32));
  EXPECT_EQ(box->localPosition(), Vector3(0, 7, 0));
  EXPECT_EQ(caption.GetComponent<Label>()->text, "Play \"now\"");
  FieldProbe* p = m.GetComponent<FieldProbe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->speed, 0.1f);  // floats come back exactly
  EXPECT_EQ(p->target.get(), &caption);
  EXPECT_EQ(p->anchor.get(), &button.transform());
  EXPECT_EQ(p->title.get(), caption.GetComponent<Label>());
  ASSERT_EQ(p->targets.size(), 2u);
  EXPECT_EQ(p->targets[0].get(), &button);
  EXPECT_EQ(p->targets[1].get(), &m);
}

TEST_F(SerialTest, WrittenFileIsCompactAndReadable) {
  SceneObject& menu = BuildMenu();
  // Layer 3 has the name "Menus" in this table, so the writer puts the name in the file instead of
  // the number.
  const std::vector<std::string> layers = {"Default", "", "", "Menus"};
  Json document = engine::SaveSceneObject(menu, {layers});
  const Json& object = document["objects"][0];
  EXPECT_EQ(object["name"], "Menu");
  EXPECT_EQ(object["layer"], "Menus");
  // JSON numbers compare by value, so -2 matches -2.0. The float 0.1f must be written as 0.1,
  // because widened to a double it would be about 0.1000000015 and differ.
  EXPECT_EQ(object["transform"]["position"], Json::parse("[1.5, -2, 0.1]"));
  EXPECT_EQ(object["components"][0]["type"], "FieldProbe");  // the plain Transform is implicit
  EXPECT_EQ(object["components"][0]["target"], Json::parse(R"({"ref": "Menu/Button/Caption"})"));
  EXPECT_EQ(object["components"][0]["title"],
            Json::parse(R"({"ref": "Menu/Button/Caption", "component": "Label"})"));
  const Json& button = object["children"][0];
  EXPECT_EQ(button["active"], false);
  EXPECT_FALSE(button.contains("transform"));  // nothing but defaults
  // The whole entry is compared, so an enabled component must not carry an "enabled" key. Only the
  // disabled Label below has one.
  EXPECT_EQ(button["components"][0], Json::parse(R"({"type": "Shape", "field.type": 2})"));
  EXPECT_EQ(button["components"][1],
            Json::parse(R"({"type": "Label", "enabled": false, "text": "off"})"));
  // A derived transform is written as a component with its own fields only.
  EXPECT_EQ(button["children"][0]["components"][0],
            Json::parse(R"({"type": "Box", "size": [64, 32]})"));

  const auto dir = std::filesystem::path(MORNA_BINARY_DIR) / "tests" / "serial-save";
  std::filesystem::create_directories(dir);
  const auto file = dir / "menu.json";
  const engine::Status written = engine::WriteSceneFile(file, document);
  ASSERT_TRUE(written) << written.error();
  // After a successful write no temporary file may remain beside the target.
  EXPECT_FALSE(std::filesystem::exists(dir / "menu.json.tmp"));
  // Reading needs the same layer table as writing, or the name "Menus" could not be turned back
  // into 3.
  LoadResult back = engine::LoadSceneFile(file, {layers});
  ASSERT_TRUE(back.ok);
  EXPECT_THAT(Errors(), ::testing::IsEmpty());
  EXPECT_EQ(back.root()->layer(), 3);

  // The folder "missing" was never created and the writer does not create it. The failure comes
  // back as a Status that names the file.
  const engine::Status refused = engine::WriteSceneFile(dir / "missing" / "x.json", document);
  EXPECT_FALSE(refused);
  EXPECT_THAT(refused.error(), HasSubstr("x.json: cannot write"));
}

TEST_F(SerialTest, ReferenceOutsideTheSavedObjectsIsNullWithAWarning) {
  SceneObject& outside = SceneObject::Create("Elsewhere");
  SceneObject& root = SceneObject::Create("Root");
  FieldProbe& p = root.AddComponent<FieldProbe>();
  p.target = &outside;
  // One target inside the saved hierarchy and one outside. The outside one is written as null and
  // keeps its slot, so the list still has two entries.
  p.targets = {&root, &outside};

  std::vector<std::string> warnings;
  Json document = engine::SaveSceneObject(root, {{}, &warnings});
  const Json& probe = document["objects"][0]["components"][0];
  EXPECT_TRUE(probe["target"].is_null());
  EXPECT_EQ(probe["targets"], Json::parse(R"([{"ref": "Root"}, null])"));
  // One warning for target and one for the second entry of targets. The caller's list and the log
  // must hold the same lines.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_THAT(warnings[0], HasSubstr("Root: FieldProbe.target: refers to \"Elsewhere\" outside"));
  EXPECT_EQ(Lines(engine::LogLevel::Warning), warnings);

  // Saving both roots together keeps the reference.
  warnings.clear();
  // The roots are written in the order of this array, so objects[0] is still Root below.
  const SceneObject* both[] = {&root, &outside};
  document = engine::SaveSceneObjects(both, {{}, &warnings});
  EXPECT_THAT(warnings, ::testing::IsEmpty());
  EXPECT_EQ(document["objects"][0]["components"][0]["target"],
            Json::parse(R"({"ref": "Elsewhere"})"));
}

TEST_F(SerialTest, SavedSceneKeepsRootsAcrossScenesFlag) {
  SceneObject& kept = SceneObject::Create("Kept");
  // Marking the root moves it to the persistent scene, so it has to appear in that scene's
  // document and be absent from the active one, as the last check shows.
  engine::KeepAcrossScenes(kept);
  SceneObject::Create("Plain");
  Json persistent = engine::SaveScene(engine::SceneManager::persistentScene());
  ASSERT_EQ(persistent["objects"].size(), 1u);
  // Compared as a whole: a root with default settings is written with its name and this flag
  // alone.
  EXPECT_EQ(persistent["objects"][0], Json::parse(R"({"name": "Kept", "keepAcrossScenes": true})"));
  Json active = engine::SaveScene(engine::SceneManager::activeScene());
  EXPECT_EQ(active["objects"], Json::parse(R"([{"name": "Plain"}])"));
}
