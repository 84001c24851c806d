// CUtility's geometry, scene, layer, touch, network, platform and language helpers.
#include <algorithm>
#include <cmath>

#include "engine/app/application.h"
#include "engine/base/transform.h"
#include "engine/prefs/prefs.h"
#include "host/util/ui_touch_query.h"
#include "host/util/utility.h"

namespace host {

using engine::Vector3;

bool CUtility::TryGetIntersectPoint(Vector3 a, Vector3 b, Vector3 c, Vector3 d,
                                    Vector3& intersectPos) {
  // Absolute thresholds, not scaled by the lengths of the segments.
  constexpr float kEpsilon = 0.000001f;
  intersectPos = Vector3::Zero();
  const Vector3 ab = b - a;
  const Vector3 cd = d - c;

  // Not in one plane.
  const Vector3 n = Vector3::Cross(a - c, cd);
  if (std::fabs(Vector3::Dot(ab, n)) > kEpsilon) {
    return false;
  }
  // Parallel, or one segment has no length.
  if (Vector3::Cross(ab, cd).SqrMagnitude() <= kEpsilon) {
    return false;
  }
  // Bounding boxes apart on some axis.
  const float av[3] = {a.x, a.y, a.z};
  const float bv[3] = {b.x, b.y, b.z};
  const float cv[3] = {c.x, c.y, c.z};
  const float dv[3] = {d.x, d.y, d.z};
  for (int axis = 0; axis < 3; ++axis) {
    if (std::min(av[axis], bv[axis]) > std::max(cv[axis], dv[axis]) ||
        std::max(av[axis], bv[axis]) < std::min(cv[axis], dv[axis])) {
      return false;
    }
  }
  // c and d strictly on opposite sides of line ab, and a and b of line cd: touching at an end
  // point, or an end point on the other segment, is not a crossing.
  if (Vector3::Dot(Vector3::Cross(c - a, ab), Vector3::Cross(ab, d - a)) <= 0.0f) {
    return false;
  }
  if (Vector3::Dot(Vector3::Cross(a - c, cd), Vector3::Cross(cd, b - c)) <= 0.0f) {
    return false;
  }
  const Vector3 v = Vector3::Cross(cd, ab);
  const float k = Vector3::Dot(n, v) / v.SqrMagnitude();
  intersectPos = a + ab * k;
  return true;
}

engine::Transform* CUtility::FindFunc(const engine::Transform& parent,
                                      std::string_view targetName) {
  if (engine::Transform* direct = parent.Find(targetName)) {
    return direct;
  }
  for (std::size_t i = 0; i < parent.childCount(); ++i) {
    if (const engine::Transform* child = parent.GetChild(i)) {
      if (engine::Transform* found = FindFunc(*child, targetName)) {
        return found;
      }
    }
  }
  return nullptr;
}

std::int32_t CUtility::BitOperation(std::int32_t num) {
  return static_cast<std::int32_t>(std::uint32_t{1} << (static_cast<std::uint32_t>(num) & 31u));
}

std::int32_t CUtility::MergeLayer(std::span<const std::int32_t> a) {
  std::int32_t mask = 0;
  for (std::int32_t layer : a) {
    mask |= BitOperation(layer);
  }
  return mask;
}

bool CUtility::IsTouchOnUI(const engine::SceneObject* go) {
  const UiTouchQuery& query = CurrentUiTouchQuery();
  if (!query.firstTouchOverUi || !query.firstTouchOverUi()) {
    return false;
  }
  if (go == nullptr) {
    return true;
  }
  return query.selectedObject && query.selectedObject() == go;
}

bool CUtility::NetAvailable() {
  return engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
}

std::int32_t CUtility::GetPlatform() {
  return 2;
}

std::int32_t CUtility::GetSystemLanguage() {
  return static_cast<std::int32_t>(engine::Application::systemLanguage());
}

std::string CUtility::GetLanguage() {
  constexpr std::string_view kLanguageKey = "kvrn_language";
  if (engine::Prefs::HasKey(kLanguageKey)) {
    return engine::Prefs::GetString(kLanguageKey);
  }
  switch (engine::Application::systemLanguage()) {
    case engine::SystemLanguage::Chinese:
    case engine::SystemLanguage::ChineseSimplified:
      return "zh";
    case engine::SystemLanguage::ChineseTraditional:
      return "ft";
    case engine::SystemLanguage::French:
      return "fr";
    case engine::SystemLanguage::German:
      return "de";
    case engine::SystemLanguage::Portuguese:
      return "pt";
    case engine::SystemLanguage::Spanish:
      return "es";
    default:
      return "en";
  }
}

}  // namespace host
