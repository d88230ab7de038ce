/*
 * Builds small scenes in a real engine, ticks them at 60 frames a second and checks ray casts,
 * trigger contacts, falling, constraints and the handling of bad values. Blocks and pickups carry
 * their collider on a child, so hits and contacts name the child while the tests move and scale
 * the root. Probes append the contacts they receive to one shared list, which tests clear between
 * stages. Loops that need a fresh world load the empty scene "T" again.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/TempDir.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;
constexpr glm::vec3 kDown{0.0f, -1.0f, 0.0f};

// Writes "receiver<other" for every trigger contact its object receives.
class TriggerProbe : public Behaviour<TriggerProbe> {
 public:
  std::vector<std::string>* sink = nullptr;  // outlives the probe
  // Optional; runs on every contact this probe receives.
  std::function<void(Collider&)> onEnter;

 protected:
  void OnTriggerEnter(Collider& other) override {
    sink->push_back(gameObject().name() + "<" + other.gameObject().name());
    // Comes after the entry is written, since the hook may disable or destroy the object whose
    // name was just read.
    if (onEnter) onEnter(other);
  }
};

// Angle of the single rotation that leads from one orientation to the other, whatever its axis.
// The product is normalized because glm::angle derives the angle from the components of a unit
// quaternion, and rounding would skew it.
float TurnDegrees(const glm::quat& from, const glm::quat& to) {
  return glm::degrees(glm::angle(glm::normalize(glm::inverse(from) * to)));
}

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() {
    // An empty scene to build into; loading it again drops what the previous case of a loop left
    // behind.
    engine_.RegisterScene("T", [](Scene&) {});
    engine_.LoadScene("T");
  }

  PhysicsWorld& physics() { return engine_.physics(); }
  // Height at which a ray cast straight down from (x, 5, z) meets something; NaN for nothing.
  float SurfaceY(float x, float z) {
    std::optional<RaycastHit> hit = physics().Raycast({x, 5, z}, kDown, 10);
    // NaN fails every EXPECT_NEAR, so a missed ray cannot pass for a height.
    return hit ? hit->point.y : std::nanf("");
  }
  Scene& scene() { return engine_.activeScene(); }

  void Run(int frames) {
    for (int i = 0; i < frames; ++i) engine_.Tick(kFrame);
  }

  // A block as the game builds one: a root whose child carries the surface tagged "Block".
  BoxCollider& Block(const std::string& name, glm::vec3 position, glm::vec3 size) {
    GameObject& root = scene().CreateObject(name);
    root.transform().set_position(position);
    // The child has no offset of its own, so the block is centred on the root. Callers get the
    // collider and reach the root through its parent.
    GameObject& surface = scene().CreateObject(name + "Surface", &root.transform());
    surface.set_tag("Block");
    auto& box = surface.AddComponent<BoxCollider>();
    box.size = size;
    return box;
  }

  // A pickup as the game builds one: a root whose child carries the trigger.
  SphereCollider& Pickup(const std::string& name, glm::vec3 position) {
    GameObject& root = scene().CreateObject(name);
    root.transform().set_position(position);
    GameObject& child = scene().CreateObject(name + "Trigger", &root.transform());
    child.set_tag(name);
    auto& sphere = child.AddComponent<SphereCollider>();
    // Reaches 0.3 around the root, so a pickup at height 1.5 has its top at 1.8.
    sphere.radius = 0.3f;
    sphere.isTrigger = true;
    return sphere;
  }

  // A unit box with its body on the same object, unlike a block: contacts carry the cube's own
  // name, and at rest its centre is half a unit above the surface under it.
  Rigidbody& Cube(const std::string& name, glm::vec3 position) {
    GameObject& cube = scene().CreateObject(name);
    cube.transform().set_position(position);
    cube.AddComponent<BoxCollider>();
    return cube.AddComponent<Rigidbody>();
  }

  TriggerProbe& Probe(GameObject& object) {
    auto& probe = object.AddComponent<TriggerProbe>();
    // All probes of a test share this list, so its order is the order of delivery across objects.
    probe.sink = &contacts_;
    return probe;
  }

  tessaro::test::TempDir dir_;  // removed after the engine below has closed its files
  Engine engine_{{.dataDir = dir_.path(), .seed = 1, .logToStderr = false}};
  std::vector<std::string> contacts_;
};

TEST_F(PhysicsTest, RayDownMeetsTheBlockSurfaceOnlyWhileItIsInTheWorld) {
  BoxCollider& surface = Block("Block", {0, 0, 0}, {1, 1, 1});
  GameObject& root = surface.transform().parent()->gameObject();

  std::optional<RaycastHit> hit = physics().Raycast({0, 5, 0}, kDown, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &surface);
  EXPECT_EQ(hit->collider->gameObject().tag(), "Block");
  EXPECT_NEAR(hit->point.y, 0.5f, 1e-3f);
  // The ray starts at 5 and the top face is at 0.5, which leaves 4.5.
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);

  // No tick runs between these changes and the casts, so switching the collider or its parent
  // object must reach the physics world at once.
  surface.set_enabled(false);
  EXPECT_FALSE(physics().Raycast({0, 5, 0}, kDown, 10));
  surface.set_enabled(true);
  EXPECT_TRUE(physics().Raycast({0, 5, 0}, kDown, 10));
  root.SetActive(false);
  EXPECT_FALSE(physics().Raycast({0, 5, 0}, kDown, 10));
  root.SetActive(true);
  EXPECT_TRUE(physics().Raycast({0, 5, 0}, kDown, 10));
  // A ray of length 4 ends at height 1, half a unit short of the top face.
  EXPECT_FALSE(physics().Raycast({0, 5, 0}, kDown, 4)) << "the surface lies beyond the ray";
}

TEST_F(PhysicsTest, RaycastAllReportsEveryColliderNearestFirst) {
  BoxCollider& upper = Block("Upper", {0, 0, 0}, {1, 1, 1});
  BoxCollider& lower = Block("Lower", {0, -3, 0}, {1, 1, 1});
  SphereCollider& diamond = Pickup("Diamond", {0, 1.5f, 0});

  // The direction has length 2, yet the distances below are in world units: only where it points
  // may count, not its length.
  std::vector<RaycastHit> hits = physics().RaycastAll({0, 5, 0}, {0, -2, 0}, 20);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].collider, &diamond);
  EXPECT_EQ(hits[1].collider, &upper);
  EXPECT_EQ(hits[2].collider, &lower);
  // Triggers are hit by rays too. The tops lie at 1.8, 0.5 and -2.5, so from height 5 the
  // distances are 3.2, 4.5 and 7.5.
  EXPECT_NEAR(hits[0].distance, 3.2f, 1e-3f);
  EXPECT_NEAR(hits[1].distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hits[2].distance, 7.5f, 1e-3f);
  EXPECT_NEAR(hits[2].point.y, -2.5f, 1e-3f);

  // Length 5 covers the hits at 3.2 and 4.5 but not the one at 7.5.
  EXPECT_EQ(physics().RaycastAll({0, 5, 0}, kDown, 5).size(), 2u);
  std::optional<RaycastHit> nearest = physics().Raycast({0, 5, 0}, kDown, 20);
  ASSERT_TRUE(nearest);
  EXPECT_EQ(nearest->collider, &diamond);
  // Height 1.6 is inside the diamond, which spans 1.2 to 1.8.
  hits = physics().RaycastAll({0, 1.6f, 0}, kDown, 20);
  ASSERT_EQ(hits.size(), 2u) << "a ray never hits the collider it starts in";
  EXPECT_EQ(hits[0].collider, &upper);
  // A ray without a direction or with a negative length finds nothing, and must not fail.
  EXPECT_TRUE(physics().RaycastAll({0, 5, 0}, {0, 0, 0}, 20).empty());
  EXPECT_TRUE(physics().RaycastAll({0, 5, 0}, kDown, -1).empty());
}

// Each shape, scaled with its object, meets a ray cast straight down at the expected height.
TEST_F(PhysicsTest, EachShapeIsScaledWithItsObject) {
  using Kind = ColliderShape::Kind;
  struct Case {
    const char* name;
    Kind kind;
    glm::vec3 size{0.0f};  // box: its size; capsule: (radius, height); 0: the defaults
    glm::vec3 center{0.0f};
    glm::vec3 scale{1.0f};
    glm::vec3 eulerDegrees{0.0f};
    glm::vec2 ray{0.0f};        // x and z of the ray, from the object's
    std::optional<float> topY;  // none: the ray passes by
  };
  // Box tops are half the scaled height: 1 * 3 / 2 = 1.5. The box off centre scales its offset as
  // well: 1 * 2 + 0.5 * 2 = 3. A cylinder takes the larger of the x and z scales for its radius,
  // so 0.5 * 2 covers the ray at 0.8; the round one is missed because (0.45, 0.45) is 0.64 from
  // the axis, beyond 0.5. A sphere grows by its largest scale, 0.5 * 3 = 1.5. A capsule with less
  // height than its two caps need still reaches its radius, 0.5.
  const Case cases[] = {
      {.name = "box",
       .kind = Kind::Box,
       .size = {2, 1, 2},
       .scale = {1, 3, 1},
       .ray = {0.9f, 0},
       .topY = 1.5f},
      {.name = "box turned upright",
       .kind = Kind::Box,
       .size = {3, 1, 1},
       .eulerDegrees = {0, 0, 90},
       .topY = 1.5f},
      {.name = "box off centre",
       .kind = Kind::Box,
       .center = {0, 1, 0},
       .scale = {2, 2, 2},
       .topY = 3.0f},
      {.name = "cylinder", .kind = Kind::Cylinder, .scale = {1, 2, 1}, .topY = 1.0f},
      {.name = "cylinder widened",
       .kind = Kind::Cylinder,
       .scale = {1, 1, 2},
       .ray = {0.8f, 0},
       .topY = 0.5f},
      {.name = "cylinder is round",
       .kind = Kind::Cylinder,
       .ray = {0.45f, 0.45f},
       .topY = std::nullopt},
      {.name = "sphere", .kind = Kind::Sphere, .scale = {1, 1, 3}, .topY = 1.5f},
      {.name = "capsule", .kind = Kind::Capsule, .scale = {1, 1.5f, 1}, .topY = 1.5f},
      {.name = "short capsule", .kind = Kind::Capsule, .size = {0.5f, 0.5f, 0}, .topY = 0.5f},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ten units apart, so that a ray cannot meet the shape of an earlier case.
    x += 10;
    GameObject& object = scene().CreateObject(c.name);
    object.transform().set_position({x, 0, 0});
    object.transform().set_localScale(c.scale);
    object.transform().set_eulerAngles(c.eulerDegrees);
    // A zero size stands for the collider's own defaults, which are then left untouched.
    const bool sized = c.size != glm::vec3(0.0f);
    Collider* collider = nullptr;
    if (c.kind == Kind::Box) {
      auto& box = object.AddComponent<BoxCollider>();
      if (sized) box.size = c.size;
      collider = &box;
    } else if (c.kind == Kind::Cylinder) {
      collider = &object.AddComponent<CylinderCollider>();
    } else if (c.kind == Kind::Sphere) {
      collider = &object.AddComponent<SphereCollider>();
    } else {
      auto& capsule = object.AddComponent<CapsuleCollider>();
      if (sized) {
        capsule.radius = c.size.x;
        capsule.height = c.size.y;
      }
      collider = &capsule;
    }
    // Set, like the sizes above, after the collider was added; the cast below follows without a
    // tick and must already use the new values.
    collider->center = c.center;
    std::optional<RaycastHit> hit = physics().Raycast({x + c.ray.x, 5, c.ray.y}, kDown, 10);
    ASSERT_EQ(hit.has_value(), c.topY.has_value());
    if (c.topY) {
      EXPECT_EQ(hit->collider, collider);
      EXPECT_NEAR(hit->point.y, *c.topY, 2e-3f);
    }
  }
}

TEST_F(PhysicsTest, SquashingABlockMovesItsSurfaceDown) {
  BoxCollider& surface = Block("Block", {0, 0, 0}, {1, 1, 1});
  Transform& root = *surface.transform().parent();
  for (int frame = 0; frame < 40; ++frame) {
    // Runs from 1.0 down to 0.22 in steps of 0.02.
    const float scaleY = 1.0f - 0.02f * float(frame);
    root.set_localScale({1, scaleY, 1});
    SCOPED_TRACE(scaleY);
    // Checked on both sides of the tick: before it, the query itself has to take in the new scale
    // of the parent; after it, the step must not have undone that.
    EXPECT_NEAR(SurfaceY(0, 0), 0.5f * scaleY, 1e-3f);
    engine_.Tick(kFrame);
    EXPECT_NEAR(SurfaceY(0, 0), 0.5f * scaleY, 1e-3f);
  }
}

TEST_F(PhysicsTest, ASquashedAndRestoredCylinderKeepsItsRadiusAndHeight) {
  // Squashing resizes the shape where it stands; its sides must stay where they were.
  GameObject& o = scene().CreateObject("Pillar");
  auto& cylinder = o.AddComponent<CylinderCollider>();
  cylinder.radius = 0.5f;
  cylinder.height = 2.0f;
  auto sideX = [&] {
    // Cast sideways at height 0.2, which stays below the top even at the smallest scale, where
    // half the height is 0.4.
    std::optional<RaycastHit> hit = physics().Raycast({3, 0.2f, 0}, {-1, 0, 0}, 10);
    return hit ? hit->point.x : std::nanf("");
  };
  // One tick at full size first, so that the scales below change a cylinder that is already in the
  // world.
  engine_.Tick(kFrame);
  // Returns to 0.7 and 1.0 on the way up, which would show any error that builds up from one
  // resize to the next.
  for (const float scaleY : {1.0f, 0.7f, 0.4f, 0.7f, 1.0f, 1.5f}) {
    SCOPED_TRACE(scaleY);
    o.transform().set_localScale({1, scaleY, 1});
    engine_.Tick(kFrame);
    EXPECT_NEAR(SurfaceY(0, 0), 1.0f * scaleY, 2e-3f);
    EXPECT_NEAR(sideX(), 0.5f, 2e-3f);
  }
}

TEST_F(PhysicsTest, AScaledColliderKeepsItsCentreInScale) {
  // A collider off its object's centre moves with the scale: stretched to twice its height,
  // a box centred half a unit up reaches twice as high.
  GameObject& o = scene().CreateObject("Step");
  auto& box = o.AddComponent<BoxCollider>();
  // The unit box now spans heights 0 to 1. At scale 2 its top belongs at 2; with an unscaled
  // offset it would be at 0.5 + 1 = 1.5.
  box.center = {0, 0.5f, 0};
  engine_.Tick(kFrame);
  ASSERT_NEAR(SurfaceY(0, 0), 1.0f, 2e-3f);
  for (const float scaleY : {2.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(scaleY);
    o.transform().set_localScale({1, scaleY, 1});
    engine_.Tick(kFrame);
    EXPECT_NEAR(SurfaceY(0, 0), 1.0f * scaleY, 2e-3f);
  }
}

TEST_F(PhysicsTest, CollidersFollowTheirObjectsAndLeaveWithThem) {
  BoxCollider& surface = Block("Block", {0, 0, 0}, {1, 1, 1});
  GameObject& root = surface.transform().parent()->gameObject();

  root.transform().set_position({5, 1, 0});
  // Cast without a tick: the old place must be empty and the new one filled as soon as the root
  // has moved.
  EXPECT_FALSE(physics().Raycast({0, 5, 0}, kDown, 10));
  EXPECT_NEAR(SurfaceY(5, 0), 1.5f, 1e-3f);

  engine_.Destroy(root);
  EXPECT_TRUE(physics().Raycast({5, 5, 0}, kDown, 10)) << "still there until the end of frame";
  engine_.Tick(kFrame);
  EXPECT_FALSE(physics().Raycast({5, 5, 0}, kDown, 10));
}

TEST_F(PhysicsTest, RayNamesWhichColliderOfABodyItMeets) {
  Rigidbody& body = Cube("Body", {0, 0, 0});
  // Keeps the body in place over the three frames, so the expected heights hold.
  body.useGravity = false;
  // A second collider on one body: a hit has to name the part it met, not just the body or its
  // first collider. The sphere's top is at 2 + 0.5 = 2.5.
  auto& head = body.gameObject().AddComponent<SphereCollider>();
  head.center = {0, 2, 0};
  auto* box = body.gameObject().GetComponent<BoxCollider>();
  Run(3);

  std::vector<RaycastHit> hits = physics().RaycastAll({0, 5, 0}, kDown, 10);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].collider, &head);
  EXPECT_NEAR(hits[0].point.y, 2.5f, 1e-3f);
  EXPECT_EQ(hits[1].collider, box);
  EXPECT_NEAR(hits[1].point.y, 0.5f, 1e-3f);
}

TEST_F(PhysicsTest, TriggerFiresOncePerContact) {
  Pickup("Diamond", {0, 0, 0});
  Rigidbody& player = Cube("Player", {-3, 0, 0});
  player.useGravity = false;
  Probe(player.gameObject());

  struct Frame {
    float x;
    size_t contacts;
  };
  // The player's x and the running total of contacts. Cube and trigger touch while x is within 0.5
  // + 0.3 = 0.8 of the centre, so moving to 0.2 and back adds nothing; only leaving to -3 and
  // coming back counts again.
  const Frame frames[] = {{-3, 0}, {0, 1}, {0.2f, 1}, {0, 1}, {-3, 1}, {-3, 1}, {0, 2}, {0, 2}};
  for (const Frame& f : frames) {
    player.transform().set_position({f.x, 0, 0});
    engine_.Tick(kFrame);
    EXPECT_EQ(contacts_.size(), f.contacts) << "at x " << f.x;
  }
  for (const std::string& c : contacts_) EXPECT_EQ(c, "Player<DiamondTrigger");
}

TEST_F(PhysicsTest, FastTeleportedBodyMeetsTheTriggersItPassedThrough) {
  for (bool kinematic : {false, true}) {
    SCOPED_TRACE(kinematic ? "kinematic" : "dynamic");
    contacts_.clear();
    Pickup("Coin", {0, 0, 0});
    Rigidbody& player = Cube("Player", {-5, 0, 0});
    player.isKinematic = kinematic;
    player.useGravity = false;
    Probe(player.gameObject());
    // Lets the body take up its start position in the world, so that the first jump has a place to
    // start from.
    Run(1);
    // No stop lies near the coin at 0. Each jump between 5 and -5 passes through it and counts
    // once; staying at 5 counts nothing.
    const float path[] = {5, 5, -5, 5};
    const size_t expected[] = {1, 1, 2, 3};
    for (int i = 0; i < 4; ++i) {
      player.transform().set_position({path[i], 0, 0});
      engine_.Tick(kFrame);
      EXPECT_EQ(contacts_.size(), expected[i]) << "after the move to x " << path[i];
    }
    // Removes this round's coin and player, which would otherwise give contacts in the next one.
    engine_.LoadScene("T");
  }
}

TEST_F(PhysicsTest, TriggerContactsNeedAnEnabledTriggerAndABody) {
  SphereCollider& coin = Pickup("Coin", {0, 0, 0});
  Probe(coin.gameObject());
  Rigidbody& player = Cube("Player", {0, 0, 0});
  player.useGravity = false;
  Probe(player.gameObject());
  // Disabled before the first tick, so the overlap exists from the start and is reported only once
  // the trigger is switched on.
  coin.set_enabled(false);
  Run(2);
  EXPECT_TRUE(contacts_.empty()) << "a disabled trigger gives no contact";

  coin.set_enabled(true);
  Run(2);
  EXPECT_EQ(contacts_, std::vector<std::string>{"Player<CoinTrigger"})
      << "only the side with the body hears of it";

  // The body's own trigger meets a block: the body hears of it, the block (no body) does not,
  // and the block overlapping the coin's trigger gives nothing at all.
  contacts_.clear();
  player.gameObject().GetComponent<BoxCollider>()->isTrigger = true;
  BoxCollider& surface = Block("Block", {0, 0, 0}, {1, 1, 1});
  Probe(surface.gameObject());
  Run(2);
  // The coin still overlaps the player, but turning the player's box into a trigger must not
  // report it again.
  EXPECT_EQ(contacts_, std::vector<std::string>{"Player<BlockSurface"});
}

// Hooks may disable, destroy or unload what is still to be delivered in the same frame. The
// player survives scene loads, so an unload frees the pickups while the player still listens.
TEST_F(PhysicsTest, ContactHooksMayChangeTheWorldWhileContactsAreDelivered) {
  struct Case {
    const char* name;
    std::function<void(Engine&, SphereCollider&, SphereCollider&)> hook;
    std::vector<std::string> contacts;
  };
  // The player carries two probes, so one touch gives two entries. Disabling acts at once: both
  // probes still hear of the coin, whose delivery had begun, but the diamond's contact is dropped.
  // Destroying waits for the end of the frame, so all four entries arrive.
  const std::vector<Case> cases = {
      {"disable both pickups",
       [](Engine&, SphereCollider& coin, SphereCollider& diamond) {
         coin.set_enabled(false);
         diamond.set_enabled(false);
       },
       {"Player<CoinTrigger", "Player<CoinTrigger"}},
      {"destroy both pickups",
       [](Engine& e, SphereCollider& coin, SphereCollider& diamond) {
         e.Destroy(coin.transform().parent()->gameObject());
         e.Destroy(diamond.transform().parent()->gameObject());
       },
       {"Player<CoinTrigger", "Player<CoinTrigger", "Player<DiamondTrigger",
        "Player<DiamondTrigger"}},
      // A load asked for from a hook waits for the end of the frame: the frame's contacts
      // are all delivered, and none of the old scene's afterwards.
      {"unload the scene",
       [](Engine& e, SphereCollider&, SphereCollider&) { e.LoadScene("T"); },
       {"Player<CoinTrigger", "Player<CoinTrigger", "Player<DiamondTrigger",
        "Player<DiamondTrigger"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.LoadScene("T");
    contacts_.clear();
    SphereCollider& coin = Pickup("Coin", {0, 0, 0});
    SphereCollider& diamond = Pickup("Diamond", {0, 0, 0});
    Rigidbody& player = Cube("Player", {0, 0, 0});
    player.useGravity = false;
    // Keeps the player and its probes alive through the load, and for the same reason it has to be
    // destroyed by hand at the end of the case.
    engine_.DontDestroyOnLoad(player.gameObject());
    // Only the first probe gets the hook, so it acts before the second probe has heard of the same
    // contact. The pickups are captured by reference, so the hook may run only while they exist.
    Probe(player.gameObject()).onEnter = [&, hook = c.hook](Collider&) {
      hook(engine_, coin, diamond);
    };
    Probe(player.gameObject());
    // More than the one frame that delivers the contacts, so that late or repeated ones would show
    // in the list.
    Run(3);
    EXPECT_EQ(contacts_, c.contacts);
    engine_.Destroy(player.gameObject());
    // Destroy takes effect at the end of a frame; without this tick the player would still be
    // there when the next case begins.
    Run(1);
  }
}

TEST_F(PhysicsTest, ReleasedBodyFallsLandsAndTumblesOffTheEdge) {
  struct Case {
    float x;
    bool tumbles;
  };
  // The block reaches to x 1. At 1.3 the cube still lands on it with its inner 0.2, but its centre
  // is past the edge, so it tips over.
  for (const Case c : {Case{0.0f, false}, Case{1.3f, true}}) {
    SCOPED_TRACE(c.x);
    engine_.LoadScene("T");
    Block("Block", {0, 0, 0}, {2, 1, 2});
    Rigidbody& body = Cube("Body", {c.x, 3, 0});
    const glm::quat start = body.transform().rotation();

    // A third of a second of free fall: about 3.27 units per second downward and 0.55 lower, at
    // height 2.45, still clear of the block. The tolerances allow for stepping in whole frames.
    Run(20);
    EXPECT_NEAR(body.velocity().y, -9.81f * 20 * kFrame, 0.05f);
    EXPECT_NEAR(body.transform().position().y, 3 - 0.5f * 9.81f * std::pow(20 * kFrame, 2.0f),
                0.05f);
    float turned = 0;
    for (int frame = 0; frame < 160; ++frame) {
      engine_.Tick(kFrame);
      // Keeps the largest turn seen, since a tumbling cube may end up close to its first
      // orientation again.
      turned = std::max(turned, TurnDegrees(start, body.transform().rotation()));
    }
    if (c.tumbles) {
      EXPECT_GT(turned, 30.0f);
      EXPECT_LT(body.transform().position().y, 0.5f) << "it slid off the block";
    } else {
      EXPECT_LT(turned, 1.0f);
      // The block's top at 0.5 plus half the cube.
      EXPECT_NEAR(body.transform().position().y, 1.0f, 0.02f) << "it rests on the top face";
      EXPECT_NEAR(glm::length(body.velocity()), 0.0f, 0.05f);
    }
  }
}

TEST_F(PhysicsTest, AScaledBodyRestsAndIsMetAtItsNewSize) {
  // A body scaled while it rests (a character squashed as it charges) stands on its new base,
  // and rays meet its new top.
  Block("Block", {0, 0, 0}, {4, 1, 4});
  Rigidbody& body = Cube("Body", {0, 1, 0});
  Run(30);
  ASSERT_NEAR(body.transform().position().y, 1.0f, 0.02f);
  for (const float scaleY : {2.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(scaleY);
    body.transform().set_localScale({1, scaleY, 1});
    // Time to settle: growing leaves the base inside the block, so the body has to be pushed up,
    // and shrinking leaves it in the air, so it has to fall.
    Run(90);
    // The block's top plus half the scaled height: at scale 2 the centre rests at 1.5 and the ray
    // meets the top at 2.5.
    const float centre = 0.5f + 0.5f * scaleY;
    EXPECT_NEAR(body.transform().position().y, centre, 0.03f);
    EXPECT_NEAR(SurfaceY(0, 0), centre + 0.5f * scaleY, 0.03f);
    EXPECT_NEAR(glm::length(body.velocity()), 0.0f, 0.05f);
  }
}

TEST_F(PhysicsTest, FrozenAxesStayFrozen) {
  using enum RigidbodyConstraints;
  const RigidbodyConstraints cases[] = {
      None,
      FreezePositionX,
      FreezePositionY,
      FreezePositionZ,
      FreezeRotationX,
      FreezeRotationY,
      FreezeRotationZ,
      FreezePositionX | FreezeRotationZ,
      FreezePositionY | FreezeRotationX | FreezeRotationY,
      FreezePosition,
      FreezeRotation,
      FreezePositionX | FreezePositionZ | FreezeRotation,
      FreezeAll,
  };
  for (RigidbodyConstraints constraints : cases) {
    SCOPED_TRACE(unsigned(constraints));
    engine_.LoadScene("T");
    Block("Block", {0, 0, 0}, {2, 1, 2});
    // Over the block's corner, pushed sideways: it lands on the edge and tumbles.
    Rigidbody& body = Cube("Body", {1.5f, 2, 1.5f});
    body.set_constraints(constraints);
    // Gives x and z a reason to move, as gravity does for y, so that a frozen axis is really held
    // against something.
    body.set_velocity({-1, 0, -1});
    // One component per axis, 0 where it is frozen; the checks below pick their expectation by it.
    const glm::vec3 freePosition = FreePositionAxes(constraints);
    const glm::vec3 freeRotation = FreeRotationAxes(constraints);
    const glm::vec3 startPosition = body.transform().position();
    const glm::quat startRotation = body.transform().rotation();
    float turned = 0;
    for (int frame = 0; frame < 120; ++frame) {
      engine_.Tick(kFrame);
      for (int axis = 0; axis < 3; ++axis) {
        if (freeRotation[axis] == 0) {
          // Exact, and checked after every frame: a frozen axis may not take up any spin, not even
          // for a moment on impact.
          ASSERT_EQ(body.angularVelocity()[axis], 0.0f) << "frozen rotation axis " << axis;
        }
      }
      turned = std::max(turned, TurnDegrees(startRotation, body.transform().rotation()));
    }
    const glm::vec3 moved = body.transform().position() - startPosition;
    for (int axis = 0; axis < 3; ++axis) {
      if (freePosition[axis] == 0) {
        EXPECT_NEAR(moved[axis], 0.0f, 1e-5f) << "frozen axis " << axis;
      } else {
        // Free axes must really move, or a body that is stuck altogether would pass.
        EXPECT_GT(std::abs(moved[axis]), 0.1f) << "free axis " << axis;
      }
    }
    // Orientation is held only when all three rotation axes are frozen; with fewer, the body may
    // still turn about the others.
    if (freeRotation == glm::vec3(0.0f)) {
      EXPECT_LT(turned, 1e-3f);
    }
    // Only the unconstrained body is required to tumble, which shows that the set-up does turn a
    // free one.
    if (constraints == None) {
      EXPECT_GT(turned, 30.0f);
    }
  }
}

TEST_F(PhysicsTest, ConstraintChangesTakeEffectAtOnce) {
  Rigidbody& body = Cube("Body", {0, 10, 0});
  Run(20);
  ASSERT_LT(body.velocity().y, -1.0f);

  using enum RigidbodyConstraints;
  body.set_constraints(FreezePositionX | FreezePositionY | FreezePositionZ);
  // Read without a tick: freezing must clear the fall speed gathered over 20 frames straight away.
  EXPECT_EQ(body.velocity(), glm::vec3(0.0f));
  const float heldAt = body.transform().position().y;
  Run(10);
  EXPECT_EQ(body.transform().position().y, heldAt);

  body.set_constraints(None);
  // Ten frames from rest drop it by about 0.14, enough for the 0.1 asked for below.
  Run(10);
  EXPECT_LT(body.transform().position().y, heldAt - 0.1f) << "released, it falls again";
}

TEST_F(PhysicsTest, BodyMovedByCodeIsTeleportedAndStopped) {
  Rigidbody& body = Cube("Body", {0, 10, 0});
  Run(30);
  ASSERT_LT(body.velocity().y, -4.0f);

  // Written to the transform while the body falls at nearly 5 units per second; the move has to
  // discard that speed.
  body.transform().set_position({3, 20, 0});
  engine_.Tick(kFrame);
  EXPECT_NEAR(body.transform().position().x, 3.0f, 1e-5f);
  EXPECT_NEAR(body.transform().position().y, 20.0f, 0.01f);
  // 9.81 / 60 is about 0.16, far from the old speed, so any speed carried over would show.
  EXPECT_NEAR(body.velocity().y, -9.81f * kFrame, 1e-3f) << "one step of gravity from rest";

  body.transform().set_position({0, 20, 0});
  // Set after the move and before the tick that takes in both, so stopping the moved body must not
  // wipe it out.
  body.set_velocity({2, 0, 0});
  engine_.Tick(kFrame);
  EXPECT_NEAR(body.velocity().x, 2.0f, 1e-4f) << "a velocity set with the move is kept";
}

TEST_F(PhysicsTest, BadValuesAreLoggedAndTheRestOfTheWorldGoesOn) {
  Block("Good", {0, 0, 0}, {1, 1, 1});
  // Not a number from the start, before a first tick could give the block a proper shape.
  Block("Broken", {5, 0, 0}, {1, 1, 1}).size.y = std::nanf("");
  BoxCollider& lost = Block("Lost", {10, 0, 0}, {1, 1, 1});
  Rigidbody& body = Cube("Weightless", {15, 5, 0});
  body.mass = -1;
  Rigidbody& shapeless = Cube("Shapeless", {20, 5, 0});
  shapeless.gameObject().GetComponent<BoxCollider>()->size.x = std::nanf("");
  // Gives the block named Lost two frames at its proper place before it is moved.
  Run(2);
  lost.transform().parent()->set_position({std::nanf(""), 0, 0});
  Run(30);

  EXPECT_NEAR(SurfaceY(0, 0), 0.5f, 1e-3f);
  EXPECT_NEAR(SurfaceY(10, 0), 0.5f, 1e-3f) << "a block moved to nowhere stays where it was";
  // 32 frames of falling from height 5 lead to about 3.6, so 4 tells falling from hanging still.
  EXPECT_LT(body.transform().position().y, 4.0f) << "a body without a proper mass still falls";
  EXPECT_LT(shapeless.transform().position().y, 4.0f) << "so does one without a proper size";

  // Read while the engine is still running, so the log lines must already have reached the file.
  std::ifstream file(dir_.path() / "engine.log");
  std::stringstream log;
  log << file.rdbuf();
  // Each entry has to begin with the object's name. The broken size is looked for under the child
  // that holds the collider; "Lost" would match the root as well as its surface.
  for (const char* name : {"BrokenSurface", "Lost", "Weightless", "Shapeless"}) {
    EXPECT_NE(log.str().find(std::string("Physics: ") + name), std::string::npos) << name;
  }
}

}  // namespace
