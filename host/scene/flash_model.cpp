/*
 * Pulses a renderer's material by moving an amount up and down each frame and writing it as a
 * shader ratio. PlayFlashEffect sets the colour, peak and speed and raises m_IsFlash; Update then
 * does the stepping until StopFlashEffect lowers the flag. Each of them gets the material afresh
 * through OwnMaterial, so a renderer that has gone away turns them into no-ops.
 */
#include "host/scene/flash_model.h"

#include "engine/base/reflector.h"
#include "engine/loop/time.h"

namespace host {
namespace {

constexpr const char* kColor = "_Color";
constexpr const char* kColorRatio = "_ColorRatio";

}  // namespace

CFlashModel& CFlashModel::AddFlashEffect(engine::SceneObject& go) {
  CFlashModel* flash = go.GetComponent<CFlashModel>();
  if (flash == nullptr) {
    flash = &go.AddComponent<CFlashModel>();
  }
  flash->setSelfRenderer(go.GetComponent<engine::Renderer>());
  return *flash;
}

// The name is read from the shared material. "xdayAndNight" is found at 1 and sets the flag;
// "dayAndNight" is found at 0 and does not.
void CFlashModel::setSelfRenderer(engine::Renderer* renderer) {
  m_Renderer = renderer;
  if (renderer != nullptr && renderer->sharedMaterial()) {
    // Only a name that holds the word after its first character counts; the flag, once set,
    // stays.
    const std::size_t at = renderer->sharedMaterial()->name().find("dayAndNight");
    if (at != std::string::npos && at > 0) {
      m_isDayNight = true;
    }
  }
}

// A renderer that is already destroyed counts as none, even if the reference still yields a
// pointer. Callers use the result at once and do not keep it.
engine::Material* CFlashModel::OwnMaterial() const {
  engine::Renderer* r = m_Renderer.get();
  if (r == nullptr || r->isDestroyed()) {
    return nullptr;
  }
  return r->material().get();
}

void CFlashModel::PlayFlashEffect(engine::Color col, float flashPower, float flashSpeed) {
  engine::Material* m = OwnMaterial();
  if (m == nullptr) {
    return;
  }
  m->SetColor(kColor, col);
  m->SetFloat(kColorRatio, m_isDayNight ? 1.0f : 0.0f);
  m_FlashPower = flashPower;
  m_FlashSpeed = flashSpeed;
  // m_changeNum is the signed speed: positive while the amount rises, negative while it falls.
  m_changeNum = flashSpeed;
  m_Power = 0;
  m_IsFlash = true;
}

// While a pulse runs, the next Update overwrites this ratio; the colour stays.
void CFlashModel::SetColorEffect(engine::Color col, float power) {
  engine::Material* m = OwnMaterial();
  if (m == nullptr) {
    return;
  }
  m->SetColor(kColor, col);
  m->SetFloat(kColorRatio, power);
}

void CFlashModel::StopFlashEffect() {
  engine::Material* m = OwnMaterial();
  if (m == nullptr) {
    return;
  }
  m->SetColor(kColor, engine::Color(1, 1, 1, 1));
  m->SetFloat(kColorRatio, m_isDayNight ? 1.0f : 0.0f);
  m_Power = 0;
  m_FlashPower = 0;
  m_IsFlash = false;
}

void CFlashModel::Update() {
  if (!m_IsFlash) {
    return;
  }
  engine::Material* m = OwnMaterial();
  if (m == nullptr) {
    return;
  }
  // The direction turns after the step and the amount is not clamped. With peak 0.5, speed 1 and
  // frames of 0.375 s it goes 0.375, 0.75, 0.375, 0 and then rises again.
  m_Power += m_changeNum * static_cast<float>(engine::Time::deltaTime());
  if (m_Power >= m_FlashPower) {
    m_changeNum = -m_FlashSpeed;
  } else if (m_Power <= 0) {
    m_changeNum = m_FlashSpeed;
  }
  m->SetFloat(kColorRatio, m_isDayNight ? 1.0f - m_Power : m_Power);
}

void CFlashModel::Reflect(engine::Reflector& r) {
  // Loading goes through the setter, so the material name is tested as well.
  r.Property(
      "m_Renderer", [this] { return m_Renderer; },
      [this](engine::Ref<engine::Renderer> v) { setSelfRenderer(v.get()); });
  r.Field("m_Power", m_Power);
  r.Field("m_FlashPower", m_FlashPower);
  r.Field("m_FlashSpeed", m_FlashSpeed);
  r.Field("m_changeNum", m_changeNum);
  r.Field("m_IsFlash", m_IsFlash);
  r.Field("m_isDayNight", m_isDayNight);
}

}  // namespace host
