#include "app/CommonPopup.h"

#include <spdlog/spdlog.h>

#include "app/AppContext.h"
#include "engine/ui/Layout.h"

namespace Mahjong {

void CommonPopup::Init() {
  BasePopup::Init();
  btnYes = &UILayout::Require<UIButton>(*panel, "btnYes");
  btnNo = &UILayout::Require<UIButton>(*panel, "btnNo");
  txtTitle = &UILayout::Require<UIText>(*panel, "txtTitle");
  txtContent = &UILayout::Require<UIText>(*panel, "txtContent");
  txtBtnYes = &UILayout::Require<UIText>(*panel, "txtBtnYes");
  txtBtnNo = &UILayout::Require<UIText>(*panel, "txtBtnNo");
  btnYes->onClick.Add([this] { OnYesClick(); });
  btnNo->onClick.Add([this] { OnNoClick(); });
}

void CommonPopup::Show(std::shared_ptr<const BasePopupParam> param) {
  Show();
  if (auto* p = dynamic_cast<const ComonPopupParam*>(param.get()))
    InitPopup(p->title, p->content, p->txtOkay, p->txtCalcel, p->onYesClick, p->onNoClick, p->onExit1,
              p->iscanback, p->OnClose);
}

void CommonPopup::InitPopup(const std::string& title, const std::string& content, const std::string& txtOkay,
                            const std::string& txtCalcel, std::function<void()> onYes,
                            std::function<void()> onNo, std::function<void()> exit1, bool canBack,
                            std::function<void()> close) {
  btnYes->SetActive(true);
  btnNo->SetActive(true);
  onYesClick = std::move(onYes);
  onNoClick = std::move(onNo);
  onExit1 = std::move(exit1);
  OnClose = std::move(close);
  isCanback = canBack;
  txtTitle->text = title;
  txtContent->text = content;
  txtBtnYes->text = txtOkay;
  txtBtnNo->text = txtCalcel;
  if (!onYesClick) btnYes->SetActive(false);
  if (!onNoClick) btnNo->SetActive(false);
}

void CommonPopup::OnYesClick() {
  if (!IsActive) return;  // one answer per showing
  spdlog::info("On yes click");
  context.audio.PlaySound("clickBtn");
  Hide();
  if (onYesClick) onYesClick();
}

void CommonPopup::OnNoClick() {
  if (!IsActive) return;
  spdlog::info("On No click");
  context.audio.PlaySound("clickBtn");
  Hide();
  if (onNoClick) onNoClick();
}

void CommonPopup::OnExit1Click() {
  if (!isCanback) return;
  context.audio.PlaySound("clickBtn");
  if (onExit1) onExit1();
  Hide();
}

void CommonPopup::ToExit() {
  if (OnClose) OnClose();
  BasePopup::ToExit();
}

}  // namespace Mahjong
