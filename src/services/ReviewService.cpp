/*
 * Asks for a store rating in two steps. A request is counted, then checked, and its callback says
 * whether a card may be shown; a launch builds the card from ServiceArt pieces and keeps the
 * address and callback until a button leads to Answer. An answered card is only hidden, and the
 * next request or the destructor removes it. A launch therefore needs a request before it: while
 * the old card is still held, it gets None.
 */
#include "services/ReviewService.h"

#include <spdlog/spdlog.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cctype>
#include <thread>

#include "engine/Preferences.h"
#include "engine/ui/UICanvas.h"
#include "services/Http.h"
#include "services/ServiceArt.h"
#include "services/StoredValue.h"

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace Mahjong {

bool ReviewService::IsOpenableUrl(std::string_view url) {
  // The split-off parts are thrown away; only the verdict counts.
  std::string origin, path, why;
  return Http::SplitUrl(url, origin, path, why);
}

bool ReviewService::OpenUrlWithDesktop(const std::string& url) {
  if (!IsOpenableUrl(url)) return false;
#ifdef __EMSCRIPTEN__
  // The page opens the address in a new tab; it is passed as a string value, never as script text.
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
  return true;
#else
  // The address is one argument of xdg-open, never a shell's command line.
  std::string program = "xdg-open";
  // The array borrows both strings, which live past the spawn, and must end with a null pointer.
  std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  // Returns an error number, 0 on success, which means only that the program started, not that a
  // page opened.
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    spdlog::warn("review: cannot start xdg-open for {}", url);
    return false;
  }
  // A finished child stays a zombie until it is waited for; a detached thread does that so the
  // caller never blocks.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
#endif
}

ReviewService::ReviewService(UICanvas& canvas, Opener openUrl, Assets* art)
    : canvas(canvas), openUrl(std::move(openUrl)), assets(art) {}

ReviewService::~ReviewService() {
  // The button handlers capture this service, so the card must not stay on the canvas after it.
  if (card && card->Parent()) card->Parent()->RemoveChild(*card);
}

void ReviewService::RequestReviewFlow(int playCount, std::function<void(bool, const ReviewInfo&)> done) {
  // Counted before the checks, so refused requests count too.
  StoreInt(RequestsKey, Preferences::GetInt(RequestsKey, 0) + 1);
  StoreInt(LastPlayCountKey, playCount);
  ReviewInfo info{Preferences::GetString(StoreUrlKey)};
  // Without this an answered card would still count as open below and block every later request.
  if (card && !card->ActiveSelf()) {
    card->Parent()->RemoveChild(*card);
    card = nullptr;
  }
  std::string why;
  if (info.storeUrl.empty()) {
    why = "no store address is set";
  } else if (!IsOpenableUrl(info.storeUrl)) {
    why = "the store address is not a plain http(s) address";
  } else if (card) {
    why = "a rating card is open already";
  }
  if (!why.empty()) {
    spdlog::info("review: not asking ({})", why);
    done(false, info);
    return;
  }
  done(true, info);
}

void ReviewService::LaunchReviewFlow(const ReviewInfo& info, std::function<void(ReviewAnswer)> done) {
  if (card) {
    done(ReviewAnswer::None);
    return;
  }
  current = info;
  answered = std::move(done);
  UIElement& group = canvas.Root().Add<UIElement>("ReviewCard");
  group.Stretch();
  card = &group;
  ServiceArt::AddShade(group, "Shade", 0.6f);
  UIImage& panel = ServiceArt::AddCard(group, "Card", {860, 620}, assets);
  ServiceArt::AddCaption(panel, "Enjoying Mahjong?", 170, 64, {0.2f, 0.16f, 0.1f, 1});
  ServiceArt::AddCaption(panel, "A rating in the store helps other players find the game.", 30, 40,
                         {0.35f, 0.3f, 0.22f, 1});
  UIButton& rate = ServiceArt::AddButton(panel, "Rate", "UI/Common/Button_Green", "Rate", {-190, -180},
                                         {340, 130}, assets);
  UIButton& later = ServiceArt::AddButton(panel, "Later", "UI/Common/Button_Grey", "Not now", {190, -180},
                                          {340, 130}, assets);
  rateButton = &rate;
  laterButton = &later;
  rate.onClick.Add([this] { Answer(ReviewAnswer::Rate); });
  later.onClick.Add([this] { Answer(ReviewAnswer::Later); });
  spdlog::info("show ReviewCard");
}

void ReviewService::Answer(ReviewAnswer answer) {
  // A second press finds the card hidden and stops here, so each card yields one answer.
  if (!card || !card->ActiveSelf()) return;
  // Removed on the next request: this runs inside the button's own click.
  card->SetActive(false);
  rateButton = laterButton = nullptr;
  StoreInt(AnswerKey, static_cast<int>(answer));
  spdlog::info("hide ReviewCard");
  if (answer == ReviewAnswer::Rate) {
    if (!openUrl || !openUrl(current.storeUrl)) spdlog::warn("review: could not open {}", current.storeUrl);
  }
  // The member is emptied before the call, so the callback runs once and may set a new one.
  if (auto done = std::exchange(answered, nullptr)) done(answer);
}

}  // namespace Mahjong
