/*
 * Drives the start-up panel: Show resolves the child elements by path into references and loads
 * the text tables, and the later setters write through those references. Each setter first checks
 * that its element is there, so a panel lacking one still runs with that part silent. Labels are
 * looked up by key in the table of curLanguage, and a lookup that finds nothing gives an empty
 * string. Show must come first, because until then there are neither references nor texts.
 */
#include "host/prepare/ui_game_prepared_panel.h"

#include <nlohmann/json.hpp>

#include "engine/assets/builtin_resources.h"
#include "engine/common/text.h"
#include "engine/log/log.h"
#include "host/util/utility.h"

namespace host {
namespace {

// The component of type T on the child at `path`, or empty with one error line.
template <class T>
engine::Ref<T> Bind(engine::Transform& root, std::string_view path) {
  engine::Transform* child = root.Find(path);
  // A missing child and a child without a T end in the same error line and the same empty
  // reference.
  T* component = child != nullptr ? child->sceneObject().GetComponent<T>() : nullptr;
  if (component == nullptr) {
    engine::log::Error("CUIGamePreparedPanel: the panel has no " + std::string(path));
  }
  return engine::Ref<T>(component);
}

engine::Ref<engine::SceneObject> BindObject(engine::Transform& root, std::string_view path) {
  engine::Transform* child = root.Find(path);
  if (child == nullptr) {
    engine::log::Error("CUIGamePreparedPanel: the panel has no " + std::string(path));
  }
  return engine::Ref<engine::SceneObject>(child != nullptr ? &child->sceneObject() : nullptr);
}

void SetText(const engine::Ref<engine::Text>& text, std::string value) {
  if (engine::Text* t = text.get()) {
    t->setText(std::move(value));
  }
}

void SetLocalX(engine::Button* button, float x) {
  if (button == nullptr) {
    return;
  }
  // Only x changes; y and z keep the values laid out in the scene.
  engine::Vector3 p = button->transform().localPosition();
  p.x = x;
  button->transform().setLocalPosition(p);
}

}  // namespace

std::string CUIGamePreparedPanel::languageJson::getLanguageStr(std::string_view name,
                                                               std::string_view code) const {
  const TextTable* table = nullptr;
  // The match is exact and case-sensitive, so "EN" selects no table and gives "".
  if (name == "zh") {
    table = &zh;
  } else if (name == "ft") {
    table = &ft;
  } else if (name == "en") {
    table = &en;
  } else if (name == "de") {
    table = &de;
  } else if (name == "es") {
    table = &es;
  } else if (name == "fr") {
    table = &fr;
  } else if (name == "pt") {
    table = &pt;
  }
  if (table == nullptr) {
    return {};
  }
  // find leaves the table unchanged on a miss, and the transparent comparator takes the
  // string_view without building a string.
  const auto it = table->find(code);
  return it != table->end() ? it->second : std::string();
}

engine::Result<CUIGamePreparedPanel::languageJson> CUIGamePreparedPanel::languageJson::Parse(
    std::string_view json) {
  // Text nested too deeply never reaches the parser; it becomes a discarded value, which is also
  // what parse returns for bad syntax with exceptions turned off. One check below therefore covers
  // both.
  const nlohmann::json doc = engine::text::JsonTooDeep(json)
                                 ? nlohmann::json(nlohmann::json::value_t::discarded)
                                 : nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    return engine::Fail("the language texts are not a JSON object");
  }
  languageJson out;
  const std::pair<const char*, TextTable*> tables[] = {
      {"zh", &out.zh}, {"ft", &out.ft}, {"en", &out.en}, {"de", &out.de},
      {"es", &out.es}, {"fr", &out.fr}, {"pt", &out.pt}};
  for (const auto& [code, table] : tables) {
    const auto it = doc.find(code);
    if (it == doc.end() || !it->is_object()) {
      continue;
    }
    for (const auto& [key, value] : it->items()) {
      // Values that are not strings are skipped one by one: {"en": {"9": "OK", "10": 5}} keeps "9"
      // and drops "10".
      if (value.is_string()) {
        (*table)[key] = value.get<std::string>();
      }
    }
  }
  return out;
}

