// Easing: the shape of a tween's progress. Ease(type, t) maps the linear progress t (0..1) to
// the eased one; it is a pure function. Back uses `overshootOrAmplitude` as its overshoot;
// Elastic uses it as its amplitude (below 1 counts as 1) and `period` as its period (0: the
// usual 0.3, or 0.45 for in-out).
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "engine/base/reflector.h"

namespace engine {

enum class EaseType : std::int32_t {
  Unset = 0,  // the engine's default ease (OutQuad)
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

inline constexpr float kDefaultOvershoot = 1.70158f;
inline constexpr EaseType kDefaultEase = EaseType::OutQuad;

float Ease(EaseType type, float t, float overshootOrAmplitude = kDefaultOvershoot,
           float period = 0.0f);

}  // namespace engine

MORNA_ENUM_NAMES(
    engine::EaseType, {engine::EaseType::Unset, "Unset"}, {engine::EaseType::Linear, "Linear"},
    {engine::EaseType::InSine, "InSine"}, {engine::EaseType::OutSine, "OutSine"},
    {engine::EaseType::InOutSine, "InOutSine"}, {engine::EaseType::InQuad, "InQuad"},
    {engine::EaseType::OutQuad, "OutQuad"}, {engine::EaseType::InOutQuad, "InOutQuad"},
    {engine::EaseType::InCubic, "InCubic"}, {engine::EaseType::OutCubic, "OutCubic"},
    {engine::EaseType::InOutCubic, "InOutCubic"}, {engine::EaseType::InQuart, "InQuart"},
    {engine::EaseType::OutQuart, "OutQuart"}, {engine::EaseType::InOutQuart, "InOutQuart"},
    {engine::EaseType::InQuint, "InQuint"}, {engine::EaseType::OutQuint, "OutQuint"},
    {engine::EaseType::InOutQuint, "InOutQuint"}, {engine::EaseType::InExpo, "InExpo"},
    {engine::EaseType::OutExpo, "OutExpo"}, {engine::EaseType::InOutExpo, "InOutExpo"},
    {engine::EaseType::InCirc, "InCirc"}, {engine::EaseType::OutCirc, "OutCirc"},
    {engine::EaseType::InOutCirc, "InOutCirc"}, {engine::EaseType::InBack, "InBack"},
    {engine::EaseType::OutBack, "OutBack"}, {engine::EaseType::InOutBack, "InOutBack"},
    {engine::EaseType::InElastic, "InElastic"}, {engine::EaseType::OutElastic, "OutElastic"},
    {engine::EaseType::InOutElastic, "InOutElastic"}, {engine::EaseType::InBounce, "InBounce"},
    {engine::EaseType::OutBounce, "OutBounce"}, {engine::EaseType::InOutBounce, "InOutBounce"});
