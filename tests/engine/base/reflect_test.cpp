// Field reflection: round trips through FieldValue, conversions, and wrong-kind errors.
#include <gtest/gtest.h>

#include "base_fixture.h"

namespace engine::testing {

// Checks that fields can be read into a FieldRecord, written back and described. The types here
// declare their fields through Reflect, and the same declaration serves all three directions.
// Writing converts values of compatible kinds; a value that does not fit gives an error text
// naming the field and leaves the field as it was. This enum has a gap in its numbers, so a value
// and its position in the list cannot be mixed up.
enum class Mode { Idle = 0, Run = 1, Jump = 5 };
// Gets no registered names, so it can be written by number but not by text. Its one-byte
// underlying type also exercises enums narrower than int.
enum class Plain : std::uint8_t { A, B };

}  // namespace engine::testing

// Stands outside the namespace and therefore uses fully qualified names. The names given here are
// what allows text such as "Run" to be written to a Mode field.
MORNA_ENUM_NAMES(engine::testing::Mode, {engine::testing::Mode::Idle, "Idle"},
                 {engine::testing::Mode::Run, "Run"}, {engine::testing::Mode::Jump, "Jump"});

namespace engine::testing {
namespace {

// A plain struct with defaults that differ from zero and empty, so a partial write can be seen to
// keep what it does not mention.
struct Stats {
  int hp = 10;
  std::string label = "x";
  Ref<SceneObject> owner;
  void Reflect(Reflector& r) {
    r.Field("hp", hp);
    r.Field("label", label);
    r.Field("owner", owner);
  }
};

class Marker : public Component {};

// Declares 21 fields and one property, 22 entries in all. Adding a field means raising the two
// size checks in the tests below.
class Everything : public Component {
 public:
  bool flag = false;
  int count = 0;
  std::uint8_t small = 0;
  float speed = 0;
  double precise = 0;
  std::string text;
  Vector2 v2;
  Vector3 v3;
  Vector4 v4;
  Quaternion rot;
  Color tint;
  Rect area;
  Mode mode = Mode::Idle;
  Plain plain = Plain::A;
  std::vector<int> numbers;
  Ref<SceneObject> target;
  Ref<Marker> marker;
  std::vector<Ref<SceneObject>> targets;
  AssetRef icon;
  Stats stats;
  std::vector<Stats> party;
  // Counts the writes to the title. It is not declared in Reflect, so it does not take part in the
  // comparison of two records.
  int setterCalls = 0;
  std::string m_Title;

