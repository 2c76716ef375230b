/*
 * Builds the shade, card, caption and button elements under a given parent and returns them for
 * further setup. Art goes through TrySprite, which turns a missing asset source or a failed load
 * into null; cards and buttons then take a plain fill colour, and white when the art is there.
 */
#include "services/ServiceArt.h"

#include <spdlog/spdlog.h>

#include "engine/Assets.h"

namespace Mahjong::ServiceArt {

std::shared_ptr<Sprite> TrySprite(Assets* assets, std::string_view name) {
  if (!assets) return nullptr;
  try {
    return assets->LoadSprite(name);
  } catch (const std::exception& e) {
    spdlog::warn("services: no art {} ({})", name, e.what());
    return nullptr;
  }
}

std::shared_ptr<Sprite> TrySprite(Assets* assets, std::string_view atlas, std::string_view name) {
  // Without an atlas this is the lookup by name alone, which makes its own null check.
  if (atlas.empty()) return TrySprite(assets, name);
  if (!assets) return nullptr;
  try {
    return assets->LoadSprite(atlas, name);
  } catch (const std::exception& e) {
    spdlog::warn("services: no art {} in {} ({})", name, atlas, e.what());
    return nullptr;
  }
}

UIImage& AddShade(UIElement& parent, std::string_view name, float opacity) {
  UIImage& shade = parent.Add<UIImage>(std::string(name));
  shade.Stretch();
  shade.color = {0.02f, 0.05f, 0.04f, opacity};
  shade.raycastTarget = true;
  return shade;
}

UIImage& AddCard(UIElement& parent, std::string_view name, Vector2 size, Assets* assets) {
  UIImage& card = parent.Add<UIImage>(std::string(name));
  card.sizeDelta = size;
  card.sprite = TrySprite(assets, "UI/Common/Panel");
  card.color = card.sprite ? Color{1, 1, 1, 1} : Color{0.96f, 0.93f, 0.84f, 1};
  card.raycastTarget = true;
  return card;
}

UIText& AddCaption(UIElement& parent, std::string_view text, float y, float size, Color color) {
  UIText& caption = parent.Add<UIText>("Caption");
  // Anchored to both sides at mid-height, the caption is as wide as its parent less 60, so 800 in
  // a card 860 wide, and y counts from the middle. The box is 2.6 font sizes high, 104 for size
  // 40, which leaves room for a wrapped line.
  caption.anchorMin = {0, 0.5f};
  caption.anchorMax = {1, 0.5f};
  caption.sizeDelta = {-60, size * 2.6f};
  caption.anchoredPosition = {0, y};
  caption.text = std::string(text);
  caption.fontSize = size;
  caption.color = color;
  caption.wrap = true;
  return caption;
}

UIButton& AddButton(UIElement& parent, std::string_view name, std::string_view art, std::string_view caption,
                    Vector2 position, Vector2 size, Assets* assets) {
  UIButton& button = parent.Add<UIButton>(std::string(name));
  button.sizeDelta = size;
  button.anchoredPosition = position;
  button.sprite = TrySprite(assets, art);
  // An icon keeps its proportions; behind a caption the art may stretch to fill the button.
  button.preserveAspect = caption.empty();
  button.color = button.sprite ? Color{1, 1, 1, 1} : Color{0.3f, 0.55f, 0.85f, 1};
  if (!caption.empty()) {
    UIText& text = button.Add<UIText>("Text");
    text.Stretch();
    text.text = std::string(caption);
    // The caption scales with the button: a height of 130 gives a font size of 54.6.
    text.fontSize = size.y * 0.42f;
    text.color = {1, 1, 1, 1};
  }
  return button;
}

}  // namespace Mahjong::ServiceArt
