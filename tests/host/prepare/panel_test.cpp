/*
 * Checks the preparation panel against a small scene: which language its texts come from, how the
 * popup arranges its buttons by type, and what happens when a text or an element is absent. The
 * fixture's tests build the children under one root, call Show to bind them and then read the
 * result back through the panel's accessors. Texts such as "de-2" name the language and key they
 * came from, so a wrong lookup is visible in the failure message. A separate test reads the sample
 * game's own language file.
 */
#include "host/prepare/ui_game_prepared_panel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "engine/app/application.h"
#include "engine/assets/builtin_resources.h"
#include "engine/context/context.h"
#include "engine/log/log.h"
#include "engine/log/sinks.h"
#include "engine/loop/runtime.h"
#include "engine/prefs/prefs.h"
#include "host/core/host_context.h"
#include "tests/host/prepare/panel_fixture.h"
#include "tests/support/log_capture.h"

namespace host::testing {
namespace {

// Members are built in order and destroyed in reverse: the contexts, declared last, exist before
// SetUp creates an object and go before the log capture and the folder.
class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Application::setDataPath(m_Dir.path().string());
    WriteLanguageFile(m_Dir.path());
    m_Root = &engine::SceneObject::Create("panel");
  }

  morna_test::ScratchDir m_Dir;
  morna_test::LogCapture m_Log;  // before the contexts: it also hears the teardown
  engine::SceneObject* m_Root = nullptr;
  CUIGamePreparedPanel m_Panel;
  engine::Context m_Context;
  HostContext m_HostContext;
};

TEST_F(PanelTest, TextsComeFromTheUsersLanguage) {
  BuildPanel(*m_Root);
  // Starting inactive makes the check after Show prove that Show switched the root on.
  m_Root->SetActive(false);
  engine::Application::setSystemLanguage(engine::SystemLanguage::German);
  m_Panel.Show(*m_Root);
  EXPECT_TRUE(m_Root->activeSelf());
  EXPECT_FALSE(m_Panel.popup()->activeSelf());  // hidden when bound
  EXPECT_EQ(m_Panel.curLanguage, "de");
  m_Panel.SetStepDescription("2");
  EXPECT_EQ(m_Panel.stepText()->text(), "de-2");
  m_Panel.SetStepDescription("99");  // a key the table lacks shows nothing
  EXPECT_EQ(m_Panel.stepText()->text(), "");
  m_Panel.SetProgressBarValue(0.25f);
  EXPECT_FLOAT_EQ(m_Panel.GetProgressBarValue(), 0.25f);
  m_Panel.SetProgressBarDesc("3/4");
  EXPECT_EQ(m_Panel.progressText()->text(), "3/4");
  // The version text is the scene's own.
  EXPECT_EQ(m_Root->transform()
                .Find("txt_versionName")
                ->sceneObject()
                .GetComponent<engine::Text>()
                ->text(),
            "scene text");

  // The language is chosen once, at Show.
  engine::Prefs::SetString("kvrn_language", "fr");
  // With "fr" now stored, a fresh look at the preference would give "fr-3" here.
  m_Panel.SetStepDescription("3");
  EXPECT_EQ(m_Panel.stepText()->text(), "de-3");
  m_Panel.Hide();
  EXPECT_FALSE(m_Root->activeSelf());
}

TEST_F(PanelTest, UnknownLanguageShowsEmptyTexts) {
  BuildPanel(*m_Root);
  const struct {
    const char* name;
    const char* stored;             // the preference, or nullptr
    std::vector<std::string> file;  // the languages in the asset
  } cases[] = {{"a code outside the seven", "it", {"zh", "ft", "en", "de", "es", "fr", "pt"}},
               {"a language the asset lacks", "pt", {"en"}}};
  for (const auto& c : cases) {
    engine::Prefs::SetString("kvrn_language", c.stored);
    WriteLanguageFile(m_Dir.path(), c.file);
    // The asset has just been rewritten, so a cached copy of an earlier one must go before the
    // panel loads it.
    engine::BuiltinResources::ClearCache();
    CUIGamePreparedPanel panel;
    panel.Show(*m_Root);
    panel.SetStepDescription("2");
    // Type 2 writes both button texts as well as the tip, so one call covers the three popup texts
    // checked below.
    panel.ShowPopupPanel(
        2, "7", [] {}, [] {});
    EXPECT_EQ(panel.stepText()->text(), "") << c.name;
    EXPECT_EQ(panel.popupText()->text(), "") << c.name;
    EXPECT_EQ(panel.okText()->text(), "") << c.name;
    EXPECT_EQ(panel.cancelText()->text(), "") << c.name;
  }
  // A table that was never filled answers with an empty text too.
  EXPECT_EQ(CUIGamePreparedPanel::languageJson{}.getLanguageStr("en", "2"), "");
}

