/*
 * Registers the bundle loader, its request type and the object pools as Lua classes, with small
 * adapters where a C++ signature does not suit a script call. A script fills a request and hands
 * it to the manager; its Lua function, wrapped as a C++ callback, runs when the load completes.
 * The values in otherInfo are kept as std::any and go back to Lua through OtherValue, which
 * borrows them and owns nothing. The adapters keep no state of their own: records, counts and
 * caches stay in the manager and the pools.
 */
#include "host/resource/lua_resource.h"

#include <any>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/lua_assets.h"
#include "engine/base/lua_ref.h"
#include "engine/base/scene_object.h"
#include "engine/lua/any_value.h"
#include "engine/lua/binding.h"
#include "host/resource/resource_mgr.h"
#include "host/resource/scene_object_pool.h"

namespace host {
namespace {

// One value of a request's otherInfo on its way to Lua: the Lua values scripts stored come
// back as they were; plain values host code stored become numbers, strings or booleans;
// anything else becomes nil.
struct OtherValue {
  // Borrowed from the request's vector, so it is valid only while that vector lives and is not
  // resized or reassigned.
  const std::any* value = nullptr;
};

}  // namespace
}  // namespace host

// A specialization cannot be declared inside namespace host, and it has to come before the first
// use that would instantiate the general template, so the namespace is closed here and reopened
// below. The conversion runs one way, from C++ to Lua: Is refuses every value, and Push
// dereferences the pointer unchecked, so it must be given views built by OtherValues.
template <>
struct engine::LuaTraits<host::OtherValue> {
  static bool Is(lua_State*, int) noexcept { return false; }
  static host::OtherValue Get(lua_State*, int) { return {}; }
  static void Push(lua_State* L, const host::OtherValue& v) { engine::PushAnyValue(L, *v.value); }
  static std::string Name() { return "any"; }
};