  void Reflect(Reflector& r) override {
    r.Field("flag", flag);
    r.Field("count", count);
    r.Field("small", small);
    r.Field("speed", speed);
    r.Field("precise", precise);
    r.Field("text", text);
    r.Field("v2", v2);
    r.Field("v3", v3);
    r.Field("v4", v4);
    r.Field("rot", rot);
    r.Field("tint", tint);
    r.Field("area", area);
    r.Field("mode", mode);
    r.Field("plain", plain);
    r.Field("numbers", numbers);
    r.Field("target", target);
    r.Field("marker", marker);
    r.Field("targets", targets);
    r.Field("icon", icon);
    r.Field("stats", stats);
    r.Field("party", party);
    // A property goes through a getter and a setter instead of a reference to the member, so code
    // in the setter also runs when a record is written.
    r.Property(
        "title", [this] { return m_Title; },
        [this](const std::string& v) {
          m_Title = v;
          ++setterCalls;
        });
  }
};

using ReflectTest = BaseTest;

TEST_F(ReflectTest, ReadThenWriteReproducesEveryField) {
  SceneObject& other = SceneObject::Create("other");
  Marker& m = other.AddComponent<Marker>();
  Everything& a = SceneObject::Create("a").AddComponent<Everything>();
  a.flag = true;
  a.count = -7;
  // Fits an unsigned byte but would turn negative in a signed one, so a wrong conversion would
  // show.
  a.small = 200;
  a.speed = 2.5f;
  a.precise = 1e-12;
  a.text = "héllo";
  a.v2 = {1, 2};
  a.v3 = {1, 2, 3};
  a.v4 = {1, 2, 3, 4};
  a.rot = Quaternion::Euler(10, 20, 30);
  a.tint = {0.1f, 0.2f, 0.3f, 0.4f};
  a.area = {1, 2, 3, 4};
  a.mode = Mode::Jump;
  a.plain = Plain::B;
  a.numbers = {3, 1, 4};
  a.target = Ref<SceneObject>(other);
  a.marker = Ref<Marker>(m);
  // The second item is an empty reference, which must keep its place in the list instead of being
  // dropped.
  a.targets = {Ref<SceneObject>(other), {}};
  a.icon = {"ui", "star", "sprite"};
  a.stats = {42, "boss", Ref<SceneObject>(other)};
  a.party = {{1, "p1", {}}, {2, "p2", Ref<SceneObject>(other)}};
  a.m_Title = "T";

  const FieldRecord fields = ReadFields(a);
  EXPECT_EQ(fields.size(), 22u);
  // An enum is read as its number, here 5 for Jump, and not as its name or its position 2.
  EXPECT_EQ(*fields.Find("mode"), FieldValue(std::int64_t{5}));

  Everything& b = SceneObject::Create("b").AddComponent<Everything>();
  // An empty list of errors means that each field was accepted.
  EXPECT_TRUE(WriteFields(b, fields).empty());
  // Comparing the records covers all declared fields at once; the checks after it confirm that
  // references lead to the same live objects.
  EXPECT_EQ(ReadFields(b), fields);
  EXPECT_EQ(b.marker.get(), &m);
  EXPECT_EQ(b.party[1].owner.get(), &other);
  EXPECT_EQ(b.setterCalls, 1);  // properties write through their setter
}

TEST_F(ReflectTest, WrongKindsAreRefusedWithTheFieldNamedAndTheFieldKept) {
  SceneObject& plainObject = SceneObject::Create("plain");
  // One write that must be refused: the field to set, the value, and a part of the error text that
  // has to appear.
  struct Case {
    const char* field;
    FieldValue value;
    const char* error;
  };
  // The refusals cover wrong kinds, values out of range and unknown names. For example, 300 is an
  // integer but exceeds 255, the largest value of the one-byte field, and 2.5 is refused because
  // it is not whole. Bool and integer do not convert into each other. The plain enum refuses "B"
  // because no names are registered for it.
  const Case cases[] = {
      {"count", FieldValue("five"), "field \"count\": expected integer, got string"},
      {"count", FieldValue(2.5), "field \"count\": expected integer, got 2.5"},
      {"small", FieldValue(300), "field \"small\": integer 300 out of range"},
      {"flag", FieldValue(1), "field \"flag\": expected bool, got integer"},
      {"speed", FieldValue(true), "field \"speed\": expected number, got bool"},
      {"v3", FieldValue(Vector2{1, 2}), "field \"v3\": expected Vector3, got Vector2"},
      {"mode", FieldValue("Fly"), "field \"mode\": no value named \"Fly\""},
      {"plain", FieldValue("B"), "field \"plain\": expected integer, got string"},
      {"numbers", FieldValue(FieldList{1, "x"}), "field \"numbers\": item 1: expected integer"},
      {"target", FieldValue(7), "field \"target\": expected object reference, got integer"},
      {"marker", FieldValue(ObjectRef{plainObject.handle()}), "expected a reference to"},
      {"stats", FieldValue(FieldRecord{{{"hp", "lots"}}}), "field \"stats\": field \"hp\""},
      {"nonsense", FieldValue(1), "field \"nonsense\": no such field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    Everything& e = SceneObject::Create("e").AddComponent<Everything>();
    // Starts with a non-empty list. In the case {1, "x"} the first item is valid and the second is
    // not; the list must stay {9} and not end up half written.
    e.numbers = {9};
    const FieldRecord before = ReadFields(e);
    FieldRecord in;
    in.Set(c.field, c.value);
    const std::vector<std::string> errors = WriteFields(e, in);
    // One bad value gives exactly one error, and ASSERT stops the test before errors[0] is read
    // from an empty list.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    EXPECT_EQ(ReadFields(e), before);
  }
}

TEST_F(ReflectTest, CompatibleKindsConvert) {
  SceneObject& holder = SceneObject::Create("holder");
  Marker& m = holder.AddComponent<Marker>();
  Everything& e = SceneObject::Create("e").AddComponent<Everything>();
  FieldRecord in;
  in.Set("speed", 3);                            // integer into a float
  in.Set("count", 4.0);                          // whole real into an integer
  in.Set("mode", "Run");                         // enum by name
  in.Set("plain", 1);                            // enum by number
  in.Set("rot", Vector4{0, 0, 0, 1});            // text readers cannot tell a quaternion
  // The holder has a Marker, so the object reference is resolved to that component. The test above
  // covers an object without one, which is refused.
  in.Set("marker", ObjectRef{holder.handle()});  // an object for a component field
  in.Set("target", ObjectRef{m.handle()});       // a component for an object field
  // Null clears an asset reference and is not treated as a wrong kind.
  in.Set("icon", nullptr);
  in.Set("stats", FieldRecord{{{"hp", 3}}});  // a partial record keeps the rest
  EXPECT_TRUE(WriteFields(e, in).empty());
  EXPECT_EQ(e.speed, 3.0f);
  EXPECT_EQ(e.count, 4);
  EXPECT_EQ(e.mode, Mode::Run);
  EXPECT_EQ(e.plain, Plain::B);
  EXPECT_EQ(e.rot, Quaternion::Identity());
  EXPECT_EQ(e.marker.get(), &m);
  EXPECT_EQ(e.target.get(), &holder);
  EXPECT_TRUE(e.icon.empty());
  EXPECT_EQ(e.stats.hp, 3);
  EXPECT_EQ(e.stats.label, "x");

  // A reference to an object that is gone reads as none.
  Destroy(holder);
  EndOfFrame();
  // The field still holds its old reference, but reading it yields an empty one, so a record does
  // not carry a handle to a destroyed object.
  EXPECT_EQ(*ReadFields(e).Find("target"), FieldValue(ObjectRef{}));
}

TEST_F(ReflectTest, DescribeTellsKindsAndNames) {
  Everything& e = SceneObject::Create("e").AddComponent<Everything>();
  // SetUp clears the registry for each test, so the type is registered here to have a name to
  // report below.
  MORNA_REGISTER_COMPONENT(Marker);
  const std::vector<FieldInfo> infos = DescribeFields(e);
  // Returns a reference into infos, which outlives the calls. For an unknown name it reports a
  // failure and returns an empty static description, so the reference stays valid and the test
  // goes on.
  auto find = [&](std::string_view name) -> const FieldType& {
    for (const FieldInfo& i : infos) {
      if (i.name == name) {
        return i.type;
      }
    }
    static FieldType none;
    ADD_FAILURE() << "no field " << name;
    return none;
  };
  // A float field is described with the same kind as a double; enums likewise share the kind of
  // integers and are told apart by their names.
  EXPECT_EQ(find("speed").kind, FieldKind::Double);
  EXPECT_EQ(find("mode").kind, FieldKind::Int);
  EXPECT_EQ(find("mode").enumNames, (std::vector<std::string>{"Idle", "Run", "Jump"}));
  EXPECT_EQ(find("marker").typeName, "Marker");
  EXPECT_EQ(find("target").typeName, "SceneObject");
  // A list describes its items through one nested type. The size is asserted first because the
  // next line reads element[0].
  ASSERT_EQ(find("targets").element.size(), 1u);
  EXPECT_EQ(find("targets").element[0].kind, FieldKind::Object);
  EXPECT_EQ(find("party").element[0].kind, FieldKind::Record);
  // The nested record lists the fields of Stats: hp, label and owner.
  EXPECT_EQ(find("party").element[0].fields.size(), 3u);
  EXPECT_EQ(find("title").kind, FieldKind::String);
  EXPECT_EQ(infos.size(), 22u);
}

}  // namespace
}  // namespace engine::testing
