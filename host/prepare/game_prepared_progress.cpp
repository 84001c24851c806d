// The progress step of the start-up sequence: what the panel shows each frame, by state.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/loop/time.h"
#include "engine/ui/text.h"
#include "host/prepare/game_prepared_mgr.h"

namespace host {

std::string CGamePreparedMgr::FormatNumber(double value) {
  // Infinity and NaN would print without a '.', and the split below needs one.
  if (!std::isfinite(value)) {
    value = 0.0;
  }
  std::string digits = fmt::format("{:.2f}", std::fabs(value));
  const std::size_t dot = digits.find('.');
  std::string whole = digits.substr(0, dot);
  std::string grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three: for "1234" that
    // is before index 1, which gives "1,234".
    if (i > 0 && (whole.size() - i) % 3 == 0) {
      grouped += ',';
    }
    grouped += whole[i];
  }
  // A value that rounds to zero loses its sign: -0.001 gives "0.00", not "-0.00".
  const bool negative = value < 0.0 && digits != "0.00";
  return (negative ? "-" : "") + grouped + digits.substr(dot);
}

// ---- progress ----

std::optional<float> CGamePreparedMgr::ChaseFill(float fill, int cur, int max, double deltaTime) {
  // At least 1, so an empty plan does not divide by zero.
  const float files = static_cast<float>(std::max(max, 1));
  const float done = static_cast<float>(cur);
  const float target = std::min(1.0f, done / files);
  // Written as a negation so that a NaN fill also returns nothing.
  if (!(fill < target)) {
    return std::nullopt;
  }
  const float f = fill * files;
  // Counted in files. With fill 0.2, 5 of 10 files and a frame of 0.1 s, f is 2, the speed is 24
  // and the new fill is 0.44. A lag below one file uses the minimum of 8.
  const float speed = std::max(8.0f, (done - f) * 8.0f);
  return std::min(target, (f + speed * static_cast<float>(deltaTime)) / files);
}

namespace {
CGamePreparedMgr::ProgressObserver& Observer() {
  static CGamePreparedMgr::ProgressObserver observer;
  return observer;
}
}  // namespace

void CGamePreparedMgr::SetProgressObserver(ProgressObserver observer) {
  Observer() = std::move(observer);
}

void CGamePreparedMgr::NotifyLaunch() {
  if (Observer()) {
    Observer()("", 1.0f, "", true);
  }
}

// Reads the values back from the panel, so the observer is also right on frames where the
// HotUpdate step leaves the bar and its text alone.
void CGamePreparedMgr::NotifyProgress() const {
  if (!Observer()) {
    return;
  }
  const engine::Text* step = m_UIGamePreparedPanel->stepText();
  const engine::Text* text = m_UIGamePreparedPanel->progressText();
  Observer()(step != nullptr ? step->text() : std::string(),
             m_UIGamePreparedPanel->GetProgressBarValue(),
             text != nullptr ? text->text() : std::string(), false);
}

void CGamePreparedMgr::SetProgress(std::string_view stepKey, float fill, std::string text) {
  m_UIGamePreparedPanel->SetStepDescription(stepKey);
  m_UIGamePreparedPanel->SetProgressBarValue(fill);
  m_UIGamePreparedPanel->SetProgressBarDesc(std::move(text));
  NotifyProgress();
}

void CGamePreparedMgr::Update() {
  if (!m_UIGamePreparedPanel) {
    return;
  }
  CUIGamePreparedPanel& panel = *m_UIGamePreparedPanel;
  switch (m_PreparedState) {
    case PreparedState::None:
      SetProgress("", 1.0f, "");
      break;
    case PreparedState::Decompression: {
      const int cur = m_Transfer->curCopyFileCount();
      const int max = m_Transfer->maxCopyFileCount();
      // An empty list counts as complete instead of dividing 0 by 0.
      SetProgress("2", max > 0 ? static_cast<float>(cur) / static_cast<float>(max) : 1.0f,
                  fmt::format("{}/{}", cur, max));
      break;
    }
    case PreparedState::CheckVersion:
      SetProgress("3", 0.0f, "");
      break;
    case PreparedState::HotUpdate: {
      panel.SetStepDescription("4");
      // The bar itself stores the fill between frames; the chase goes on from what is shown.
      const float fill = panel.GetProgressBarValue();
      if (const auto next = ChaseFill(fill, m_Transfer->curHotUpdateCount(), m_MaxHotUpdateCount,
                                      engine::Time::deltaTime())) {
        panel.SetProgressBarValue(*next);
        // The amount is derived from the fill, not from received bytes: 0.5 of 12.5 shows
        // "6.25M/12.50M".
        panel.SetProgressBarDesc(FormatNumber(*next * m_HotUpdateResourceSize) + "M/" +
                                 FormatNumber(m_HotUpdateResourceSize) + "M");
      }
      NotifyProgress();
      // ChaseFill lets the bar reach 1 only once the downloaded count equals the maximum, so a
      // full bar means that the last file is in place.
      if (panel.GetProgressBarValue() >= 1.0f && !m_DownloadPaused) {
        CompleteDownload();
      }
      break;
    }
    case PreparedState::Prepared:
      SetProgress("5", 1.0f, "");
      break;
  }
}

}  // namespace host
