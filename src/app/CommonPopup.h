#pragma once
// The common message popup: a title, a text and up to two buttons, each shown only with its callback.
#include <functional>
#include <string>

#include "app/BasePopup.h"

namespace Mahjong {

class UIText;

// A message by its parts' names: ComonPopupParam(CommonMessage{.title = "EXIT", .yes = "YES", ...}).
struct CommonMessage {
  std::string title{}, content{};
  std::string yes{};  // the first button's caption
  std::function<void()> onYes{};
  std::string no{};  // the second button's caption; shown only with onNo
  std::function<void()> onNo{};
  // Run when the popup goes away without an answer; canBack false: the back key does not close it.
  std::function<void()> onClose{};
  bool canBack = true;
};

struct ComonPopupParam : BasePopupParam {
  explicit ComonPopupParam(CommonMessage m)
      : ComonPopupParam(std::move(m.title), std::move(m.content), std::move(m.yes), std::move(m.no),
                        std::move(m.onYes), std::move(m.onNo), nullptr, m.canBack, std::move(m.onClose)) {}
  ComonPopupParam(std::string title, std::string content, std::string txtOkay, std::string txtCalcel,
                  std::function<void()> onYesClick, std::function<void()> onNoClick = nullptr,
                  std::function<void()> onExit1 = nullptr, bool iscanback = true,
                  std::function<void()> OnClose = nullptr)
      : onExit1(std::move(onExit1)),
        onYesClick(std::move(onYesClick)),
        onNoClick(std::move(onNoClick)),
        title(std::move(title)),
        content(std::move(content)),
        txtOkay(std::move(txtOkay)),
        txtCalcel(std::move(txtCalcel)),
        iscanback(iscanback),
        OnClose(std::move(OnClose)) {}
  const std::function<void()> onExit1;
  const std::function<void()> onYesClick;
  const std::function<void()> onNoClick;
  std::string title;
  std::string content;
  std::string txtOkay;
  std::string txtCalcel;
  bool iscanback;
  const std::function<void()> OnClose;
};

class CommonPopup : public BasePopup {
 public:
  static constexpr const char* ClassName = "CommonPopup";
  explicit CommonPopup(AppContext& context) : BasePopup(ClassName, context) {}

  std::function<void()> onExit1, onYesClick, onNoClick, OnClose;
  UIButton* btnYes = nullptr;
  UIButton* btnNo = nullptr;
  UIText* txtTitle = nullptr;
  UIText* txtContent = nullptr;
  UIText* txtBtnYes = nullptr;
  UIText* txtBtnNo = nullptr;
  bool isCanback = true;

  void Init() override;
  void Show(std::shared_ptr<const BasePopupParam> param) override;
  using BasePopup::Show;
  void InitPopup(const std::string& title, const std::string& content, const std::string& txtOkay,
                 const std::string& txtCalcel, std::function<void()> onYes, std::function<void()> onNo,
                 std::function<void()> exit1, bool canBack, std::function<void()> close);
  void OnYesClick();
  void OnNoClick();
  void OnExit1Click();
  void ToExit() override;
};

}  // namespace Mahjong
