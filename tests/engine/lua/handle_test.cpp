// Objects held by handle: identity by handle, stale handles, and the traits hook a weak
// reference type plugs into. A small object table stands in for the engine's.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/lua/binding.h"
#include "tests/engine/lua/lua_test_util.h"

namespace engine {
namespace {

using testing::ExpectBalanced;
using testing::LuaErrorOf;

// The virtual destructor lets the table own a Hero through an Actor pointer, and makes the
// dynamic_casts below possible.
class Actor {
 public:
  explicit Actor(std::string n) : name(std::move(n)) {}
  virtual ~Actor() = default;
  void Hit(int n) { hp -= n; }
  std::string name;
  // Written by ObjectTable::Put when the actor is stored, so an object can be traced back to its
  // handle.
  Handle handle;
  int hp = 10;
};

class Hero : public Actor {
 public:
  using Actor::Actor;
  std::string Shout() const { return name + "!"; }
};

// Slots with generations: a removed object's handles stop resolving.
class ObjectTable {
 public:
  // The lowest empty slot is reused before the table grows. The search starts at 1 because slot 0
  // is never given out.
  Handle Add(std::unique_ptr<Actor> actor) {
    for (std::uint32_t i = 1; i < m_Slots.size(); ++i) {
      if (m_Slots[i].object == nullptr) {
        return Put(i, std::move(actor));
      }
    }
    m_Slots.push_back({});
    return Put(static_cast<std::uint32_t>(m_Slots.size() - 1), std::move(actor));
  }
  // Raising the generation is what makes old handles stale: after slot 1 at generation 1 is
  // emptied, the next object there gets generation 2. A handle that no longer resolves is ignored,
  // so removing twice can't destroy a newer object in the slot.
  void Remove(Handle h) {
    if (Resolve(h) != nullptr) {
      m_Slots[h.slot].object.reset();
      ++m_Slots[h.slot].generation;
    }
  }
  // Yields null for slot 0, for a slot past the end, as after Clear, and for a generation that has
  // moved on.
  Actor* Resolve(Handle h) const {
    if (h.slot == 0 || h.slot >= m_Slots.size() || m_Slots[h.slot].generation != h.generation) {
      return nullptr;
    }
    return m_Slots[h.slot].object.get();
  }
  // Destroys every object and keeps only the reserved slot 0. Slots added later start at
  // generation 1 again, so handles must not be carried across a Clear.
  void Clear() { m_Slots.resize(1); }

 private:
  struct Slot {
    std::unique_ptr<Actor> object;
    std::uint32_t generation = 1;
  };
  // The handle is stamped with the slot's current generation, which Remove has already raised if
  // the slot was used before. It is returned through the slot because `actor` is empty after the
  // move.
  Handle Put(std::uint32_t i, std::unique_ptr<Actor> actor) {
    actor->handle = Handle{i, m_Slots[i].generation};
    m_Slots[i].object = std::move(actor);
    return m_Slots[i].object->handle;
  }
  std::vector<Slot> m_Slots = std::vector<Slot>(1);
};

ObjectTable g_Objects;

Actor* ResolveActor(Handle h) {
  return g_Objects.Resolve(h);
}
// A handle to a plain Actor gives null here although the object is alive, so a successful lookup
// also proves the type.
Hero* ResolveHero(Handle h) {
  return dynamic_cast<Hero*>(g_Objects.Resolve(h));
}
// The way back from object to handle, which lets a plain pointer result be matched to the Lua
// value that already exists for the object.
Handle HandleOfActor(const Actor& a) {
  return a.handle;
}
Handle HandleOfHero(const Hero& a) {
  return a.handle;
}

// A weak reference type, as the engine's Ref<T> is.
template <class T>
struct WeakActor {
  Handle handle;
  // Looked up on each call and never cached, so it turns null as soon as the object is removed,
  // and is null too when the object isn't a T.
  T* get() const { return dynamic_cast<T*>(g_Objects.Resolve(handle)); }
};

}  // namespace

// Placed outside the unnamed namespace because a specialisation has to be declared in a namespace
// that encloses the primary template.
template <class T>
struct HandleTraits<WeakActor<T>> {
  using Object = T;
  static Handle ToHandle(const WeakActor<T>& r) { return r.handle; }
  static WeakActor<T> FromHandle(Handle h) { return WeakActor<T>{h}; }
};

namespace {

WeakActor<Actor> Spawn(const std::string& name) {
  return {g_Objects.Add(std::make_unique<Actor>(name))};
}
// The declared result is an Actor reference though the object is a Hero, so scripts can reach
// Shout only if the binding finds the dynamic class.
WeakActor<Actor> SpawnHero(const std::string& name) {
  return {g_Objects.Add(std::make_unique<Hero>(name))};
}
Actor* Raw(WeakActor<Actor> a) {
  return a.get();
}
void Remove(WeakActor<Actor> a) {
  g_Objects.Remove(a.handle);
}
// Taking the weak reference by value lets a stale handle through to be tested, whereas Damage
// takes an Actor& and needs a live object before it can be called.
bool Alive(WeakActor<Actor> a) {
  return a.get() != nullptr;
}
void Damage(Actor& a, int n) {
  a.Hit(n);
}
std::string HeroName(WeakActor<Hero> h) {
  return h.get() != nullptr ? h.get()->name : "none";
}

class HandleTest : public ::testing::Test {
 protected:
  // The table is global and outlives each fixture, so it is emptied first; the first object a test
  // spawns then gets slot 1, generation 1.
  void SetUp() override {
    g_Objects.Clear();
    Class<Actor>(env, "Actor")
        .Handles(&ResolveActor, &HandleOfActor)
        .Method<&Actor::Hit>("Hit")
        .Field<&Actor::hp>("hp")
        .Field<&Actor::name>("name")
        .Static<&Spawn>("Spawn")
        .Static<&SpawnHero>("SpawnHero")
        .Static<&Raw>("Raw")
        .Static<&Remove>("Remove")
        .Static<&Alive>("Alive")
        .Static<&Damage>("Damage")
        .Static<&HeroName>("HeroName");
    Class<Hero>(env, "Hero")
        .Base<Actor>()
        .Handles(&ResolveHero, &HandleOfHero)
        .Method<&Hero::Shout>("Shout");
  }
  void TearDown() override { g_Objects.Clear(); }

