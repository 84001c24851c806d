// The preparation panel as the first scene holds it, built in code: a root with the step text,
// the progress bar (a filled image and its text) and the version-update popup with its two
// buttons. Also a small language file with texts that name their language and key ("de-2").
#pragma once

#include <string>
#include <string_view>

#include "engine/base/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "tests/support/scratch_dir.h"

namespace host::testing {

inline engine::SceneObject& UiChild(engine::SceneObject& parent, const std::string& name) {
  auto& child = engine::SceneObject::Create(name, &parent.transform());
  child.SetTransformType<engine::UIRect>();
  return child;
}

// Builds the panel's children under `root`; `skip` leaves one path out.
inline void BuildPanel(engine::SceneObject& root, std::string_view skip = {}) {
  const auto text = [&](engine::SceneObject& parent, const std::string& name, const char* path) {
    if (skip == path) {
      return;
    }
    UiChild(parent, name).AddComponent<engine::Text>().setText("scene text");
  };
  text(root, "txt_versionName", "txt_versionName");
  text(root, "txt_stepDesc", "txt_stepDesc");
  auto& bar = UiChild(root, "sld_progressBar");
  auto& area = UiChild(bar, "Fill Area");
  auto& fill = UiChild(area, "Fill").AddComponent<engine::Image>();
  fill.setType(engine::ImageType::Filled);
  text(bar, "txt_desc", "sld_progressBar/txt_desc");
  auto& popup = UiChild(root, "nod_versionUpdatePopup");
  text(popup, "txt_versionUpdateTips", "nod_versionUpdatePopup/txt_versionUpdateTips");
  auto& ok = UiChild(popup, "btn_ok");
  ok.AddComponent<engine::Button>();
  ok.transform().setLocalPosition({55.0f, -200.0f, 3.0f});
  text(ok, "txt_desc", "nod_versionUpdatePopup/btn_ok/txt_desc");
  auto& cancel = UiChild(popup, "btn_cancel");
  cancel.AddComponent<engine::Button>();
  cancel.transform().setLocalPosition({-55.0f, -180.0f, 0.0f});
  text(cancel, "txt_desc", "nod_versionUpdatePopup/btn_cancel/txt_desc");
}

// D/builtin/language.json where every text is "<language>-<key>"; `only` limits the languages.
inline void WriteLanguageFile(const std::filesystem::path& dataFolder,
                              const std::vector<std::string>& only = {"zh", "ft", "en", "de", "es",
                                                                      "fr", "pt"}) {
  std::string json = "{";
  for (std::size_t i = 0; i < only.size(); ++i) {
    json += (i ? "," : "") + std::string("\"") + only[i] + "\":{";
    for (int key = 2; key <= 10; ++key) {
      json += (key > 2 ? "," : "") + std::string("\"") + std::to_string(key) + "\":\"" + only[i] +
              "-" + std::to_string(key) + "\"";
    }
    json += "}";
  }
  morna_test::WriteRaw(dataFolder / "builtin" / "language.json", json + "}");
}

}  // namespace host::testing
