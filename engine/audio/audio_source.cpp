/*
 * Keeps a source's settings in range and passes its playback calls to the audio system, which
 * finds the playback through the source's m_Voice and m_Generation. Setters store a value and
 * count up the settings version, which tells the system to work out the gains again. Listeners
 * sign in and out as they are enabled and disabled.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/audio_system.h"
#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"

namespace engine {
namespace {

// Stores `value` clamped to [low, high]; scripts can pass anything, and NaN or an infinity must
// not reach the mixer, so those leave the field as it was.
void SetClamped(float& field, float value, float low, float high) {
  if (std::isfinite(value)) {
    field = std::clamp(value, low, high);
  }
}

constexpr float kUnbounded = std::numeric_limits<float>::max();

}  // namespace

AudioSource::~AudioSource() {
  if (m_Voice >= 0) {
    Audio().Stop(*this);
  }
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
  if (clip != m_Clip) {
    // The old voice goes before the clip changes: Time and Seek convert with m_Clip's frequency,
    // so a voice still playing another clip would be measured at the wrong rate.
    Stop();
  }
  m_Clip = std::move(clip);
  NoteChange();
}

void AudioSource::setVolume(float v) {
  SetClamped(m_Volume, v, 0.0f, 1.0f);
  NoteChange();
}

void AudioSource::setPitch(float p) {
  SetClamped(m_Pitch, p, 0.0f, 3.0f);
  NoteChange();
}

void AudioSource::setLoop(bool loop) {
  m_Loop = loop;
  NoteChange();
}

void AudioSource::setMute(bool mute) {
  m_Mute = mute;
  NoteChange();
}

void AudioSource::setSpatialBlend(float blend) {
  SetClamped(m_SpatialBlend, blend, 0.0f, 1.0f);
  NoteChange();
}

void AudioSource::setRolloffMode(RolloffMode mode) {
  m_RolloffMode = mode;
  NoteChange();
}

void AudioSource::setCustomRolloffCurve(RolloffCurve curve) {
  m_CustomCurve = std::move(curve);
  NoteChange();
}

void AudioSource::setMinDistance(float d) {
  SetClamped(m_MinDistance, d, 0.0f, kUnbounded);
  // Keeps minimum <= maximum: from 1 and 500, setMinDistance(600) leaves both at 600.
  m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
  NoteChange();
}

void AudioSource::setMaxDistance(float d) {
  SetClamped(m_MaxDistance, d, m_MinDistance, kUnbounded);
  NoteChange();
}

void AudioSource::Play() {
  if (!m_Clip || isDestroyed() || !sceneObject().activeInHierarchy()) {
    return;
  }
  Audio().Play(*this);
}

void AudioSource::Stop() {
  Audio().Stop(*this);
}

void AudioSource::Pause() {
  Audio().SetPaused(*this, true);
}

void AudioSource::UnPause() {
  Audio().SetPaused(*this, false);
}

bool AudioSource::isPlaying() const {
  // Live as soon as Play has got a voice, even before the mixer receives the start command.
  return !m_Paused && Audio().IsLive(*this);
}

bool AudioSource::isPaused() const {
  return m_Paused && Audio().IsLive(*this);
}

double AudioSource::time() const {
  return Audio().Time(*this);
}

void AudioSource::setTime(double seconds) {
  // Seek casts seconds times frequency to an integer, which is undefined for infinity; negative
  // times become 0 there.
  if (!std::isfinite(seconds)) {
    return;
  }
  Audio().Seek(*this, seconds);
}

void AudioSource::Reflect(Reflector& r) {
  r.Field("volume", m_Volume);
  r.Field("pitch", m_Pitch);
  r.Field("loop", m_Loop);
  r.Field("mute", m_Mute);
  r.Field("spatialBlend", m_SpatialBlend);
  r.Field("minDistance", m_MinDistance);
  r.Field("maxDistance", m_MaxDistance);
  // Scene files and clones write the members directly, past the setters.
  if (r.mode() == ReflectMode::Write) {
    NoteChange();
  }
}

void AudioListener::OnEnable() {
  // Adding removes an earlier entry and appends, so enabling again puts this listener first in the
  // search.
  Audio().AddListener(*this);
}

void AudioListener::OnDisable() {
  Audio().RemoveListener(*this);
}

}  // namespace engine
