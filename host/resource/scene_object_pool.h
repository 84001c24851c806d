// Pools of scene objects: CSceneObjectFactory clones a template, CSceneObjectPool caches clones
// (inactive, parked under its own root below "Pools") and hands them out again, and
// CSceneObjectPoolMgr keeps the named pools and the "Pools" root. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/scene_object.h"
#include "host/core/singleton.h"
#include "host/resource/pool.h"

namespace host {

using SceneObjectRef = engine::Ref<engine::SceneObject>;

class CSceneObjectFactory : public IObjectFactory<SceneObjectRef> {
 public:
  explicit CSceneObjectFactory(SceneObjectRef templateObject) : m_Template(templateObject) {}
  // A clone of the template (no parent, the template's active state); an empty reference and an
  // error line when the template is gone.
  SceneObjectRef Create() override;
  // Forgets the template without destroying it.
  void Clear() override { m_Template.reset(); }
  const SceneObjectRef& templateObject() const { return m_Template; }

 private:
  SceneObjectRef m_Template;
};

class CSceneObjectPool : public CPool<SceneObjectRef> {
 public:
  // Makes the pool's root under "Pools", stores the maximum and puts the smaller of maxCount
  // and initCount clones of the template into the cache.
  CSceneObjectPool(SceneObjectRef templateObject, std::string poolName, int maxCount,
                   int initCount);

  const std::string& poolName() const { return m_PoolName; }
  int maxCount() const { return m_MaxCount; }
  // Destroys cached objects from the top of the stack down to the new maximum, then stores it.
  void setMaxCount(int value);

  // A cached object (still inactive) or a fresh clone, detached from any parent. An empty
  // reference when the cache is empty and the template is gone.
  SceneObjectRef Allocate() override;
  // Caches the object: inactive, under the pool root. An empty, destroyed or already cached
  // object, and one the pool root lies below (it cannot be re-parented there), is refused with
  // an error line and left as it is; into a full pool the object is destroyed. False when it
  // was not cached.
  bool Recycle(SceneObjectRef obj) override;
  // Destroys every cached object and the pool root, and forgets the template.
  void Clear() override;

  engine::SceneObject* poolRoot() const { return m_PoolRoot.get(); }

 private:
  void ForgetId(int id);

  std::string m_PoolName;
  std::vector<int> m_UniqueIdList;
  SceneObjectRef m_PoolRoot;
};

class CSceneObjectPoolMgr : public ISingleton {
 public:
  // Creates the root "Pools" at the origin with unit scale, kept across scene changes.
  CSceneObjectPoolMgr();

  static std::shared_ptr<CSceneObjectPoolMgr> Instance() {
    return CSingletonProperty<CSceneObjectPoolMgr>::Instance();
  }
  void OnSingletonInit() override {}

  // A new pool under the name; a name in use logs the warning "repeat create pool -> NAME" and
  // returns the existing pool.
  std::shared_ptr<CSceneObjectPool> CreateSceneObjectPool(SceneObjectRef obj,
                                                          const std::string& poolName, int maxCount,
                                                          int initCount);
  // The named pool's Allocate; a missing pool logs "the pool is null -> NAME" and gives nothing.
  SceneObjectRef Allocate(const std::string& poolName);
  // The named pool's Recycle; false without a log for a missing pool.
  bool Recycle(const std::string& poolName, SceneObjectRef obj);
  void ClearSceneObjectPool(const std::string& poolName);
  // A new object named poolName under "Pools", at the origin with unit scale.
  SceneObjectRef CreatePoolRoot(const std::string& poolName);
  bool CheckIsExistPool(const std::string& poolName) const;
  void ClearAllPool();

  // The named pool, or nullptr.
  std::shared_ptr<CSceneObjectPool> GetPool(const std::string& poolName) const;
  engine::SceneObject* poolMgrRoot();

 private:
  std::map<std::string, std::shared_ptr<CSceneObjectPool>, std::less<>> m_Pools;
  SceneObjectRef m_PoolMgrRoot;
};

}  // namespace host