namespace host {
namespace {

using engine::SceneObject;

std::vector<OtherValue> OtherValues(const std::vector<std::any>& values) {
  std::vector<OtherValue> out;
  out.reserve(values.size());
  for (const std::any& v : values) {
    // The loop variable has to be a reference: with a copy, each stored address would point at a
    // temporary gone by the next turn.
    out.push_back({&v});
  }
  return out;
}

// ---- CLoadInfo ----
std::vector<OtherValue> GetOtherInfo(const CLoadInfo& info) {
  return OtherValues(info.otherInfo);
}
// Replaces the whole list: each Lua value is wrapped in its own std::any as a LuaRef, so an array
// of three leaves exactly three entries, whatever was there before.
void SetOtherInfo(CLoadInfo& info, std::vector<engine::LuaRef> values) {
  info.otherInfo.assign(values.begin(), values.end());
}
LoadCompletedDelegate GetLoadCompleted(const CLoadInfo& info) {
  return info.loadCompleted;
}
void SetLoadCompleted(CLoadInfo& info, engine::LuaFunction fn) {
  // The manager tests loadCompleted for emptiness to decide whether to call back; a lambda wrapped
  // around nil would pass that test and then be called.
  if (fn.isNil()) {
    info.loadCompleted = nullptr;
    return;
  }
  // A Lua error inside the callback comes back as ScriptError: into the script that made a
  // synchronous request, or to the manager's frame step, which logs it.
  info.loadCompleted = [fn = std::move(fn)](
                           const std::string& resName, const std::shared_ptr<engine::Bundle>& ab,
                           EResType resType, const std::vector<std::any>& otherInfo) {
    // The views made here last until the call returns, and the vector they point into belongs to
    // the caller for that time.
    fn.Call<void>(resName, ab, resType, OtherValues(otherInfo));
  };
}

// ---- CResourceMgr ----
CResourceMgr* ResourceMgrInstance() {
  return CResourceMgr::Instance();
}
// Each call that finds or opens the bundle adds one reference to its record, even when the bundle
// lacks the asset, so each needs its own UnloadAssetBundle.
engine::DynamicAsset LoadObject(CResourceMgr& m, std::string_view ab, std::string_view res) {
  return {m.LoadObject(ab, res)};
}

// ---- pools ----
SceneObject* PoolAllocate(CSceneObjectPool& pool) {
  return pool.Allocate().get();
}
// Recycling takes the object as a reference, so that one destroyed since the script got it
// reaches the pool (which refuses it with its own error line) instead of failing the call.
bool PoolRecycle(CSceneObjectPool& pool, SceneObjectRef obj) {
  return pool.Recycle(std::move(obj));
}
std::string PoolName(const CSceneObjectPool& pool) {
  return pool.poolName();
}

std::shared_ptr<CSceneObjectPoolMgr> PoolMgrInstance() {
  return CSceneObjectPoolMgr::Instance();
}
// Returns the shared pointer rather than a raw one, so a pool that a caller still holds outlives
// its removal from the manager.
std::shared_ptr<CSceneObjectPool> CreatePool(CSceneObjectPoolMgr& mgr, SceneObject* obj,
                                             const std::string& poolName, int maxCount,
                                             int initCount) {
  return mgr.CreateSceneObjectPool(obj, poolName, maxCount, initCount);
}
SceneObject* MgrAllocate(CSceneObjectPoolMgr& mgr, const std::string& poolName) {
  return mgr.Allocate(poolName).get();
}
// Takes a reference for the same reason as PoolRecycle.
bool MgrRecycle(CSceneObjectPoolMgr& mgr, const std::string& poolName, SceneObjectRef obj) {
  return mgr.Recycle(poolName, std::move(obj));
}
SceneObject* CreatePoolRoot(CSceneObjectPoolMgr& mgr, const std::string& poolName) {
  return mgr.CreatePoolRoot(poolName).get();
}

}  // namespace

void BindResource(engine::LuaEnv& env) {
  engine::BindEnumNames<EResType>(env, "", "EResType");

  // The names in CallbackParams follow the order in which the lambda in SetLoadCompleted passes
  // its arguments; change the two together.
  engine::Class<CLoadInfo>(env, "CLoadInfo")
      .Constructor<>()
      .Field<&CLoadInfo::assetBundle>("assetBundle")
      .Field<&CLoadInfo::assetBundleName>("assetBundleName")
      .Field<&CLoadInfo::resName>("resName")
      .Field<&CLoadInfo::assetBundlePath>("assetBundlePath")
      .Field<&CLoadInfo::resType>("resType")
      .Property<&GetLoadCompleted, &SetLoadCompleted>("loadCompleted")
      .CallbackParams({"resName", "ab", "resType", "otherInfo"})
      .Property<&GetOtherInfo, &SetOtherInfo>("otherInfo");

  // The loaders that take abName build the file path from it, but LoadResObject opens the
  // request's assetBundlePath, which the script has to fill.
  engine::ObjectClass<CResourceMgr, engine::Component>(env, "", "CResourceMgr")
      .StaticProperty<&ResourceMgrInstance>("Instance")
      .Method<&CResourceMgr::Init>("Init")
      .Method<&CResourceMgr::LoadResObject>("LoadResObject", {"loadInfo", "isAsync"})
      .Method<&CResourceMgr::LoadAssetBundle>("LoadAssetBundle", {"abName"})
      .Method<&LoadObject>("LoadObject", {"abName", "resName"})
      .Method<&CResourceMgr::LoadSprite>("LoadSprite", {"abName", "spriteName"})
      .Method<&CResourceMgr::LoadGameObject>("LoadGameObject", {"abName", "objName"})
      .Method<&CResourceMgr::LoadAudio>("LoadAudio", {"abName", "audioName"})
      .Method<&CResourceMgr::ResLoadTextAsset>("ResLoadTextAsset", {"resPath"})
      .Method<&CResourceMgr::UnloadAssetBundle>("UnloadAssetBundle", {"abName"});

  // Assigning maxCount goes through the pool's setter, while poolName and count have none and stay
  // read-only.
  engine::Class<CSceneObjectPool>(env, "CSceneObjectPool")
      .Property<&PoolName>("poolName")
      .Property<&CSceneObjectPool::maxCount, &CSceneObjectPool::setMaxCount>("maxCount")
      .Property<&CSceneObjectPool::count>("count")
      .Method<&PoolAllocate>("Allocate")
      .Method<&PoolRecycle>("Recycle", {"obj"})
      .Method<&CSceneObjectPool::Clear>("Clear");

  engine::Class<CSceneObjectPoolMgr>(env, "CSceneObjectPoolMgr")
      .StaticProperty<&PoolMgrInstance>("Instance")
      .Method<&CSceneObjectPoolMgr::OnSingletonInit>("OnSingletonInit")
      .Method<&CreatePool>("CreateSceneObjectPool", {"obj", "poolName", "maxCount", "initCount"})
      .Method<&MgrAllocate>("Allocate", {"poolName"})
      .Method<&MgrRecycle>("Recycle", {"poolName", "obj"})
      .Method<&CSceneObjectPoolMgr::ClearSceneObjectPool>("ClearSceneObjectPool", {"poolName"})
      .Method<&CreatePoolRoot>("CreatePoolRoot", {"poolName"})
      .Method<&CSceneObjectPoolMgr::CheckIsExistPool>("CheckIsExistPool", {"poolName"})
      .Method<&CSceneObjectPoolMgr::ClearAllPool>("ClearAllPool");
}

}  // namespace host