  LuaEnv env;
};

TEST_F(HandleTest, OneLuaValuePerObject) {
  env.DoString("a = Actor.Spawn('ann')");
  EXPECT_TRUE(env.DoString<bool>("return rawequal(a, Actor.Raw(a))"));  // pointer results too
  env.DoString("a.hp = 4; a:Hit(1)");
  // Both writes reached the one C++ object: hp is set to 4, Hit(1) leaves 3, and the value is read
  // through a separately returned pointer.
  EXPECT_EQ(env.DoString<int>("return Actor.Raw(a).hp"), 3);
  EXPECT_FALSE(env.DoString<bool>("return rawequal(a, Actor.Spawn('ann'))"));
  ExpectBalanced(env);
}

// A stale `self` gives the bare message, while a stale argument also names its position and the
// function.
TEST_F(HandleTest, StaleHandlesRaiseObjectDestroyed) {
  env.DoString("a = Actor.Spawn('ann'); Actor.Remove(a)");
  struct Case {
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {"a:Hit(1)", "chunk:1: object destroyed"},
      {"return a.hp", "chunk:1: object destroyed"},
      {"a.hp = 1", "chunk:1: object destroyed"},
      {"Actor.Damage(a, 1)", "chunk:1: bad argument #1 to 'Damage' (object destroyed)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(LuaErrorOf(env, c.code), c.message);
  }
  // A stale handle can still be handed back and tested.
  EXPECT_FALSE(env.DoString<bool>("return Actor.Alive(a)"));
  EXPECT_TRUE(env.DoString<bool>("return engine.IsNull(a) and engine.IsNull(nil)"));
  // This object takes the slot `a` had, slot 1, now at generation 2.
  EXPECT_FALSE(env.DoString<bool>("return engine.IsNull(Actor.Spawn('bob'))"));
  EXPECT_EQ(env.DoString<std::string>("return tostring(a)"), "Actor (destroyed)");
  // A slot reused by a new object is a different object to scripts.
  env.DoString("b = Actor.Spawn('bob')");
  EXPECT_FALSE(env.DoString<bool>("return rawequal(a, b)"));
  // `a` still carries generation 1, so the call fails instead of hitting the live object now in
  // its slot.
  EXPECT_EQ(LuaErrorOf(env, "a:Hit(1)"), "chunk:1: object destroyed");
  ExpectBalanced(env);
}

// Here the reference is already dead when it enters Lua, so it becomes a true nil, unlike a value
// scripts held before the removal, which stays a destroyed object.
TEST_F(HandleTest, StaleReferencesPushAsNil) {
  WeakActor<Actor> ref = Spawn("ann");
  g_Objects.Remove(ref.handle);
  env.SetGlobal("gone", ref);
  EXPECT_TRUE(env.DoString<bool>("return gone == nil"));
  env.SetGlobal("empty", WeakActor<Actor>{});
  EXPECT_TRUE(env.DoString<bool>("return empty == nil"));
}

TEST_F(HandleTest, DynamicClassAndTypedReads) {
  env.DoString("h = Actor.SpawnHero('hal'); a = Actor.Spawn('ann')");
  EXPECT_EQ(env.DoString<std::string>("return h:Shout()"), "hal!");  // returned as an Actor
  EXPECT_EQ(env.DoString<std::string>("return Actor.HeroName(h)"), "hal");
  EXPECT_EQ(env.DoString<std::string>("return Actor.HeroName(nil)"), "none");
  // `a` is alive but not a Hero, so the argument is refused by type; nil, in contrast, is accepted
  // above and arrives as an empty reference.
  EXPECT_EQ(LuaErrorOf(env, "Actor.HeroName(a)"),
            "chunk:1: bad argument #1 to 'HeroName' (Hero expected, got Actor)");
  WeakActor<Hero> back = env.Global<LuaRef>("h").As<WeakActor<Hero>>();
  EXPECT_EQ(back.get()->name, "hal");
  ExpectBalanced(env);
}

}  // namespace
}  // namespace engine
