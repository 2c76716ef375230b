// Scene objects: the transform hierarchy, screen and world, templates, destruction.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Camera.h"
#include "engine/Scene.h"

namespace Mahjong {
namespace {

void ExpectNear(Vector3 expected, Vector3 actual) {
  EXPECT_NEAR(expected.x, actual.x, 1e-4);
  EXPECT_NEAR(expected.y, actual.y, 1e-4);
  EXPECT_NEAR(expected.z, actual.z, 1e-4);
}

TEST(Scene, ChildrenFollowTheirParentsTransform) {
  Scene scene;
  GameObject& parent = scene.Create("parent");
  parent.localPosition = {2, 0, -1};
  parent.localRotation = 90;
  parent.localScale = {2, 2, 1};
  GameObject& child = scene.Create("child", &parent);
  child.localPosition = {1, 0, -0.5f};
  ExpectNear({2, 2, -1.5f}, child.Position());
  EXPECT_FLOAT_EQ(90, child.Rotation());
  ExpectNear({2, 2, 1}, child.LossyScale());
  ExpectNear({1, 0, -0.5f}, parent.InverseTransformPoint(child.Position()));

  child.Position({2, 4, 0});
  ExpectNear({2, 0, 1}, child.localPosition);
  ExpectNear({2, 4, 0}, child.Position());

  // Re-parenting keeps the world placement unless asked not to.
  child.SetParent(nullptr);
  ExpectNear({2, 4, 0}, child.Position());
  ExpectNear({2, 2, 1}, child.localScale);
  child.SetParent(&parent, false);
  ExpectNear({2, 4, 0}, child.localPosition);
  EXPECT_EQ(&child, scene.Root().Find("parent/child"));
  EXPECT_EQ(nullptr, scene.Root().Find("parent/none"));
  EXPECT_THROW(parent.SetParent(&child), std::logic_error);

  // A half turn about the vertical axis mirrors; a quarter turn makes the object edge-on.
  child.localRotationY = 180;
  EXPECT_NEAR(-4, child.LossyScale().x, 1e-4);
  child.SetParent(nullptr);
  EXPECT_NEAR(-4, child.LossyScale().x, 1e-4) << "re-parenting keeps a flip";
  EXPECT_FLOAT_EQ(180, child.localRotationY);
  child.localRotationY = 90;
  EXPECT_NEAR(0, child.LossyScale().x, 1e-4);
}

TEST(Scene, InactiveParentsHideTheirChildren) {
  Scene scene;
  GameObject& parent = scene.Create("parent");
  GameObject& child = scene.Create("child", &parent);
  parent.SetActive(false);
  EXPECT_TRUE(child.ActiveSelf());
  EXPECT_FALSE(child.ActiveInHierarchy());
}

TEST(Camera, ScreenAndWorldConvertBothWays) {
  Camera camera;
  camera.SetScreenSize(1080, 1920);
  camera.position = {3, 4, -10};
  camera.orthographicSize = 10;  // 96 pixels per unit
  EXPECT_FLOAT_EQ(0.5625f, camera.Aspect());
  ExpectNear({3, 4, 0}, camera.ScreenToWorldPoint({540, 960}));
  ExpectNear({3 - 5.625f, 4 - 10, 0}, camera.ScreenToWorldPoint({0, 0}));
  const Vector2 screen = camera.WorldToScreenPoint({4, 5, -3});
  EXPECT_FLOAT_EQ(540 + 96, screen.x);
  EXPECT_FLOAT_EQ(960 + 96, screen.y);
  ExpectNear({4, 5, -3}, camera.ScreenToWorldPoint(screen, -3));
}

TEST(Scene, TemplatesBuildObjectsFromCodeOrJson) {
  Scene scene;
  const ObjectTemplate described = ObjectTemplate::FromJson(nlohmann::json::parse(R"({
      "name": "tile", "position": [1, 2, -3], "scale": [2, 2],
      "children": [{"name": "art", "position": [-0.18, 0.2], "color": [1, 0.5, 0.5], "order": 3},
                   {"name": "shadow", "active": false}]})"),
                                                            "test template");
  GameObject& a = described.Instantiate(scene);
  GameObject& b = described.Instantiate(scene, &a);
  EXPECT_EQ("tile", a.name);
  ExpectNear({2, 2, 1}, a.localScale);
  ASSERT_NE(nullptr, a.Find("art"));
  EXPECT_EQ(3, a.Find("art")->GetSpriteRenderer()->sortingOrder);
  EXPECT_FLOAT_EQ(0.5f, a.Find("art")->GetSpriteRenderer()->color.g);
  EXPECT_FALSE(a.Find("shadow")->ActiveSelf());
  EXPECT_EQ(&b, a.Find("tile"));

  int built = 0;
  const ObjectTemplate coded([&](GameObject& o) {
    o.name = "coded";
    ++built;
  });
  coded.Instantiate(scene);
  coded.Instantiate(scene);
  EXPECT_EQ(2, built);

  try {
    ObjectTemplate::FromJson(nlohmann::json::parse(R"({"children": [{"name": "x", "position": [1]}]})"),
                             "bad template")
        .Instantiate(scene);
    ADD_FAILURE() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("bad template.children[0].position")) << e.what();
  }
}

TEST(Scene, DestroyedObjectsLeaveAtTheEndOfTheFrame) {
  Scene scene;
  GameObject& keep = scene.Create("keep");
  GameObject& gone = scene.Create("gone");
  scene.Create("child", &gone);
  scene.Destroy(gone);
  EXPECT_TRUE(gone.IsDestroyed());
  EXPECT_FALSE(gone.ActiveInHierarchy());
  EXPECT_EQ(2, scene.Root().ChildCount()) << "still there until the frame ends";
  scene.Collect();
  EXPECT_EQ(1, scene.Root().ChildCount());
  EXPECT_EQ(&keep, scene.Root().GetChild(0));
}

struct Counter : Behaviour {
  int* updates;
  explicit Counter(int* u) : updates(u) {}
  void Update(float) override { ++*updates; }
};

TEST(Scene, BehavioursUpdateWhileActive) {
  Scene scene;
  GameObject& o = scene.Create("o");
  int updates = 0;
  o.AddBehaviour<Counter>(&updates);
  scene.Update(0.1f);
  o.SetActive(false);
  scene.Update(0.1f);
  EXPECT_EQ(1, updates);
  EXPECT_NE(nullptr, o.GetBehaviour<Counter>());
  EXPECT_EQ(&o, &o.GetBehaviour<Counter>()->Owner());
}

}  // namespace
}  // namespace Mahjong
