// The scripts' view: CLoadInfo filled from Lua, a Lua completion callback that gets otherInfo as
// an array, typed loaders returning engine asset objects, and EResType.
#include "tests/host/resource/resource_fixture.h"

#include "engine/assets/lua_assets.h"
#include "engine/base/lua_base.h"
#include "engine/lua/binding.h"
#include "engine/math/lua_math.h"
#include "host/resource/lua_resource.h"
#include "host/resource/scene_object_pool.h"
#include "tests/support/context_fixture.h"

namespace {

using namespace morna_test;

// Runs short Lua scripts against the resource manager and reads back the globals they leave. SetUp
// packs one bundle, ui, with an image and a text file, then registers the bindings, so a script
// finds its classes and ROOT in place. The tests compare the globals and the reference count of
// ui, stepping frames where a load may complete later. A second fixture lets a script recycle a
// destroyed object into a scene-object pool.
class LuaResourceTest : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    m_Src.File("ui/icon.png", PngBytes(8, 4))
        .File("ui/hello.txt", "hi")
        .Define("ui", {"ui/icon.png", "ui/hello.txt"});
    Pack();
    Ready();
    engine::RegisterMathBindings(m_Lua);
    engine::BindAssets(m_Lua);
    host::BindResource(m_Lua);
    // Ends in a slash because the scripts append the bundle name directly, as in ROOT .. "ui".
    m_Lua.SetGlobal("ROOT", m_Root.string() + "/");
  }
  engine::LuaEnv m_Lua;
};

TEST_F(LuaResourceTest, AsynchronousRequestCallsTheLuaFunctionWithOtherInfoAsAnArray) {
  // The script reads the name back right after the call, so lowered shows that LoadResObject
  // changed the info itself. The callback leaves its arguments in the global got for the checks
  // below.
  m_Lua.DoString(R"(
    calls = 0
    local info = CLoadInfo.new()
    info.assetBundleName = "UI"
    info.assetBundlePath = ROOT .. "ui"
    info.resName = "icon"
    info.resType = EResType.Sprite
    info.otherInfo = {"first", 2, true}
    info.loadCompleted = function(resName, ab, resType, otherInfo)
      calls = calls + 1
      got = {resName = resName, bundle = ab.name, resType = resType,
             n = #otherInfo, a = otherInfo[1], b = otherInfo[2], c = otherInfo[3]}
    end
    CResourceMgr.Instance:LoadResObject(info, true)
    lowered = info.assetBundleName
  )");
  EXPECT_EQ(m_Lua.Global<std::string>("lowered"), "ui");
  // The callback may come in a later frame. ASSERT stops the test if it does not come, since got
  // would then be nil and indexing it would raise a script error.
  ASSERT_TRUE(StepUntil([&] { return m_Lua.Global<int>("calls") > 0; }));
  EXPECT_EQ(m_Lua.DoString<std::string>("return got.resName"), "icon");
  EXPECT_EQ(m_Lua.DoString<std::string>("return got.bundle"), "ui");
  EXPECT_EQ(m_Lua.DoString<int>("return got.resType"), static_cast<int>(host::EResType::Sprite));
  EXPECT_EQ(m_Lua.DoString<int>("return got.n"), 3);
  EXPECT_EQ(m_Lua.DoString<std::string>("return got.a"), "first");
  EXPECT_EQ(m_Lua.DoString<int>("return got.b"), 2);
  EXPECT_TRUE(m_Lua.DoString<bool>("return got.c"));
  EXPECT_EQ(Count("ui"), 1);
}

TEST_F(LuaResourceTest, TypedLoadersGiveEngineAssets) {
  m_Lua.DoString(R"(
    local mgr = CResourceMgr.Instance
    local sprite = mgr:LoadSprite("UI", "icon")
    width = sprite.texture.width
    pivotX = sprite.pivot.x
    local text = mgr:LoadObject("ui", "hello")
    kind = text.kind
    body = text.text
    missing = mgr:LoadSprite("ui", "nothing") == nil
    local ab = mgr:LoadAssetBundle("ui")
    names = #ab:GetAllAssetNames()
    mgr:UnloadAssetBundle("ui")
  )");
  EXPECT_EQ(m_Lua.Global<int>("width"), 8);
  EXPECT_FLOAT_EQ(m_Lua.Global<float>("pivotX"), 0.5f);
  EXPECT_EQ(m_Lua.Global<std::string>("kind"), "text");
  EXPECT_EQ(m_Lua.Global<std::string>("body"), "hi");
  EXPECT_TRUE(m_Lua.Global<bool>("missing"));
  EXPECT_EQ(m_Lua.Global<int>("names"), 2);
  // Four loads, counting the one for the missing asset, less one unload leave 4 - 1 = 3: a lookup
  // that finds nothing still keeps its reference to the bundle.
  EXPECT_EQ(Count("ui"), 3);
}

TEST_F(LuaResourceTest, ErrorInsideASynchronousCallbackReachesTheScript) {
  // With false as the second argument the callback runs inside LoadResObject, so its error passes
  // through that call and leaves DoString as a ScriptError.
  EXPECT_THROW(m_Lua.DoString(R"(
    local info = CLoadInfo.new()
    info.assetBundleName = "ui"
    info.assetBundlePath = ROOT .. "ui"
    info.loadCompleted = function() error("callback failed") end
    CResourceMgr.Instance:LoadResObject(info, false)
  )"),
               engine::ScriptError);
  EXPECT_EQ(Count("ui"), 1) << "the reference was taken before the callback";
}

class LuaPoolTest : public EngineTest {
 protected:
  void SetUp() override {
    host::CSingletonProperty<host::CSceneObjectPoolMgr>::Dispose();
    engine::BindBase(m_Lua);
    host::BindResource(m_Lua);
  }
  void TearDown() override { host::CSingletonProperty<host::CSceneObjectPoolMgr>::Dispose(); }
  engine::LuaEnv m_Lua;
};

TEST_F(LuaPoolTest, RecyclingAnObjectDestroyedInAnEarlierFrameIsRefusedByThePool) {
  // The script keeps a value of an object a scene change (here Destroy) removed; handing it
  // back is the pool's refusal, not a script error. So is a nil.
  m_Lua.DoString(R"(
    local template = engine.SceneObject.new("Bullet")
    local mgr = CSceneObjectPoolMgr.Instance
    pool = mgr:CreateSceneObjectPool(template, "bullets", 3, 0)
    gone = pool:Allocate()
    engine.Destroy(gone)
  )");
  engine::Runtime::Step(0.02);  // the destroy takes effect at the end of the frame
  m_Log.Clear();
  m_Lua.DoString(R"(
    results = {pool:Recycle(gone), CSceneObjectPoolMgr.Instance:Recycle("bullets", gone),
               pool:Recycle(nil)}
    count = pool.count
  )");
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FALSE(m_Lua.DoString<bool>("return results[" + std::to_string(i) + "]")) << i;
  }
  // One message each for the pool's own Recycle, the manager's Recycle by name and the nil.
  EXPECT_EQ(m_Log.Count("recycle obj is null or repeat recycle"), 3u);
  EXPECT_EQ(m_Lua.Global<int>("count"), 0);
}

}  // namespace
