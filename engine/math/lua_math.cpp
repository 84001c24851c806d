// Scripts see the math types as values: each engine.Vector3 is its own copy, and operators
// make new values. Names follow the engine's script conventions: properties in lower camel
// case (v.magnitude, v.normalized), functions and statics in Pascal case (Vector3.Dot),
// shared constants as static properties (Vector3.zero).
#include "engine/math/lua_math.h"

#include <string>

#include "engine/lua/binding.h"
#include "engine/math/math.h"

namespace engine {

namespace {

// ---- operators and helpers shared by the vector-like types -------------------------------------

template <class V>
V Add(const V& a, const V& b) {
  // For Color this adds alpha too and clamps nothing: white plus white gives 2 in all four
  // channels.
  return a + b;
}
template <class V>
V Sub(const V& a, const V& b) {
  return a - b;
}
template <class V>
V Neg(const V& a) {
  return -a;
}
// Serves `v * 2`, while ScalarMul serves `2 * v`. Lua passes the operands in the order written,
// whichever of them supplied the metamethod, so each order needs its own parameter list.
template <class V>
V MulScalar(const V& a, float s) {
  return a * s;
}
template <class V>
V ScalarMul(float s, const V& a) {
  return s * a;
}
template <class V>
V DivScalar(const V& a, float s) {
  return a / s;
}
// Lua consults `__eq` only for two distinct objects; without it, two copies holding equal numbers
// would compare unequal. Color compares its channels exactly, with no tolerance.
template <class V>
bool Equal(const V& a, const V& b) {
  return a == b;
}
template <class V>
std::string Text(const V& v) {
  return v.ToString();
}
// Assigns through the reference, so the script's own vector changes; the `normalized` property
// hands back the result instead.
template <class V>
void Normalize(V& v) {
  v = v.Normalized();
}

// The operators and properties every vector type has.
template <class V>
void AddVectorCommon(Class<V>& c) {
  // V must supply every function named here and the operators behind Add to Equal, or this does
  // not compile. Each `&V::Name` must also name a single function, since an overloaded name cannot
  // be deduced as a template argument. No `__mul` entry takes two vectors.
  c.template Property<&V::Magnitude>("magnitude")
      .template Property<&V::SqrMagnitude>("sqrMagnitude")
      .template Property<&V::Normalized>("normalized")
      .template Method<&Normalize<V>>("Normalize")
      .template Static<&V::Dot>("Dot", {"a", "b"})
      .template Static<&V::Distance>("Distance", {"a", "b"})
      .template Static<&V::Lerp>("Lerp", {"a", "b", "t"})
      .template Static<&V::LerpUnclamped>("LerpUnclamped", {"a", "b", "t"})
      .template Static<&V::Scale>("Scale", {"a", "b"})
      .template Static<&V::Min>("Min", {"a", "b"})
      .template Static<&V::Max>("Max", {"a", "b"})
      .template StaticProperty<&V::Zero>("zero")
      .template StaticProperty<&V::One>("one")
      .template Meta<&Add<V>>("__add")
      .template Meta<&Sub<V>>("__sub")
      .template Meta<&Neg<V>>("__unm")
      .template Meta<&MulScalar<V>>("__mul")
      .template Meta<&ScalarMul<V>>("__mul")
      .template Meta<&DivScalar<V>>("__div")
      .template Meta<&Equal<V>>("__eq")
      .template Meta<&Text<V>>("__tostring");
}

// ---- per-type helpers --------------------------------------------------------------------------

void SetVector2(Vector2& v, float x, float y) {
  v = {x, y};
}
void SetVector3(Vector3& v, float x, float y, float z) {
  v = {x, y, z};
}
void SetVector4(Vector4& v, float x, float y, float z, float w) {
  v = {x, y, z, w};
}

// Quaternion::Euler accepts three floats or one Vector3, and a bare overloaded name cannot serve
// as the template argument, so each form has its own wrapper. Both are registered as `Euler`.
Quaternion EulerXYZ(float x, float y, float z) {
  return Quaternion::Euler(x, y, z);
}
Quaternion EulerVector(Vector3 degrees) {
  return Quaternion::Euler(degrees);
}
// Fixes the call at one argument; a function's address carries no default arguments, so the
// shorter form needs a wrapper.
Quaternion LookAlong(Vector3 forward) {
  return Quaternion::LookRotation(forward);
}
Quaternion LookAlongUp(Vector3 forward, Vector3 up) {
  return Quaternion::LookRotation(forward, up);
}
Quaternion InverseOf(Quaternion q) {
  return q.Inverse();
}
// Rebuilds the whole rotation from angles in degrees. Scripts read `eulerAngles` as a copy, so
// `q.eulerAngles.y = 90` alters only that copy; they must assign a full Vector3 to reach this
// setter.
void SetEulerAngles(Quaternion& q, Vector3 degrees) {
  q = Quaternion::Euler(degrees);
}
// The member function writes its two results through its arguments; dereferencing the Out wrappers
// supplies the places to write to.
void ToAngleAxis(const Quaternion& q, Out<float> degrees, Out<Vector3> axis) {
  q.ToAngleAxis(*degrees, *axis);
}
Quaternion MulRotation(const Quaternion& a, const Quaternion& b) {
  return a * b;
}
// With MulRotation, this lets the right operand of `q * x` decide the result: a quaternion gives a
// quaternion, a Vector3 gives a rotated vector. `v * q` has no counterpart, as neither Vector3
// `__mul` entry takes a quaternion.
Vector3 RotateVector(const Quaternion& q, const Vector3& v) {
  return q * v;
}

// Works channel by channel, alpha included: (1, 0.5, 0, 1) times (0.5, 0.5, 1, 0.5) gives (0.5,
// 0.25, 0, 0.5).
Color MulColor(const Color& a, const Color& b) {
  return a * b;
}

void RegisterVector2(LuaEnv& env) {
  // A named variable is needed because AddVectorCommon takes a non-const reference, which cannot
  // bind to a temporary.
  Class<Vector2> c(env, "engine", "Vector2");
  c.Value()
      .Constructor<>()
      .Constructor<float, float>({"x", "y"})
      .Field<&Vector2::x>("x")
      .Field<&Vector2::y>("y")
      .Method<&SetVector2>("Set", {"x", "y"})
      .Static<&Vector2::MoveTowards>("MoveTowards", {"current", "target", "maxDistance"})
      .StaticProperty<&Vector2::Up>("up")
      .StaticProperty<&Vector2::Down>("down")
      .StaticProperty<&Vector2::Left>("left")
      .StaticProperty<&Vector2::Right>("right");
  AddVectorCommon(c);
}

void RegisterVector3(LuaEnv& env) {
  Class<Vector3> c(env, "engine", "Vector3");
  // The constructors differ in argument count: none, two or three numbers.
  c.Value()
      .Constructor<>()
      .Constructor<float, float>({"x", "y"})
      .Constructor<float, float, float>({"x", "y", "z"})
      .Field<&Vector3::x>("x")
      .Field<&Vector3::y>("y")
      .Field<&Vector3::z>("z")
      .Method<&SetVector3>("Set", {"x", "y", "z"})
      .Static<&Vector3::Cross>("Cross", {"a", "b"})
      .Static<&Vector3::Angle>("Angle", {"from", "to"})
      .Static<&Vector3::ClampMagnitude>("ClampMagnitude", {"vector", "maxLength"})
      .Static<&Vector3::MoveTowards>("MoveTowards", {"current", "target", "maxDistance"})
      .Static<&Vector3::Project>("Project", {"vector", "normal"})
      .StaticProperty<&Vector3::Up>("up")
      .StaticProperty<&Vector3::Down>("down")
      .StaticProperty<&Vector3::Left>("left")
      .StaticProperty<&Vector3::Right>("right")
      .StaticProperty<&Vector3::Forward>("forward")
      .StaticProperty<&Vector3::Back>("back");
  AddVectorCommon(c);
}

void RegisterVector4(LuaEnv& env) {
  Class<Vector4> c(env, "engine", "Vector4");
  c.Value()
      .Constructor<>()
      .Constructor<float, float, float, float>({"x", "y", "z", "w"})
      .Field<&Vector4::x>("x")
      .Field<&Vector4::y>("y")
      .Field<&Vector4::z>("z")
      .Field<&Vector4::w>("w")
      .Method<&SetVector4>("Set", {"x", "y", "z", "w"});
  AddVectorCommon(c);
}

void RegisterQuaternion(LuaEnv& env) {
  // AddVectorCommon is not used here, so scripts get no `+`, `-` or scalar `*` on quaternions.
  // Entries sharing the name `Euler` or `LookRotation` differ in argument count, but the two
  // `__mul` entries differ only in the type of the right operand.
  Class<Quaternion>(env, "engine", "Quaternion")
      .Value()
      .Constructor<>()
      .Constructor<float, float, float, float>({"x", "y", "z", "w"})
      .Field<&Quaternion::x>("x")
      .Field<&Quaternion::y>("y")
      .Field<&Quaternion::z>("z")
      .Field<&Quaternion::w>("w")
      .Property<&Quaternion::EulerAngles, &SetEulerAngles>("eulerAngles")
      .Property<&Quaternion::Normalized>("normalized")
      .Method<&ToAngleAxis>("ToAngleAxis")
      .StaticProperty<&Quaternion::Identity>("identity")
      .Static<&EulerXYZ>("Euler", {"x", "y", "z"})
      .Static<&EulerVector>("Euler", {"degrees"})
      .Static<&Quaternion::AngleAxis>("AngleAxis", {"degrees", "axis"})
      .Static<&Quaternion::FromToRotation>("FromToRotation", {"from", "to"})
      .Static<&LookAlong>("LookRotation", {"forward"})
      .Static<&LookAlongUp>("LookRotation", {"forward", "up"})
      .Static<&Quaternion::Dot>("Dot", {"a", "b"})
      .Static<&Quaternion::Angle>("Angle", {"a", "b"})
      .Static<&Quaternion::Slerp>("Slerp", {"a", "b", "t"})
      .Static<&Quaternion::SlerpUnclamped>("SlerpUnclamped", {"a", "b", "t"})
      .Static<&Quaternion::Lerp>("Lerp", {"a", "b", "t"})
      .Static<&Quaternion::RotateTowards>("RotateTowards", {"from", "to", "maxDegrees"})
      .Static<&InverseOf>("Inverse", {"rotation"})
      .Meta<&MulRotation>("__mul")
      .Meta<&RotateVector>("__mul")
      .Meta<&Equal<Quaternion>>("__eq")
      .Meta<&Text<Quaternion>>("__tostring");
}

void RegisterColor(LuaEnv& env) {
  // No arguments give opaque black, and three give alpha 1. FromHex yields an empty optional on
  // bad input. The operators are listed by hand because Color lacks members AddVectorCommon needs,
  // such as Magnitude and unary minus.
  Class<Color>(env, "engine", "Color")
      .Value()
      .Constructor<>()
      .Constructor<float, float, float>({"r", "g", "b"})
      .Constructor<float, float, float, float>({"r", "g", "b", "a"})
      .Field<&Color::r>("r")
      .Field<&Color::g>("g")
      .Field<&Color::b>("b")
      .Field<&Color::a>("a")
      .Method<&Color::ToHex>("ToHex")
      .Static<&Color::FromHex>("FromHex", {"hex"})
      .Static<&Color::Lerp>("Lerp", {"a", "b", "t"})
      .Static<&Color::LerpUnclamped>("LerpUnclamped", {"a", "b", "t"})
      .StaticProperty<&Color::White>("white")
      .StaticProperty<&Color::Black>("black")
      .StaticProperty<&Color::Red>("red")
      .StaticProperty<&Color::Green>("green")
      .StaticProperty<&Color::Blue>("blue")
      .StaticProperty<&Color::Clear>("clear")
      .StaticProperty<&Color::Yellow>("yellow")
      .StaticProperty<&Color::Gray>("gray")
      .Meta<&Add<Color>>("__add")
      .Meta<&Sub<Color>>("__sub")
      .Meta<&MulColor>("__mul")
      .Meta<&MulScalar<Color>>("__mul")
      .Meta<&ScalarMul<Color>>("__mul")
      .Meta<&DivScalar<Color>>("__div")
      .Meta<&Equal<Color>>("__eq")
      .Meta<&Text<Color>>("__tostring");
}

void RegisterRect(LuaEnv& env) {
  // Properties given one function have only a getter; `center`, `size` and `position` also have a
  // setter. They read as copies, so `r.center.x = 5` does not move the rectangle, while assigning
  // a whole vector to `r.center` calls setCenter.
  Class<Rect>(env, "engine", "Rect")
      .Value()
      .Constructor<>()
      .Constructor<float, float, float, float>({"x", "y", "width", "height"})
      .Constructor<Vector2, Vector2>({"position", "size"})
      .Field<&Rect::x>("x")
      .Field<&Rect::y>("y")
      .Field<&Rect::width>("width")
      .Field<&Rect::height>("height")
      .Property<&Rect::xMin>("xMin")
      .Property<&Rect::yMin>("yMin")
      .Property<&Rect::xMax>("xMax")
      .Property<&Rect::yMax>("yMax")
      .Property<&Rect::min>("min")
      .Property<&Rect::max>("max")
      .Property<&Rect::center, &Rect::setCenter>("center")
      .Property<&Rect::size, &Rect::setSize>("size")
      .Property<&Rect::position, &Rect::setPosition>("position")
      .Method<&Rect::Contains>("Contains", {"point"})
      .Method<&Rect::Overlaps>("Overlaps", {"other"})
      .Static<&Rect::MinMax>("MinMax", {"xmin", "ymin", "xmax", "ymax"})
      .Meta<&Equal<Rect>>("__eq")
      .Meta<&Text<Rect>>("__tostring");
}

}  // namespace

void RegisterMathBindings(LuaEnv& env) {
  // Script names and member tables belong to one environment, so each LuaEnv needs its own call.
  // Quaternion members use Vector3 and Rect members use Vector2; dropping a vector registration
  // would leave them with a type this environment has not registered.
  RegisterVector2(env);
  RegisterVector3(env);
  RegisterVector4(env);
  RegisterQuaternion(env);
  RegisterColor(env);
  RegisterRect(env);
}

}  // namespace engine
