#include "app/GoalPanelUI.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>

#include "board/TileUtils.h"
#include "engine/Application.h"
#include "engine/Preferences.h"
#include "engine/core/Tween.h"
#include "game/TileSkin.h"

namespace Mahjong {

namespace {

// Canvas units of the row's slots and of the card's lines.
constexpr float IconWidth = 58, IconHeight = 88, CountWidth = 110, SlotGap = 36;
constexpr float CardLine = 110, CardPadding = 24, CardIconWidth = 56, CardIconHeight = 84;
constexpr float PopScale = 1.35f, PopTime = 0.15f;
const Color CountColor{1, 1, 1, 1}, DoneColor{0.55f, 0.95f, 0.45f, 1}, CardTextColor{0.36f, 0.22f, 0.1f, 1};

std::string KindName(ObjectiveType kind) {
  // By the kind's value, panda (0) to beaver (8).
  static const char* const names[] = {"Pandas",    "Rabbits",   "Monkeys",  "Chameleons", "Lions",
                                      "Ostriches", "Elephants", "Penguins", "Beavers"};
  const int k = int(kind);
  return k >= 0 && k < int(std::size(names)) ? names[k] : "Animals";
}

std::string SeenKey(ObjectiveType kind) {
  return std::string(GoalPanelUI::SeenKeyPrefix) + std::to_string(int(kind));
}

}  // namespace

GoalPanelUI::GoalPanelUI(UIElement& r, UIElement& c, Application& application, const TileSkin* s)
    : row(&r), card(&c), app(application), skin(s) {
  row->SetActive(false);
  card->SetActive(false);
}

std::shared_ptr<Sprite> GoalPanelUI::IconOf(ObjectiveType kind) const {
  if (!skin) return nullptr;
  if (kind == ObjectiveType::CharmeleonTile) return skin->Overlay("chameleon");
  return skin->GetSprite(0, kind);
}

std::vector<GoalPanelUI::Goal> GoalPanelUI::GoalsOf(const MapData& level) {
  std::vector<Goal> out;
  if (level.playMode != PlayMode::Collect) return out;
  std::map<int, int> counts;
  for (const TileData& t : level.tiles)
    if (t.objectiveType != ObjectiveType::None && t.objectiveType != ObjectiveType::FenceTile)
      ++counts[int(t.objectiveType)];
  for (const auto& [kind, n] : counts) out.push_back({ObjectiveType(kind), n, 0});
  return out;
}

std::string GoalPanelUI::IntroLine(ObjectiveType kind) {
  const std::string name = KindName(kind);
  if (TileUtils::IsSelfDestructiveType(kind))
    return name + " leave on their own once free: nothing on top and a side open.";
  if (TileUtils::IsSpecifiedType(kind)) return name + " pair with any of their kind: match them all.";
  if (kind == ObjectiveType::OstrichTile)
    return "Ostriches run off once the fence is open: clear its door side.";
  if (kind == ObjectiveType::CharmeleonTile)
    return "Match the chameleon: it hops to a neighbour until none is left.";
  return name + " to collect.";
}

std::vector<ObjectiveType> GoalPanelUI::NewKinds(const std::vector<Goal>& goals) {
  std::vector<ObjectiveType> out;
  for (const Goal& g : goals)
    if (!Preferences::HasKey(SeenKey(g.kind))) out.push_back(g.kind);
  return out;
}

void GoalPanelUI::Setup(std::vector<Goal> list) {
  goals = std::move(list);
  for (Slot& s : slots) Tweens::Kill(s.root);
  while (row->ChildCount() > 0) row->RemoveChild(*row->GetChild(0));
  slots.clear();
  row->SetActive(!goals.empty());
  const float slotWidth = IconWidth + CountWidth;
  const float width =
      float(goals.size()) * slotWidth + float(std::max<size_t>(goals.size(), 1) - 1) * SlotGap;
  for (size_t i = 0; i < goals.size(); ++i) {
    Slot s;
    s.root = &row->Add<UIElement>("goal" + std::to_string(i + 1));
    s.root->SetSize({slotWidth, IconHeight});
    s.root->anchoredPosition = {-width / 2 + slotWidth / 2 + float(i) * (slotWidth + SlotGap), 0};
    s.icon = &s.root->Add<UIImage>("icon");
    s.icon->sprite = IconOf(goals[i].kind);
    s.icon->preserveAspect = true;
    s.icon->SetSize({IconWidth, IconHeight});
    s.icon->anchoredPosition = {-slotWidth / 2 + IconWidth / 2, 0};
    s.count = &s.root->Add<UIText>("count");
    s.count->font = "NotoSans-Bold.ttf";
    s.count->fontSize = 46;
    s.count->alignment = TextAlign::Left;
    s.count->SetSize({CountWidth, IconHeight});
    s.count->anchoredPosition = {-slotWidth / 2 + IconWidth + 10 + CountWidth / 2, 0};
    slots.push_back(s);
    ShowCount(int(i));
  }
}

void GoalPanelUI::ShowCount(int i) {
  const Goal& g = goals[size_t(i)];
  UIText& text = *slots[size_t(i)].count;
  text.text = CountText(i);
  text.color = g.collected >= g.total ? DoneColor : CountColor;
}

std::string GoalPanelUI::CountText(int i) const {
  const Goal& g = goals.at(size_t(i));
  return std::to_string(g.collected) + "/" + std::to_string(g.total);
}

void GoalPanelUI::Refresh(const TileController& tiles) {
  if (goals.empty()) return;
  // By objective value; every frame, so no allocation.
  std::array<int, size_t(ObjectiveType::FenceTile) + 1> onBoard{};
  for (const Tile* t : tiles.GetTiles())
    if (!t->isMarkedForDestroy && t->objectiveType != ObjectiveType::None)
      ++onBoard[size_t(t->objectiveType)];
  for (size_t i = 0; i < goals.size(); ++i) {
    Goal& g = goals[i];
    const int collected = std::clamp(g.total - onBoard[size_t(g.kind)], 0, g.total);
    if (collected == g.collected) continue;
    const bool rose = collected > g.collected;
    g.collected = collected;
    ShowCount(int(i));
    if (!rose) continue;
    UIElement& slot = *slots[i].root;
    Tweens::Kill(&slot);
    slot.localScale = {1, 1};
    auto pop = Tweens::Sequence();
    pop->SetTarget(&slot);
    pop->Append(UITweens::Scale(slot, PopScale, PopTime)).Append(UITweens::Scale(slot, 1, PopTime));
  }
}

void GoalPanelUI::ShowIntro(const std::vector<ObjectiveType>& kinds, float bottom) {
  if (kinds.empty()) return;
  Tweens::Kill(card);
  while (card->ChildCount() > 0) card->RemoveChild(*card->GetChild(0));
  const float height = CardPadding * 2 + CardLine * float(kinds.size());
  card->SetSize({card->Size().x, height});
  card->anchoredPosition.y = bottom;
  const float width = card->Size().x;
  for (size_t i = 0; i < kinds.size(); ++i) {
    const float y = height / 2 - CardPadding - CardLine * (float(i) + 0.5f);
    UIImage& icon = card->Add<UIImage>("introIcon" + std::to_string(i + 1));
    icon.sprite = IconOf(kinds[i]);
    icon.preserveAspect = true;
    icon.SetSize({CardIconWidth, CardIconHeight});
    icon.anchoredPosition = {-width / 2 + 40 + CardIconWidth / 2, y};
    UIText& line = card->Add<UIText>("introText" + std::to_string(i + 1));
    line.text = IntroLine(kinds[i]);
    line.fontSize = 34;
    line.wrap = true;
    line.alignment = TextAlign::Left;
    line.color = CardTextColor;
    const float textLeft = 40 + CardIconWidth + 24;
    line.SetSize({width - textLeft - 36, CardLine});
    line.anchoredPosition = {-width / 2 + textLeft + (width - textLeft - 36) / 2, y};
    Preferences::SetInt(SeenKey(kinds[i]), 1);
  }
  Tweens::Kill(card);
  card->alpha = 1;
  card->SetActive(true);
  cardTime = CardSeconds;
}

void GoalPanelUI::HideIntro() {
  if (cardTime <= 0) return;
  cardTime = 0;
  FadeCard();
}

void GoalPanelUI::FadeCard() {
  UITweens::Fade(*card, 0, 0.3f)->OnComplete([this] { card->SetActive(false); });
}

bool GoalPanelUI::IntroShown() const {
  return card->ActiveSelf();
}

void GoalPanelUI::Update(float deltaTime) {
  if (cardTime <= 0) return;
  cardTime -= deltaTime;
  if (cardTime <= 0)
    FadeCard();
  else
    app.WakeWithin(cardTime);  // an idle frame loop still takes the card away
}

}  // namespace Mahjong
