// The names of an enum's values, declared once next to the enum, for everything that reads or
// shows the enum by name (scene and template files, scripts):
//   MORNA_ENUM_NAMES(game::Mode, {game::Mode::Idle, "Idle"}, {game::Mode::Run, "Run"});
// Use it at global namespace scope, right after the enum, so every translation unit that sees
// the enum sees its names.
#pragma once

#include <string_view>
#include <utility>

namespace engine {

template <class E>
struct EnumNames {
  static constexpr bool declared = false;
};

}  // namespace engine

#define MORNA_ENUM_NAMES(E, ...)                                              \
  template <>                                                                 \
  struct engine::EnumNames<E> {                                               \
    static constexpr bool declared = true;                                    \
    static constexpr std::pair<E, std::string_view> values[] = {__VA_ARGS__}; \
  }
