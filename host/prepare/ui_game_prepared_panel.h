// CUIGamePreparedPanel: the panel on screen during the start-up sequence — a step text, a
// progress bar with its text, and a version-update popup with OK and Cancel — bound to the
// panel root of the first scene. Its texts come, in the user's language, from the built-in
// text asset "language" (one table of text keys per language code).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/base/ref.h"
#include "engine/base/scene_object.h"
#include "engine/common/result.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace host {

class CUIGamePreparedPanel {
 public:
  using TextTable = std::map<std::string, std::string, std::less<>>;

  // The language texts: one table from text key to text per language code.
  struct languageJson {
    TextTable zh, ft, en, de, es, fr, pt;

    // The text of key `code` in language `name`; "" for a language outside the seven or a key
    // the table lacks.
    std::string getLanguageStr(std::string_view name, std::string_view code) const;
    // Reads the JSON object {"zh": {...}, ...}; a member that is missing or not an object of
    // strings leaves that language empty. Fails for text that is not a JSON object.
    static engine::Result<languageJson> Parse(std::string_view json);
  };

  // Binds the panel to `go`: the child elements (each missing one is reported once with an
  // error line and then left alone), hides the popup, activates `go`, chooses the language
  // (CUtility::GetLanguage) and reads the language texts.
  void Show(engine::SceneObject& go);
  void Hide();

  // The step text = the text of key `desc`.
  void SetStepDescription(std::string_view desc);
  void SetProgressBarValue(float value);
  float GetProgressBarValue() const;
  void SetProgressBarDesc(std::string desc);

  // Shows the popup. 1 and 3: one button, OK centred, running `callback1`. 2: OK at x = 120
  // running `callback1` and Cancel at x = -120 running `callback2`. Both labels read keys "9"
  // and "10"; the message reads key `desc`. Any other type only shows the popup.
  void ShowPopupPanel(int openType, std::string_view desc, std::function<void()> callback1,
                      std::function<void()> callback2);
  void HidePopupPanel();

  languageJson languageCfg;
  std::string curLanguage;

  // ---- read access for the preparation sequence and tests ----
  engine::SceneObject* root() const { return m_Go.get(); }
  engine::Text* stepText() const { return m_TxtStepDesc.get(); }
  engine::Text* progressText() const { return m_TxtProgressBarDesc.get(); }
  engine::SceneObject* popup() const { return m_ObjVersionUpdatePopup.get(); }
  engine::Text* popupText() const { return m_TxtVersionUpdateTips.get(); }
  engine::Button* okButton() const { return m_BtnOk.get(); }
  engine::Button* cancelButton() const { return m_BtnCancel.get(); }
  engine::Text* okText() const { return m_TxtOk.get(); }
  engine::Text* cancelText() const { return m_TxtCancel.get(); }

 private:
  std::string Text(std::string_view key) const;

  engine::Ref<engine::SceneObject> m_Go;
  engine::Ref<engine::Transform> m_Trans;
  engine::Ref<engine::Text> m_TxtVersion;
  engine::Ref<engine::Text> m_TxtStepDesc;
  engine::Ref<engine::Image> m_SldProgressBar;
  engine::Ref<engine::Text> m_TxtProgressBarDesc;
  engine::Ref<engine::SceneObject> m_ObjVersionUpdatePopup;
  engine::Ref<engine::Text> m_TxtVersionUpdateTips;
  engine::Ref<engine::Button> m_BtnOk;
  engine::Ref<engine::Text> m_TxtOk;
  engine::Ref<engine::Button> m_BtnCancel;
  engine::Ref<engine::Text> m_TxtCancel;
};

}  // namespace host
