/*
 * Feeds scene documents to the loader, from fixture files and from strings, and checks both the
 * objects that come out and the error lines that are logged. A document that can be read yields ok
 * plus its roots, and a mistake inside it costs one error line while its neighbours still load. A
 * document that cannot be read, or that has the wrong outer shape, yields ok false and no objects.
 * The tests use the log and the engine context of the shared fixture, whose SetUp registers the
 * probe components before a document names them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/base/component_registry.h"
#include "engine/serial/scene_file.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/ui_registration.h"
#include "tests/engine/serial/serial_fixture.h"

using engine::Color;
using engine::LoadResult;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using serial_test::FieldProbe;
using serial_test::Label;
using ::testing::HasSubstr;

namespace {

// A layer's number is its index in this list, so "UI" is 5 and "Characters" is 8. The empty
// strings hold the places of numbers without a name, and removing one would shift the names after
// it.
const std::vector<std::string> kLayers = {"Default", "", "", "", "", "UI", "", "", "Characters"};

// Picks a loaded root by index and, given a path, an object below it. The path starts under the
// root, as in "Panel/Title", whereas a "ref" inside a document starts with the root's own name, as
// in "Root/Child". An index past the end throws from at().
SceneObject& At(const LoadResult& result, std::size_t root, const char* path = nullptr) {
  SceneObject* object = result.roots.at(root).get();
  if (path != nullptr) {
    engine::Transform* t = object->transform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    object = &t->sceneObject();
  }
  return *object;
}

}  // namespace

TEST_F(SerialTest, FixtureWithEveryFieldKindLoads) {
  LoadResult result = engine::LoadSceneFile(Fixture("every_field.json"), {kLayers});
  ASSERT_TRUE(result.ok);
  EXPECT_THAT(result.errors, ::testing::IsEmpty());
  EXPECT_THAT(Errors(), ::testing::IsEmpty());
  // Fatal on a mismatch, because the lines below index roots 0 and 1.
  ASSERT_EQ(result.roots.size(), 2u);

  SceneObject& player = At(result, 0);
  EXPECT_EQ(player.name(), "Player");
  // A scene load puts its roots into the scene that is active at the time, and a root has no
  // parent object.
  EXPECT_EQ(&player.scene(), &engine::SceneManager::activeScene());
  EXPECT_EQ(player.parentObject(), nullptr);
  EXPECT_EQ(player.layer(), 8);  // "Characters" through the layer table
  EXPECT_EQ(At(result, 1).layer(), 5);
  EXPECT_EQ(player.transform().localPosition(), Vector3(1, 2, 3));
  EXPECT_TRUE(ApproxEqual(player.transform().localRotation(), Quaternion::Euler(0, 90, 0)));
  EXPECT_EQ(player.transform().localScale(), Vector3(2, 2, 2));

  FieldProbe* probe = player.GetComponent<FieldProbe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_TRUE(probe->flag);
  EXPECT_EQ(probe->count, 42);
  EXPECT_FLOAT_EQ(probe->speed, 2.5f);
  EXPECT_EQ(probe->label, "hero");
  EXPECT_EQ(probe->offset, engine::Vector2(0.5f, -1.0f));
  EXPECT_EQ(probe->position, Vector3(1, 2, 3));
  EXPECT_EQ(probe->plane, engine::Vector4(1, 0, 0, 4));
  EXPECT_TRUE(ApproxEqual(probe->turn, Quaternion::Euler(0, 0, 90)));
  EXPECT_EQ(probe->tint, Color(1, 0.5f, 0.25f, 0.75f));
  // Compared with a tolerance because byte channels become fractions: 128 of 255 is about 0.50196,
  // not 0.5. The tint above uses fractions that a float holds exactly, so plain equality works
  // there.
  EXPECT_TRUE(ApproxEqual(probe->hexTint, Color::FromRGBA32(255, 128, 0, 128)));
  EXPECT_EQ(probe->area, engine::Rect(10, 20, 100, 50));
  EXPECT_EQ(probe->mode, serial_test::Mode::Run);
  EXPECT_EQ(probe->modeByNumber, serial_test::Mode::Jump);
  EXPECT_EQ(probe->icon, (engine::AssetRef{"ui_main", "icon", "sprite"}));
  EXPECT_EQ(probe->numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(probe->spawn.count, 3);
  EXPECT_EQ(probe->spawn.tag, "wave");
  // A reference without a target reads as null, and this one does so without adding an error line.
  EXPECT_EQ(probe->nothing.get(), nullptr);

  SceneObject& weapon = At(result, 0, "Weapon");
  EXPECT_FALSE(weapon.activeSelf());
  ASSERT_NE(weapon.GetComponent<Label>(), nullptr);
  EXPECT_FALSE(weapon.GetComponent<Label>()->enabled());
  EXPECT_EQ(weapon.GetComponent<Label>()->text, "sword");
}

TEST_F(SerialTest, ReferencesResolveToTheNamedObjectsAndComponents) {
  LoadResult result = engine::LoadSceneFile(Fixture("every_field.json"), {kLayers});
  ASSERT_TRUE(result.ok);
  // The probe sits on the first root and most of what it refers to sits under the second, so the
  // checks below fail if references are resolved while the objects are still being built one by
  // one.
  FieldProbe* probe = At(result, 0).GetComponent<FieldProbe>();
  ASSERT_NE(probe, nullptr);

  // Canvas comes after Player in the file: these are forward references. Of the two siblings
  // called "Title" the path names the first.
  SceneObject& title = At(result, 1, "Panel/Title");
  EXPECT_EQ(title.GetComponent<Label>()->text, "Hello");
  EXPECT_EQ(probe->target.get(), &title);
  EXPECT_EQ(probe->title.get(), title.GetComponent<Label>());
  // A scene object given for a transform field stands for that object's transform.
  EXPECT_EQ(probe->anchor.get(), &At(result, 1, "Panel").transform());
  ASSERT_EQ(probe->targets.size(), 2u);
  EXPECT_EQ(probe->targets[0].get(), &At(result, 0, "Weapon"));
  EXPECT_EQ(probe->targets[1].get(), &At(result, 1));
  // Every field, references included, was in place before the first lifecycle call.
  EXPECT_TRUE(probe->targetSetAtCreate);
  // FieldProbe::OnCreate takes both flags from its own fields, and both targets lie under the
  // second root. That root must therefore be built and the references filled in before OnCreate
  // runs on the first root's probe.
  EXPECT_TRUE(probe->titleSetAtCreate);
}

// One problem in a document: one error line naming the file, the object path and the
// type/field, and everything else loads.
TEST_F(SerialTest, EachProblemIsOneErrorLineAndTheRestLoads) {
  // One document with a single mistake, placed either in a component entry of Root or in the keys
  // of its child. The pieces are pasted into JSON text as they stand, so childKeys must end with a
  // comma, while probe must not start with one.
  struct Case {
    const char* probe;      // the FieldProbe entry on Root (or "" for none)
    const char* childKeys;  // extra keys of the object Root/Child
    const char* expected;   // what the single error line says after "case.json: "
  };
  // The FieldProbe entries also carry a valid "count": 7, which the end of the loop looks for.
  // Positions in the messages count from zero, so for [1, "two"] the bad entry is item 1.
  const Case cases[] = {
      {R"({"type": "Missing"})", "", "Root: unknown component type \"Missing\""},
      {R"({"type": "FieldProbe", "count": 7, "speeed": 1})", "",
       "Root: FieldProbe.speeed: no such field"},
      {R"({"type": "FieldProbe", "count": 7, "label": 3})", "",
       "Root: FieldProbe.label: expected string, got int"},
      {R"({"type": "FieldProbe", "count": 7, "flag": "yes"})", "",
       "Root: FieldProbe.flag: expected bool, got string"},
      {R"({"type": "FieldProbe", "count": 7, "position": [1, 2]})", "",
       "Root: FieldProbe.position: expected Vector3 [x, y, z], got [1,2]"},
      {R"({"type": "FieldProbe", "count": 7, "tint": "orange"})", "",
       "Root: FieldProbe.tint: expected Color"},
      {R"({"type": "FieldProbe", "count": 7, "mode": "Fly"})", "",
       "Root: FieldProbe.mode: no value named \"Fly\""},
      {R"({"type": "FieldProbe", "count": 7, "numbers": [1, "two"]})", "",
       "Root: FieldProbe.numbers: item 1: expected integer, got string"},
      {R"({"type": "FieldProbe", "count": 7, "target": {"ref": "Root/Nobody"}})", "",
       "Root: FieldProbe.target: no object at path \"Root/Nobody\""},
      {R"({"type": "FieldProbe", "count": 7, "targets": [{"ref": "Root"}, {"ref": "Gone"}]})", "",
       "Root: FieldProbe.targets: item 1: no object at path \"Gone\""},
      {R"({"type": "FieldProbe", "count": 7,
           "title": {"ref": "Root/Child", "component": "FieldProbe"}})",
       "", "Root: FieldProbe.title: \"Root/Child\" has no FieldProbe"},
      {R"({"type": "FieldProbe", "count": 7,
           "title": {"ref": "Root/Child", "component": "Transform"}})",
       "", "Root: FieldProbe.title: expected a reference to Label"},
      {R"({"type": "FieldProbe", "count": 7, "icon": {"bundle": "ui"}})", "",
       "Root: FieldProbe.icon: expected asset reference"},
      {"", R"("layer": "Nowhere",)", "Root/Child: \"layer\": no layer named \"Nowhere\""},
      {"", R"("layer": 40,)", "Root/Child: \"layer\": 40 is outside 0..31"},
      {"", R"("colour": "red",)", "Root/Child: unknown key \"colour\""},
      {"", R"("active": "no",)", "Root/Child: \"active\": expected true or false"},
      {"", R"("transform": {"position": [1, 2, "3"]},)",
       "Root/Child: transform.position: expected Vector3"},
      {R"({"type": "Transform", "enabled": false})", "",
       "Root: Transform.enabled: a transform cannot be disabled"},
      {"", R"("children": [5],)", "Root/Child: children[0]: expected an object, got 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.probe) + c.childKeys);
    // Built and destroyed once per pass, so the cases do not share a context.
    engine::Context perCase;
    // Cleared after the new context is built, so that lines from the previous case's teardown or
    // from this set-up cannot upset the count of exactly one error below.
    log->Clear();
    // The entry follows the Label in the components array, so it needs a comma in front. With no
    // entry the comma must go too, or the JSON itself would be malformed and the case would test
    // something else.
    std::string probe = *c.probe != '\0' ? std::string(", ") + c.probe : "";
    // With childKeys of "layer": 40, the child becomes {"layer": 40, "name": "Child", ...}. Root
    // and Child each have a valid Label, which shows later that the parts around the mistake were
    // loaded.
    std::string text = R"({"objects": [{"name": "Root", "components": [{"type": "Label",
        "text": "ok"})" +
                       probe + R"(], "children": [{)" + c.childKeys + R"( "name": "Child",
        "components": [{"type": "Label", "text": "child"}]}]}]})";

    LoadResult result = engine::LoadSceneText(text, "case.json", {kLayers});
    // ok says that the document could be read and built, not that it was free of mistakes. A
    // caller who needs a flawless load has to look at errors as well.
    EXPECT_TRUE(result.ok);
    ASSERT_EQ(Errors().size(), 1u) << ::testing::PrintToString(Errors());
    EXPECT_THAT(Errors()[0], HasSubstr(std::string("case.json: ") + c.expected));
    // The caller gets the same lines, in the same order, as the log.
    EXPECT_EQ(result.errors, Errors());

    ASSERT_EQ(result.roots.size(), 1u);
    SceneObject& root = At(result, 0);
    EXPECT_EQ(root.GetComponent<Label>()->text, "ok");
    SceneObject& child = At(result, 0, "Child");
    ASSERT_NE(child.GetComponent<Label>(), nullptr);
    EXPECT_EQ(child.GetComponent<Label>()->text, "child");
    // There is no FieldProbe when the case puts its mistake in the child, names an unknown type or
    // uses a Transform entry, so its absence is not a failure here.
    if (FieldProbe* p = root.GetComponent<FieldProbe>()) {
      EXPECT_EQ(p->count, 7);  // the good fields of a component with a bad one still land
    }
  }
}

TEST_F(SerialTest, UnreadableOrMalformedFilesFailAndBuildNothing) {
  // A document that must be refused as a whole. asTemplate selects the template loader, which has
  // the extra rule of exactly one root object.
  struct Case {
    const char* text;  // nullptr: load a file that does not exist
    bool asTemplate;
    const char* expected;
  };
  // The last template case has one entry, so it passes the count and is refused for not being an
  // object. The number 1e999 is valid JSON syntax but exceeds the largest double, about 1.8e308,
  // and the loader refuses it instead of storing infinity.
  const Case cases[] = {
      {nullptr, false, "cannot read"},
      {"", false, "malformed JSON"},
      {R"({"objects": [{"name": "A"}, {"name": "B", "children": [)", false,
       "malformed JSON: parse error at line 1"},
      {R"([{"name": "A"}])", false, "expected a JSON object with an \"objects\" array"},
      {R"({"objects": {"name": "A"}})", false, "expected a JSON object with an \"objects\" array"},
      {R"({"objects": [{"name": "A"}, {"name": "B"}]})", true,
       "a template has exactly one root object, this file has 2"},
      {R"({"objects": []})", true, "a template has exactly one root object, this file has 0"},
      {R"({"objects": ["A"]})", true, "objects[0]: expected an object"},
      {R"({"objects": [{"name": "A", "layer": 1e999}]})", false,
       "malformed JSON: number overflow parsing '1e999'"},
      {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
       "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
       "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
       false, "malformed JSON: nested deeper than 256 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text != nullptr ? c.text : "(missing file)");
    log->Clear();
    // Scene loads fill the active scene and template loads the storage scene. Both counts are
    // taken before the load and compared after it, so a root left behind by a failed load shows up
    // whichever loader ran.
    const std::size_t activeBefore = engine::SceneManager::activeScene().rootCount();
    const std::size_t storageBefore = engine::SceneManager::storageScene().rootCount();
    LoadResult result;
    std::string source = "bad.json";
    if (c.text == nullptr) {
      // The error line starts with the path that was asked for, so source has to be the full
      // fixture path here, while the text loads report the name handed to them.
      source = Fixture("no_such_file.json");
      result = engine::LoadSceneFile(source);
    } else if (c.asTemplate) {
      result = engine::LoadTemplateText(c.text, source);
    } else {
      result = engine::LoadSceneText(c.text, source);
    }
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.roots.empty());
    ASSERT_EQ(Errors().size(), 1u) << ::testing::PrintToString(Errors());
    EXPECT_THAT(Errors()[0], HasSubstr(source + ": " + c.expected));
    EXPECT_EQ(engine::SceneManager::activeScene().rootCount(), activeBefore);
    EXPECT_EQ(engine::SceneManager::storageScene().rootCount(), storageBefore);
  }
}

TEST_F(SerialTest, FieldNamedLikeAnEntryKeyIsWrittenWithThePrefix) {
  // In a component entry the key "type" names the component class, so Shape's own field called
  // type is reached as "field.type".
  LoadResult result = engine::LoadSceneText(
      R"({"objects": [{"name": "A", "components": [{"type": "Shape", "field.type": 3}]}]})",
      "shape.json");
  ASSERT_TRUE(result.ok);
  EXPECT_THAT(Errors(), ::testing::IsEmpty());
  EXPECT_EQ(result.root()->GetComponent<serial_test::Shape>()->type, 3);
}

TEST_F(SerialTest, DerivedTransformTypeReplacesThePlainOneAndKeepsThePlacement) {
  // The placement is given under "transform" and the derived type under "components". The object
  // must end up with one transform, a Box, that has taken over the position and the child of the
  // plain one.
  LoadResult result = engine::LoadSceneText(R"({"objects": [{"name": "A",
      "transform": {"position": [4, 5, 6]},
      "components": [{"type": "Box", "size": [30, 40]}],
      "children": [{"name": "B"}]}]})",
                                            "box.json");
  ASSERT_TRUE(result.ok);
  EXPECT_THAT(Errors(), ::testing::IsEmpty());
  // The cast looks at the real type of the object's transform, so it is null if the Box was not
  // put in the plain transform's place.
  auto* box = dynamic_cast<serial_test::Box*>(&result.root()->transform());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->size, engine::Vector2(30, 40));
  EXPECT_EQ(box->localPosition(), Vector3(4, 5, 6));
  EXPECT_EQ(box->childCount(), 1u);
}

TEST_F(SerialTest, EngineComponentsCanBeNamedInFiles) {
  // Type names are looked up while a document loads, so registration has to come first. The
  // fixture has already registered the base components, and the check for no errors below also
  // covers this second call.
  engine::RegisterBaseComponents();
  engine::RegisterUiComponents();
  LoadResult result = engine::LoadSceneText(R"({"objects": [{"name": "Canvas", "components": [
      {"type": "CanvasScaler", "referenceResolution": [720, 1280], "matchWidthOrHeight": 1}]}]})",
                                            "canvas.json");
  ASSERT_TRUE(result.ok);
  EXPECT_THAT(Errors(), ::testing::IsEmpty());
  auto* scaler = result.root()->GetComponent<engine::CanvasScaler>();
  ASSERT_NE(scaler, nullptr);
  EXPECT_EQ(scaler->referenceResolution(), engine::Vector2(720, 1280));
  EXPECT_EQ(scaler->matchWidthOrHeight(), 1.0f);
}