void CUIGamePreparedPanel::Show(engine::SceneObject& go) {
  m_Go = &go;
  m_Trans = &go.transform();
  engine::Transform& root = go.transform();
  m_TxtVersion = Bind<engine::Text>(root, "txt_versionName");
  m_TxtStepDesc = Bind<engine::Text>(root, "txt_stepDesc");
  m_SldProgressBar = Bind<engine::Image>(root, "sld_progressBar/Fill Area/Fill");
  m_TxtProgressBarDesc = Bind<engine::Text>(root, "sld_progressBar/txt_desc");
  m_ObjVersionUpdatePopup = BindObject(root, "nod_versionUpdatePopup");
  m_TxtVersionUpdateTips = Bind<engine::Text>(root, "nod_versionUpdatePopup/txt_versionUpdateTips");
  m_BtnOk = Bind<engine::Button>(root, "nod_versionUpdatePopup/btn_ok");
  m_TxtOk = Bind<engine::Text>(root, "nod_versionUpdatePopup/btn_ok/txt_desc");
  m_BtnCancel = Bind<engine::Button>(root, "nod_versionUpdatePopup/btn_cancel");
  m_TxtCancel = Bind<engine::Text>(root, "nod_versionUpdatePopup/btn_cancel/txt_desc");
  // Needs the popup reference bound above, and comes before the activation so that the popup
  // doesn't appear along with the panel.
  HidePopupPanel();
  go.SetActive(true);

  curLanguage = CUtility::GetLanguage();
  // Cleared first, so a failed load leaves every text empty instead of keeping those of an earlier
  // Show.
  languageCfg = languageJson{};
  const auto asset = engine::BuiltinResources::LoadText("language");
  if (!asset) {
    engine::log::Error("CUIGamePreparedPanel: the built-in text asset \"language\" is missing");
  } else if (engine::Result<languageJson> parsed = languageJson::Parse(asset->text()); !parsed) {
    engine::log::Error("CUIGamePreparedPanel: " + parsed.error());
  } else {
    languageCfg = std::move(*parsed);
  }
}

void CUIGamePreparedPanel::Hide() {
  if (engine::SceneObject* go = m_Go.get()) {
    go->SetActive(false);
  }
}

std::string CUIGamePreparedPanel::Text(std::string_view key) const {
  return languageCfg.getLanguageStr(curLanguage, key);
}

void CUIGamePreparedPanel::SetStepDescription(std::string_view desc) {
  SetText(m_TxtStepDesc, Text(desc));
}

void CUIGamePreparedPanel::SetProgressBarValue(float value) {
  if (engine::Image* fill = m_SldProgressBar.get()) {
    fill->setFillAmount(value);
  }
}

float CUIGamePreparedPanel::GetProgressBarValue() const {
  const engine::Image* fill = m_SldProgressBar.get();
  return fill != nullptr ? fill->fillAmount() : 0.0f;
}

void CUIGamePreparedPanel::SetProgressBarDesc(std::string desc) {
  SetText(m_TxtProgressBarDesc, std::move(desc));
}

void CUIGamePreparedPanel::ShowPopupPanel(int openType, std::string_view desc,
                                          std::function<void()> callback1,
                                          std::function<void()> callback2) {
  // A run without a screen shows in its log why the sequence stopped.
  engine::log::Info("popup " + std::to_string(openType) + " opened with text key \"" +
                    std::string(desc) + "\"");
  // Shown before openType is looked at, which is why an unknown type still opens the popup.
  if (engine::SceneObject* popup = m_ObjVersionUpdatePopup.get()) {
    popup->SetActive(true);
  }
  engine::Button* ok = m_BtnOk.get();
  engine::Button* cancel = m_BtnCancel.get();
  // Shared by the one-button and two-button layouts. Old listeners are removed first, otherwise a
  // click would also run the callbacks of earlier popups; an empty callback1 leaves OK without a
  // listener. It captures by reference and must not outlive this call.
  const auto prepareOk = [&](float x) {
    if (ok != nullptr) {
      ok->onClick().RemoveAllListeners();
      if (callback1) {
        ok->onClick().AddListener(callback1);
      }
    }
    SetText(m_TxtOk, Text("9"));
    SetText(m_TxtCancel, Text("10"));
    SetLocalX(ok, x);
  };
  switch (openType) {
    case 1:
    case 3:
      if (cancel != nullptr) {
        cancel->onClick().RemoveAllListeners();
        cancel->sceneObject().SetActive(false);
      }
      prepareOk(0.0f);
      break;
    case 2:
      if (cancel != nullptr) {
        cancel->onClick().RemoveAllListeners();
        if (callback2) {
          cancel->onClick().AddListener(callback2);
        }
        // Cancel takes its y and z from OK so that both sit on one line. With OK at (0, -80, 0),
        // Cancel goes to (-120, -80, 0) and prepareOk then moves OK to (120, -80, 0).
        engine::Vector3 p = ok != nullptr ? ok->transform().localPosition() : engine::Vector3{};
        p.x = -120.0f;
        cancel->transform().setLocalPosition(p);
      }
      prepareOk(120.0f);
      break;
    default:
      // Returning here skips the message as well, so the text, labels and listeners of the
      // previous popup remain.
      return;  // the popup stays shown, unchanged
  }
  SetText(m_TxtVersionUpdateTips, Text(desc));
}

void CUIGamePreparedPanel::HidePopupPanel() {
  if (engine::SceneObject* popup = m_ObjVersionUpdatePopup.get()) {
    popup->SetActive(false);
  }
}

}  // namespace host