TEST_F(PanelTest, PopupLayoutsByType) {
  BuildPanel(*m_Root);
  engine::Application::setSystemLanguage(engine::SystemLanguage::English);
  m_Panel.Show(*m_Root);
  int ok = 0, cancel = 0;

  m_Panel.ShowPopupPanel(
      2, "7", [&] { ++ok; }, [&] { ++cancel; });
  EXPECT_TRUE(m_Panel.popup()->activeSelf());
  EXPECT_TRUE(m_Panel.cancelButton()->sceneObject().activeSelf());
  // OK keeps the scene's y of -200 and z of 3 while its x goes from 55 to 120. Cancel takes the
  // mirrored x together with OK's y and z, so its own -180 and 0 are replaced.
  EXPECT_EQ(m_Panel.okButton()->transform().localPosition(),
            (engine::Vector3{120.0f, -200.0f, 3.0f}));
  EXPECT_EQ(m_Panel.cancelButton()->transform().localPosition(),
            (engine::Vector3{-120.0f, -200.0f, 3.0f}));
  EXPECT_EQ(m_Panel.okText()->text(), "en-9");
  EXPECT_EQ(m_Panel.cancelText()->text(), "en-10");
  EXPECT_EQ(m_Panel.popupText()->text(), "en-7");
  m_Panel.okButton()->Press();
  m_Panel.cancelButton()->Press();
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(cancel, 1);

  m_Panel.ShowPopupPanel(
      3, "6", [&] { ++ok; }, [&] { ++cancel; });
  // Type 3 leaves OK alone in the middle, at x 0. The count of 0 shows that the cancel action
  // passed in is not attached and that the one from the type 2 popup is gone.
  EXPECT_FALSE(m_Panel.cancelButton()->sceneObject().activeSelf());
  EXPECT_EQ(m_Panel.okButton()->transform().localPosition(),
            (engine::Vector3{0.0f, -200.0f, 3.0f}));
  EXPECT_EQ(m_Panel.popupText()->text(), "en-6");
  EXPECT_EQ(m_Panel.cancelButton()->onClick().runtimeListenerCount(), 0);

  // Showing type 1 twice: OK runs the second popup's action, once.
  int first = 0, second = 0;
  m_Panel.ShowPopupPanel(1, "8", [&] { ++first; }, {});
  m_Panel.ShowPopupPanel(1, "8", [&] { ++second; }, {});
  m_Panel.okButton()->Press();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(ok, 1);

  // Another type only shows the popup.
  m_Panel.HidePopupPanel();
  m_Panel.ShowPopupPanel(7, "2", [&] { ++ok; }, {});
  EXPECT_TRUE(m_Panel.popup()->activeSelf());
  // Key "2" has no effect with type 7: the text is still the one the last type 1 popup set.
  EXPECT_EQ(m_Panel.popupText()->text(), "en-8");
}

TEST_F(PanelTest, MissingElementIsReportedNotACrash) {
  BuildPanel(*m_Root, "txt_stepDesc");
  m_Panel.Show(*m_Root);
  EXPECT_TRUE(m_Log->Contains(engine::LogLevel::Error, "the panel has no txt_stepDesc"));
  // Reaching the end is part of the check: the step text is null, so this call has no element to
  // write to.
  m_Panel.SetStepDescription("2");
  m_Panel.ShowPopupPanel(1, "8", [] {}, {});
  EXPECT_EQ(m_Panel.stepText(), nullptr);
}

// The sample game's language asset: nine keys in all seven languages, none empty.
TEST(GameLanguageAssetTest, EveryKeyInEveryLanguage) {
  std::ifstream in(std::string(MORNA_SOURCE_DIR) + "/game/content/builtin/language.json");
  ASSERT_TRUE(in);
  const nlohmann::json doc = nlohmann::json::parse(in);
  for (const char* code : {"zh", "ft", "en", "de", "es", "fr", "pt"}) {
    // Presence is checked with ASSERT because indexing a const json object with a key it lacks is
    // undefined behaviour.
    ASSERT_TRUE(doc.contains(code)) << code;
    for (int key = 2; key <= 10; ++key) {
      const auto& table = doc[code];
      ASSERT_TRUE(table.contains(std::to_string(key))) << code << " " << key;
      EXPECT_FALSE(table[std::to_string(key)].get<std::string>().empty()) << code << " " << key;
    }
  }
  // The parse above consumed the first stream, so the panel's own parser gets its text from a
  // second one.
  std::ifstream again(std::string(MORNA_SOURCE_DIR) + "/game/content/builtin/language.json");
  const std::string text((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  const auto parsed = CUIGamePreparedPanel::languageJson::Parse(text);
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->getLanguageStr("de", "9"), doc["de"]["9"].get<std::string>());
}

}  // namespace
}  // namespace host::testing
