#pragma once
// Small interface pieces the services draw themselves (the house advertisements, the rating card).
#include <memory>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/ui/UIElement.h"

namespace Mahjong {
class Assets;
}

namespace Mahjong::ServiceArt {

// A sprite of `assets`, or null (no assets, or no such art): the pieces then fall back to plain coloured
// rectangles.
std::shared_ptr<Sprite> TrySprite(Assets* assets, std::string_view name);
std::shared_ptr<Sprite> TrySprite(Assets* assets, std::string_view atlas, std::string_view name);

// A full-screen shade that takes every press, so nothing beneath reacts while it is up.
UIImage& AddShade(UIElement& parent, std::string_view name, float opacity);
// A card in the middle of its parent, on the panel art of `assets`.
UIImage& AddCard(UIElement& parent, std::string_view name, Vector2 size, Assets* assets);
// A text line at a height inside its parent.
UIText& AddCaption(UIElement& parent, std::string_view text, float y, float size, Color color);
// A button with a caption (or an icon sprite of `assets` when `caption` is empty).
UIButton& AddButton(UIElement& parent, std::string_view name, std::string_view art, std::string_view caption,
                    Vector2 position, Vector2 size, Assets* assets);

}  // namespace Mahjong::ServiceArt
