/*
 * Keeps inactive clones of template objects for reuse, grouped in pools looked up by name. A
 * request goes from the manager to the named pool, which pops its newest cached object and falls
 * back on its factory when no live one is left. A returned object is checked, switched off and
 * parked under the pool's root, which itself hangs below the shared "Pools" object. Each pool
 * pairs its stack with a list of instance ids, and that list is what exposes a second return of
 * the same object.
 */
#include "host/resource/scene_object_pool.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/base/scene.h"
#include "engine/base/transform.h"
#include "engine/log/log.h"

namespace host {
namespace {

void DestroyObject(const SceneObjectRef& obj) {
  if (engine::SceneObject* o = obj.get(); o != nullptr && !o->isDestroyed()) {
    engine::Destroy(*o);
  }
}

}  // namespace

// ---- factory ----

SceneObjectRef CSceneObjectFactory::Create() {
  engine::SceneObject* original = m_Template.get();
  if (original == nullptr || original->isDestroyed()) {
    engine::log::Error("the pool template is destroyed");
    return {};
  }
  return SceneObjectRef(engine::Instantiate(*original));
}

// ---- pool ----

CSceneObjectPool::CSceneObjectPool(SceneObjectRef templateObject, std::string poolName,
                                   int maxCount, int initCount)
    : CPool(std::make_unique<CSceneObjectFactory>(templateObject)),
      m_PoolName(std::move(poolName)) {
  // The root and the maximum come before the filling loop because Recycle parks each clone under
  // that root and tests it against that maximum. With maxCount 10 and initCount 4 the loop makes 4
  // clones; with maxCount 0 it makes none.
  m_PoolRoot = CSceneObjectPoolMgr::Instance()->CreatePoolRoot(m_PoolName);
  setMaxCount(maxCount);
  const int n = std::min(maxCount, initCount);
  for (int i = 0; i < n; ++i) {
    Recycle(m_Factory->Create());
  }
}

void CSceneObjectPool::ForgetId(int id) {
  auto it = std::find(m_UniqueIdList.begin(), m_UniqueIdList.end(), id);
  if (it != m_UniqueIdList.end()) {
    m_UniqueIdList.erase(it);
  }
}

// The newest entries go first: with 5 cached and a value of 3, the two at the back are destroyed.
// Zero or a negative value empties the cache.
void CSceneObjectPool::setMaxCount(int value) {
  const std::size_t keep = value > 0 ? static_cast<std::size_t>(value) : 0;
  while (m_CacheStack.size() > keep) {
    SceneObjectRef obj = std::move(m_CacheStack.back());
    m_CacheStack.pop_back();
    if (engine::SceneObject* o = obj.get()) {
      ForgetId(o->instanceId());
    }
    DestroyObject(obj);
  }
  m_MaxCount = value;
}

SceneObjectRef CSceneObjectPool::Allocate() {
  SceneObjectRef obj;
  // Cached objects that someone else destroyed are skipped.
  while (!m_CacheStack.empty() && !obj.alive()) {
    obj = std::move(m_CacheStack.back());
    m_CacheStack.pop_back();
    if (engine::SceneObject* o = obj.get()) {
      // An object that leaves the cache must lose its id too, or its next Recycle would be refused
      // as a repeat.
      ForgetId(o->instanceId());
    }
  }
  if (!obj.alive()) {
    obj = m_Factory->Create();
  }
  if (engine::SceneObject* o = obj.get()) {
    // Detaching matters because destroying the pool root in Clear would otherwise take a
    // handed-out object with it.
    o->transform().SetParent(nullptr, true);
  }
  return obj;
}

bool CSceneObjectPool::Recycle(SceneObjectRef obj) {
  engine::SceneObject* o = obj.get();
  if (o == nullptr || o->isDestroyed() ||
      std::find(m_UniqueIdList.begin(), m_UniqueIdList.end(), o->instanceId()) !=
          m_UniqueIdList.end()) {
    engine::log::Error("recycle obj is null or repeat recycle");
    return false;
  }
  // The root can be gone through Clear or through outside destruction, so it is made again on
  // demand; the ancestry test and the re-parenting below both need a live one.
  if (!m_PoolRoot.alive()) {
    m_PoolRoot = CSceneObjectPoolMgr::Instance()->CreatePoolRoot(m_PoolName);
  }
  if (m_PoolRoot->transform().IsChildOf(o->transform())) {
    // "Pools", this pool's root or one of their ancestors cannot be parked below the pool
    // root; caching (or, into a full pool, destroying) it would take the pools with it.
    engine::log::Error(fmt::format(
        "recycle obj '{}' holds the pool root of {}: it cannot be cached", o->name(), m_PoolName));
    return false;
  }
  // Dead references are dropped before the fullness test, so the test follows the cleanup.
  std::erase_if(m_CacheStack, [](const SceneObjectRef& r) { return !r.alive(); });
  // A maximum of zero or less sets no limit here.
  if (m_MaxCount > 0 && count() >= m_MaxCount) {
    engine::Destroy(*o);
    return false;
  }
  o->SetActive(false);
  o->transform().SetParent(&m_PoolRoot->transform(), true);
  m_CacheStack.push_back(obj);
  m_UniqueIdList.push_back(o->instanceId());
  return true;
}

// Objects that are handed out stay untouched, since Allocate detached them. With the factory
// emptied as well, a later Allocate on an empty cache yields an empty reference.
void CSceneObjectPool::Clear() {
  while (!m_CacheStack.empty()) {
    DestroyObject(m_CacheStack.back());
    m_CacheStack.pop_back();
  }
  m_UniqueIdList.clear();
  DestroyObject(m_PoolRoot);
  m_PoolRoot.reset();
  m_Factory->Clear();
}

// ---- manager ----

CSceneObjectPoolMgr::CSceneObjectPoolMgr() {
  poolMgrRoot();
}

// Looks the root up on every call and rebuilds it if it was destroyed, so callers need not keep
// the pointer.
engine::SceneObject* CSceneObjectPoolMgr::poolMgrRoot() {
  if (!m_PoolMgrRoot.alive()) {
    engine::SceneObject& root = engine::SceneObject::Create("Pools");
    root.transform().setPosition(engine::Vector3(0.0f, 0.0f, 0.0f));
    root.transform().setLocalScale(engine::Vector3(1.0f, 1.0f, 1.0f));
    engine::KeepAcrossScenes(root);
    m_PoolMgrRoot = root;
  }
  return m_PoolMgrRoot.get();
}

std::shared_ptr<CSceneObjectPool> CSceneObjectPoolMgr::CreateSceneObjectPool(
    SceneObjectRef obj, const std::string& poolName, int maxCount, int initCount) {
  // The name is checked before the template, so for a name in use the other arguments are ignored:
  // neither the limit nor the template of the existing pool changes.
  if (auto it = m_Pools.find(poolName); it != m_Pools.end()) {
    engine::log::Warning("repeat create pool -> " + poolName);
    return it->second;
  }
  if (!obj.alive()) {
    engine::log::Error("the pool template is null -> " + poolName);
    return nullptr;
  }
  auto pool = std::make_shared<CSceneObjectPool>(obj, poolName, maxCount, initCount);
  m_Pools.emplace(poolName, pool);
  return pool;
}

SceneObjectRef CSceneObjectPoolMgr::Allocate(const std::string& poolName) {
  auto it = m_Pools.find(poolName);
  if (it == m_Pools.end()) {
    engine::log::Error("the pool is null -> " + poolName);
    return {};
  }
  return it->second->Allocate();
}

bool CSceneObjectPoolMgr::Recycle(const std::string& poolName, SceneObjectRef obj) {
  auto it = m_Pools.find(poolName);
  return it != m_Pools.end() && it->second->Recycle(std::move(obj));
}

void CSceneObjectPoolMgr::ClearSceneObjectPool(const std::string& poolName) {
  auto it = m_Pools.find(poolName);
  if (it == m_Pools.end()) {
    return;
  }
  // The pool leaves the map before it is cleared, so a lookup made during the destruction no
  // longer finds it. The local pointer keeps it alive until Clear returns.
  std::shared_ptr<CSceneObjectPool> pool = std::move(it->second);
  m_Pools.erase(it);
  pool->Clear();
}

SceneObjectRef CSceneObjectPoolMgr::CreatePoolRoot(const std::string& poolName) {
  engine::SceneObject& root = engine::SceneObject::Create(poolName, &poolMgrRoot()->transform());
  root.transform().setPosition(engine::Vector3(0.0f, 0.0f, 0.0f));
  root.transform().setLocalScale(engine::Vector3(1.0f, 1.0f, 1.0f));
  return SceneObjectRef(root);
}

bool CSceneObjectPoolMgr::CheckIsExistPool(const std::string& poolName) const {
  return m_Pools.contains(poolName);
}

void CSceneObjectPoolMgr::ClearAllPool() {
  // The loop walks a local map, so changes to m_Pools during a Clear cannot disturb it. The
  // explicit clear is needed because a moved-from map has unspecified content.
  auto pools = std::move(m_Pools);
  m_Pools.clear();
  for (auto& [name, pool] : pools) {
    pool->Clear();
  }
}

std::shared_ptr<CSceneObjectPool> CSceneObjectPoolMgr::GetPool(const std::string& poolName) const {
  auto it = m_Pools.find(poolName);
  return it != m_Pools.end() ? it->second : nullptr;
}

}  // namespace host
