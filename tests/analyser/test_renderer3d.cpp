// The 3D renderer from its interface: rotation and projection, the near cut, line fading, lighting, faces
// with their edges, the queue and its batches, the depth buffer's life, labels and light markers.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "Render3DTestUtil.h"
#include "testkit/SpectrumScene.h"
#include "lice/lice_png.h"
#include "tests/lice/lice_test_util.h"

namespace {

const Color kWhite(255, 255, 255, 255);

RenderPrimitive Line(const Vec3& a, const Vec3& b, const Color& colour, int32_t flags = 0) {
  RenderPrimitive p;
  p.kind = kRenderLine;
  p.flags = flags;
  p.fill = colour;
  p.P[0] = a;
  p.P[1] = b;
  return p;
}

RenderPrimitive Triangle(const Vec3& a, const Vec3& b, const Vec3& c, const Color& fill, int32_t flags = 0) {
  RenderPrimitive p;
  p.kind = kRenderTriangle;
  p.flags = flags;
  p.fill = fill;
  p.P[0] = a;
  p.P[1] = b;
  p.P[2] = c;
  return p;
}

// A 400 × 200 layer (projection centre 200, 100), no camera movement, no lights, colours kept.
class Renderer3DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AttachWhole(r, &layer);
    r.SetCamera(0.0, 0.0, 0.0, false);
    r.SetThreading(false);
  }
  LICE_pixel At(int32_t x, int32_t y) const { return layer.row(y)[x]; }
  // Lit pixels, row by row.
  std::vector<std::array<int32_t, 2>> Lit() const {
    std::vector<std::array<int32_t, 2>> lit;
    for (int32_t y = 0; y < layer.getHeight(); ++y)
      for (int32_t x = 0; x < layer.getWidth(); ++x)
        if (At(x, y) != 0) lit.push_back({x, y});
    return lit;
  }

  LICE_MemBitmap layer{400, 200};
  Renderer3D r;
};

TEST_F(Renderer3DTest, TheRotationIsRzThenRyThenRxAppliedToRowVectors) {
  struct Case {
    const char* what;
    double ax, ay, az;
    Vec3 v, image;
  };
  const Case cases[] = {
      {"90 about Z turns x into y", 0, 0, 90, {1, 0, 0}, {0, 1, 0}},
      {"90 about Z turns y into -x", 0, 0, 90, {0, 1, 0}, {-1, 0, 0}},
      {"90 about X turns y into z", 90, 0, 0, {0, 1, 0}, {0, 0, 1}},
      {"90 about Y turns x into -z", 0, 90, 0, {1, 0, 0}, {0, 0, -1}},
      {"90 about Y turns z into x", 0, 90, 0, {0, 0, 1}, {1, 0, 0}},
      {"Z first, then X", 90, 0, 90, {1, 0, 0}, {0, 0, 1}},
      {"Z first, then Y", 0, 90, 90, {1, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    r.SetRotation(c.ax, c.ay, c.az);
    const auto& m = r.Rotation();
    const double in[3] = {c.v.x, c.v.y, c.v.z};
    const double want[3] = {c.image.x, c.image.y, c.image.z};
    for (int col = 0; col < 3; ++col) {
      const double got = in[0] * m[0][col] + in[1] * m[1][col] + in[2] * m[2][col];
      EXPECT_NEAR(got, want[col], 1e-12) << c.what << ", component " << col;
    }
  }
}

TEST_F(Renderer3DTest, PointsLandWhereTheCameraAndProjectionPutThem) {
  struct Case {
    const char* what;
    bool perspective;
    Vec3 camera;
    bool yCentring;
    double rotZ;
    int32_t flags;
    Vec3 p, direction;  // a probe line from p along direction, drawn from p onwards on screen
    int32_t x, y;
  };
  const Case cases[] = {
      {"focal scale 300 at z = 300: one unit is one pixel", true, {0, 0, 0}, false, 0, 0, {100, 0, 300}, {8, 0, 0},
       300, 100},
      {"twice as far, half the offset; y grows downward", true, {0, 0, 0}, false, 0, 0, {100, 50, 600}, {8, 0, 0},
       250, 75},
      {"without perspective everything is divided by the camera's z", false, {0, 0, 300}, false, 0, 0,
       {100, 50, 300}, {8, 0, 0}, 300, 50},
      {"y-centring: heights measured from the bottom match the 2D rows", true, {0, 0, 300}, true, 0, 0,
       {0, 120, 0}, {8, 0, 0}, 200, 80},
      {"screen positions are truncated toward zero", true, {0, 0, 0}, false, 0, 0, {-0.7, 0.7, 300}, {8, 0, 0},
       200, 100},
      {"the camera's translation is added", true, {10, 20, 0}, false, 0, 0, {0, 0, 300}, {8, 0, 0}, 210, 80},
      {"no translation", true, {10, 20, 300}, true, 0, kRenderNoTranslation, {0, 0, 300}, {8, 0, 0}, 200, 100},
      {"rotated before it is projected", true, {0, 0, 0}, false, 90, 0, {0, -100, 300}, {0, -8, 0}, 300, 100},
      {"no rotation", true, {0, 0, 0}, false, 90, kRenderNoRotation, {100, 0, 300}, {8, 0, 0}, 300, 100},
  };
  for (const Case& c : cases) {
    LICE_Clear(&layer, 0);
    r.ClearDepth();
    r.SetPerspective(c.perspective);
    r.SetCamera(c.camera.x, c.camera.y, c.camera.z, c.yCentring);
    r.SetRotation(0, 0, c.rotZ);
    const Vec3 end{c.p.x + c.direction.x, c.p.y + c.direction.y, c.p.z + c.direction.z};
    r.AddPrimitive(Line(c.p, end, kWhite, c.flags));
    r.Render();
    const auto lit = Lit();
    ASSERT_FALSE(lit.empty()) << c.what;
    int32_t first = 0;
    for (std::size_t i = 1; i < lit.size(); ++i)
      if (lit[i][0] < lit[first][0]) first = static_cast<int32_t>(i);
    EXPECT_EQ(lit[first][0], c.x) << c.what;
    EXPECT_EQ(lit[first][1], c.y) << c.what;
  }
}

TEST_F(Renderer3DTest, APrimitiveWithAVertexAtTheNearLimitIsNotDrawn) {
  struct Case {
    const char* what;
    double cameraZ;
    bool drawn;
  };
  const Case cases[] = {{"z = 5 after the camera's move", 5.0, false},
                        {"z = 5.0001", 5.0001, true},
                        {"behind the camera", -100.0, false}};
  for (const Case& c : cases) {
    LICE_Clear(&layer, 0);
    r.ClearDepth();
    r.SetCamera(0, 0, c.cameraZ, false);
    // One vertex at z = 0 before the move, the others well in front.
    r.AddPrimitive(Triangle({0, 0, 0}, {60, 0, 300}, {0, -60, 300}, kWhite, kRenderUnlit));
    r.AddPrimitive(Line({0, 0, 0}, {50, 10, 300}, kWhite));
    r.Render();
    EXPECT_EQ(!Lit().empty(), c.drawn) << c.what;
  }
}

TEST_F(Renderer3DTest, LinesFadeWithTheirDepth) {
  struct Case {
    const char* what;
    double z0, z1;
    int32_t r, g, b;  // of colour (200, 100, 40)
  };
  const Case cases[] = {
      {"near lines are not brightened beyond their colour", 300, 300, 200, 100, 40},
      {"at 1500 and 1500: 1.25 - 750/1500 = 0.75", 1500, 1500, 150, 75, 30},
      {"the quarter of the sum is a whole number: 3003 / 4 = 750", 1501, 1502, 150, 75, 30},
      {"at 3000: 0.25", 3000, 3000, 50, 25, 10},
      {"far lines fade to black, alpha kept", 4000, 4000, 0, 0, 0},
  };
  r.SetPerspective(false);
  r.SetCamera(0, 0, 300, false);
  for (const Case& c : cases) {
    LICE_Clear(&layer, 0);
    r.ClearDepth();
    r.AddPrimitive(Line({-50, 0, c.z0}, {50, 0, c.z1}, Color(255, 200, 100, 40), kRenderNoTranslation));
    r.Render();
    EXPECT_EQ(At(200, 100), LICE_RGBA(c.r, c.g, c.b, 255)) << c.what;
  }
}

// A face at z = 300 facing +z, seen square-on by a light at the camera: d is just under 1, because lengths
// are normalised by the fast inverse square root, so 200 · 0.5 gives 99, not 100.
TEST_F(Renderer3DTest, FacesAreLitByTheMaterialAndTheLightsInFrontOfThem) {
  struct Case {
    const char* what;
    double emissive, ambient, diffuse, specular;
    Color ambientColour;
    Vec3 light;
    bool lightOn;
    int32_t flags;
    int32_t r, g, b;
  };
  const Color amb(255, 255, 255, 100);
  const Case cases[] = {
      {"turned away from the light: emissive and ambient only", 0.5, 0.2, 0.6, 0.3, amb, {0, 0, 1000}, true, 0, 140,
       140, 115},
      {"a light that is off adds nothing", 0.5, 0.2, 0.6, 0.3, amb, {0, 0, 0}, false, 0, 140, 140, 115},
      {"diffuse, in the light's colour", 0.0, 0.0, 0.5, 0.0, amb, {0, 0, 0}, true, 0, 99, 50, 0},
      {"diffuse and specular", 0.0, 0.0, 0.5, 0.25, amb, {0, 0, 0}, true, 0, 149, 75, 0},
      {"bright factors clamp at 255", 2.0, 0.0, 0.0, 0.0, amb, {0, 0, 0}, false, 0, 255, 255, 255},
      {"unlit faces keep their colour", 0.0, 0.0, 0.5, 0.0, amb, {0, 0, 0}, true, kRenderUnlit, 200, 200, 200},
  };
  for (const Case& c : cases) {
    LICE_Clear(&layer, 0);
    r.ClearDepth();
    r.SetMaterial(c.emissive, c.ambient, c.ambientColour, c.diffuse, c.specular);
    r.SetLight(0, c.lightOn, Color(255, 255, 128, 0), c.light.x, c.light.y, c.light.z);
    r.SetLight(1, false, kWhite, 0, 0, 0);
    r.AddPrimitive(Triangle({0, 0, 300}, {10, 0, 300}, {0, 10, 300}, Color(77, 200, 200, 200), c.flags));
    r.Render();
    EXPECT_EQ(At(202, 97), LICE_RGBA(c.r, c.g, c.b, 77)) << c.what;
  }
}

// Screen = world here: x + 6, 5 - y on a 12 × 10 target. The quad covers columns 2 … 9, rows 1 … 7. At
// z = 300.5 the face is tested at depth 300000 (whole units of z) and its edges at 300500 less the bias in
// units of z.
TEST(Renderer3DFaces, QuadsFillAsTwoTrianglesAndDrawTheEdgesTheirFlagsAsk) {
  struct Case {
    const char* what;
    int32_t flags;
    int32_t bias;
    const char* picture;
  };
  const Case cases[] = {
      {"every edge, lifted over the face by the line bias", kRenderEdges, 10,
       "............\n"
       "..eeeeeeee..\n"
       "..e######e..\n"
       "..e######e..\n"
       "..e######e..\n"
       "..e######e..\n"
       "..e######e..\n"
       "..eeeeeee#..\n"
       "............\n"
       "............\n"},
      {"bit 1 is the edge from P2 to P3", kRenderEdge1, 10,
       "............\n"
       "..########..\n"
       "..########..\n"
       "..########..\n"
       "..########..\n"
       "..########..\n"
       "..########..\n"
       "..eeeeeee#..\n"
       "............\n"
       "............\n"},
      {"without a bias, edges at the face's depth stay behind it", kRenderEdges, 0,
       "............\n"
       "..########..\n"
       "..########..\n"
       "..########..\n"
       "..########..\n"
       "..########..\n"
       "..########..\n"
       "..########..\n"
       "............\n"
       "............\n"},
  };
  for (const Case& c : cases) {
    LICE_MemBitmap layer(12, 10);
    Renderer3D r;
    AttachWhole(r, &layer);
    r.SetPerspective(false);
    r.SetCamera(0, 0, 300);
    r.SetLineDepthBias(c.bias);
    RenderPrimitive quad;
    quad.kind = kRenderQuad;
    quad.flags = c.flags | kRenderUnlit | kRenderNoTranslation;
    quad.fill = Color(255, 255, 0, 0);
    quad.edge = Color(255, 0, 0, 255);
    quad.P[0] = {-4, 4, 300.5};
    quad.P[1] = {3, 4, 300.5};
    quad.P[2] = {3, -2, 300.5};
    quad.P[3] = {-4, -2, 300.5};
    r.AddPrimitive(quad);
    r.Render();
    EXPECT_EQ(Picture(layer, {{LICE_RGBA(255, 0, 0, 255), '#'}, {LICE_RGBA(0, 0, 255, 255), 'e'}}), c.picture)
        << c.what;
  }
}

TEST_F(Renderer3DTest, TheQueueFillsBatchesOf5000AndRenderEmptiesIt) {
  struct Case {
    int32_t count, batches;
  };
  for (const Case& c : {Case{1, 1}, Case{4999, 1}, Case{5000, 2}, Case{5001, 2}, Case{10000, 3}}) {
    for (int32_t i = 0; i < c.count; ++i) r.AddPrimitive(Line({0, 0, 300}, {1, 0, 300}, kWhite));
    EXPECT_EQ(r.BatchCount(), c.batches) << c.count;
    EXPECT_EQ(r.QueuedCount(), static_cast<std::size_t>(c.count));
    r.Render();
    EXPECT_EQ(r.BatchCount(), 0);
    EXPECT_EQ(r.QueuedCount(), 0u);
  }
}

TEST_F(Renderer3DTest, UnknownKindsAndVerticesThatAreNotFiniteAreSkipped) {
  RenderPrimitive p = Triangle({0, 0, 300}, {50, 0, 300}, {0, -50, 300}, kWhite, kRenderUnlit);
  p.kind = 3;
  r.AddPrimitive(p);
  p.kind = -1;
  r.AddPrimitive(p);
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  for (const Vec3& bad : {Vec3{nan, 0, 300}, Vec3{0, inf, 300}, Vec3{0, 0, inf}, Vec3{0, 0, nan}}) {
    r.AddPrimitive(Triangle({0, 0, 300}, {50, 0, 300}, bad, kWhite));
    r.AddPrimitive(Line({0, 0, 300}, bad, kWhite, kRenderAntiAlias));
  }
  r.Render();
  EXPECT_TRUE(Lit().empty());
  TextStyle style("Tahoma", 10, kWhite, kStyleNormal, kAlignNear);
  Renderer3D::LabelPlacement place;
  EXPECT_FALSE(r.PlaceLabel(style, nan, 0, 300, 40, &place));
}

TEST(Renderer3DDepth, TheDepthBufferCoversTheTargetOnlyWhileAttached) {
  LICE_MemBitmap layer(100, 80);
  Renderer3D r;
  EXPECT_EQ(r.DepthSize(), 0u);
  r.Attach(&layer);
  // Without a target there is no buffer, and nothing is drawn.
  r.AddPrimitive(Triangle({-100, -100, 300}, {100, -100, 300}, {0, 100, 300}, kWhite, kRenderUnlit));
  r.Render();
  EXPECT_EQ(FindInk(layer).count, 0);

  r.SetTarget(10, 5, 50, 40);
  EXPECT_EQ(r.DepthSize(), 50u * 40u);
  r.ClearDepth();
  EXPECT_EQ(r.DepthAt(0, 0), Renderer3D::kDepthClear);
  EXPECT_EQ(r.DepthAt(49, 39), Renderer3D::kDepthClear);

  // A target reaching past the layer: only the part inside has depth values.
  r.SetTarget(60, 50, 50, 40);
  r.ClearDepth();
  EXPECT_EQ(r.DepthSize(), 40u * 30u);

  r.Detach();
  EXPECT_EQ(r.DepthSize(), 0u);
}

TEST(Renderer3DDepth, MovingTheTargetWithinAFrameKeepsTheDepthDrawnSoFar) {
  LICE_MemBitmap layer(100, 80);
  Renderer3D r;
  r.Attach(&layer);
  r.SetTarget(0, 0, 50, 40);  // the upper left part
  r.ClearDepth();
  r.SetPerspective(false);
  r.SetCamera(0, 0, 300, false);
  r.AddPrimitive(Triangle({-20, 20, 300}, {20, 20, 300}, {-20, -20, 300}, kWhite, kRenderUnlit | kRenderNoTranslation));
  r.Render();
  ASSERT_EQ(r.DepthAt(10, 10), 300000);
  r.SetTarget(20, 20, 60, 50);  // overlaps the first; the buffer grows over both
  EXPECT_EQ(r.DepthAt(-10, -10), 300000);
  EXPECT_EQ(r.DepthAt(50, 40), Renderer3D::kDepthClear);
  EXPECT_GE(r.DepthSize(), 80u * 70u);
  // The next frame sizes it to the view again.
  r.ClearDepth();
  EXPECT_EQ(r.DepthSize(), 60u * 50u);
}

// The analyser measures its view with both edges included, one column and row more than the layer has when
// it fills the window.
TEST(Renderer3DDepth, ATargetOnePixelLargerThanTheLayerIsClippedToIt) {
  GuardedLayer layer(60, 40);
  Renderer3D r;
  r.Attach(&layer);
  r.SetTarget(0, 0, 61, 41);
  r.ClearDepth();
  EXPECT_EQ(r.DepthSize(), 60u * 40u);
  r.SetPerspective(false);
  r.SetCamera(0, 0, 300, true);
  const int32_t flags = kRenderUnlit | kRenderEdges | kRenderAntiAlias;
  // A face over everything and beyond, then lines along the last column and row and past the corner.
  r.AddPrimitive(Triangle({-200, 200, 300}, {200, 200, 300}, {-200, -200, 300}, Color(255, 40, 40, 40),
                          flags | kRenderNoTranslation));
  r.SetLineDepthBias(10);
  for (int32_t aa : {0, int32_t{kRenderAntiAlias}}) {
    r.AddPrimitive(Line({30, 20, 300}, {30, -30, 300}, kWhite, aa | kRenderNoTranslation));    // column 60
    r.AddPrimitive(Line({-40, -19, 300}, {40, -19, 300}, kWhite, aa | kRenderNoTranslation));  // row 39
    r.AddPrimitive(Line({-40, -20, 300}, {40, -21, 300}, kWhite, aa | kRenderNoTranslation));  // row 40
    r.AddPrimitive(Line({0, 0, 300}, {40, -30, 300}, kWhite, aa | kRenderNoTranslation));
  }
  r.Render();
  EXPECT_TRUE(layer.Intact());
  EXPECT_NE(layer.row(39)[59], 0u);
}

// Each frame clears only the depth the frames before it stored: a frame drawn after another must still give
// the very pixels and depth a renderer drawing it first gives.
TEST(Renderer3DDepthReuse, AFrameAfterAnotherIsDrawnAsIfItWereTheFirst) {
  enum First { kNearFace, kNearLines, kNearColumns, kNearFaceThenGrow };
  struct Case {
    const char* what;
    First first;
    int32_t layerW, layerH;
    int32_t left, top, width, height;  // the first frame's view; the second's is the same, or the whole layer
  };                                   // after a grown target
  const Case cases[] = {
      {"a face over the whole view", kNearFace, 300, 200, 10, 10, 280, 170},
      {"lines across the view", kNearLines, 300, 200, 10, 10, 280, 170},
      {"upright columns a pixel wide, each at one depth, across the view", kNearColumns, 300, 200, 10, 10, 280, 170},
      {"a face over the view, the target then grown over the whole layer, the next frame's view", kNearFaceThenGrow,
       300, 200, 30, 20, 200, 150},
      {"a face over a view 1024 pixels wide", kNearFace, 1030, 90, 3, 5, 1024, 80},
  };
  for (const Case& c : cases) {
    const bool grow = c.first == kNearFaceThenGrow;
    spectrum_scene::Options frame;
    frame.left = grow ? 0 : c.left;
    frame.top = grow ? 0 : c.top;
    frame.width = grow ? c.layerW : c.width;
    frame.height = grow ? c.layerH : c.height;
    frame.lanes = 2;
    // Upright lanes: their faces each lie at one depth, as the near columns do.
    if (c.first == kNearColumns) frame.rotX = frame.rotY = 0.0;

    // The first frame: nearer than anything of the second, in front of the camera without moving with it.
    LICE_MemBitmap layer(c.layerW, c.layerH);
    Renderer3D reused;
    AttachWhole(reused, &layer);
    reused.SetThreading(false);
    reused.SetTarget(c.left, c.top, c.width, c.height);
    reused.ClearDepth();
    const int32_t still = kRenderUnlit | kRenderNoRotation | kRenderNoTranslation;
    if (c.first == kNearLines) {
      for (double y = -300; y <= 300; y += 3) {
        reused.AddPrimitive(Line({-3000, y, 10}, {3000, y + 50, 10}, kWhite, kRenderAntiAlias | still));
      }
    } else if (c.first == kNearColumns) {
      // At z = 10 a unit is 30 pixels across.
      for (double x = -5; x <= 5; x += 1.0 / 30) {
        reused.AddPrimitive(Triangle({x, -4, 10}, {x + 1.0 / 60, -4, 10}, {x, 4, 10}, kWhite, still));
      }
    } else {
      reused.AddPrimitive(Triangle({-3000, -3000, 10}, {3000, -3000, 10}, {0, 3000, 10}, kWhite, still));
    }
    reused.Render();
    if (grow) reused.SetTarget(0, 0, c.layerW, c.layerH);
    LICE_Clear(&layer, 0);
    spectrum_scene::DrawFrame(reused, &layer, frame);

    LICE_MemBitmap fresh(c.layerW, c.layerH);
    Renderer3D once;
    spectrum_scene::DrawFrame(once, &fresh, frame);
    EXPECT_TRUE(PicturesEqual(layer, fresh)) << c.what;
    int32_t differing = 0;
    for (int32_t y = 0; y < frame.height; ++y)
      for (int32_t x = 0; x < frame.width; ++x) differing += reused.DepthAt(x, y) != once.DepthAt(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0) << c.what;
  }
}

// Rows of 1024 or 2048 values lie farther apart in the depth buffer than the view is wide; depth is still read
// back where it was drawn.
TEST(Renderer3DDepthReuse, DepthIsReadWhereItWasDrawnWhateverTheViewsWidth) {
  for (int32_t width : {1000, 1024, 2048}) {
    LICE_MemBitmap layer(width, 30);
    Renderer3D r;
    AttachWhole(r, &layer);
    r.SetThreading(false);
    r.SetPerspective(false);
    r.SetCamera(0, 0, 300, false);
    // Unlit and unmoved: a face over the right part of the view from row 10 down, at depth 300000.
    const double half = width / 2.0;
    r.AddPrimitive(Triangle({0, 5, 300}, {half + 10, 5, 300}, {half + 10, -30, 300}, kWhite,
                            kRenderUnlit | kRenderNoTranslation));
    r.Render();
    ASSERT_NE(layer.row(20)[width - 5], 0u) << width;
    EXPECT_EQ(r.DepthAt(width - 5, 20), 300000) << width;
    EXPECT_EQ(r.DepthAt(width - 5, 5), Renderer3D::kDepthClear) << width;
    EXPECT_EQ(r.DepthAt(5, 20), Renderer3D::kDepthClear) << width;
    EXPECT_EQ(r.DepthAt(width - 3, 29), 300000) << width;
  }
}

TEST_F(Renderer3DTest, LabelsAnchorAtTheirLeftmostEndAndFadeWithDepth) {
  struct Case {
    const char* what;
    double rotY, cameraZ;
    double x;
    bool placed;
    Rect rect;
    Color colour;
  };
  const Color ink(255, 200, 100, 40);
  const Case cases[] = {
      {"anchored at the label's own left end", 0, 300, -50, true, Rect(150, 80, 210, 90), ink},
      {"turned round, the right end is leftmost and anchors it", 180, 300, -50, true, Rect(190, 80, 250, 90), ink},
      {"far away it fades: 1.25 - 1500/1500", 0, 1500, -50, true, Rect(190, 96, 250, 106),
       Color(255, 50, 25, 10)},
      {"too near: nothing", 0, 5, -50, false, Rect(), ink},
      {"touching the target's left edge: nothing", 0, 300, -200, false, Rect(), ink},
      {"one pixel inside", 0, 300, -199, true, Rect(1, 80, 61, 90), ink},
  };
  TextStyle style("Tahoma", 10, ink, kStyleNormal, kAlignNear);
  for (const Case& c : cases) {
    r.SetCamera(0, 0, c.cameraZ, false);
    r.SetRotation(0, c.rotY, 0);
    Renderer3D::LabelPlacement place;
    ASSERT_EQ(r.PlaceLabel(style, c.x, 20, 0, 60, &place), c.placed) << c.what;
    if (!c.placed) continue;
    EXPECT_EQ(place.rect, c.rect) << c.what;
    EXPECT_EQ(place.color, c.colour) << c.what;
  }
}

TEST_F(Renderer3DTest, LightMarkersShowBothLightsWhereTheCameraSeesThem) {
  r.SetLineDepthBias(10);
  r.SetLight(0, true, Color(255, 0, 255, 0), 0, 0, 300);
  r.SetLight(1, false, Color(255, 0, 0, 255), 60, 0, 300);
  r.SetCamera(500, 500, 500, true);  // markers are not moved by the camera
  r.SetRotation(30, 40, 50);         // nor turned
  r.DrawLightMarkers();
  r.Render();
  EXPECT_EQ(At(200, 105), LICE_RGBA(0, 255, 0, 255));
  EXPECT_EQ(At(200, 115), kWhite.Pixel());  // the bottom edge
  EXPECT_EQ(At(260, 105), LICE_RGBA(0, 0, 255, 255));
}

// Pictures to look at: ten lanes of ridges from above and aside, one lane turned a little with its contour,
// and one lane square-on at the distance where 3D matches the 2D layout. Each must show a good part of the view.
TEST(Renderer3DPictures, SpectrumRidgesRenderToPictures) {
  struct Case {
    const char* file;
    spectrum_scene::Options o;
  };
  spectrum_scene::Options ten;
  ten.lanes = 10;
  ten.width = 800;
  ten.height = 450;
  spectrum_scene::Options one;
  one.width = 640;
  one.height = 360;
  one.rotX = -8;
  one.rotY = -12;
  one.edges = true;
  spectrum_scene::Options front = one;
  front.rotX = front.rotY = 0;
  front.camZ = 300;
  const char* dir = std::getenv("VAROMINDEL_TEST_TMP");
  const std::filesystem::path folder = dir ? dir : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(folder);
  const LICE_pixel background = LICE_RGBA(20, 22, 26, 255);
  for (const Case& c : {Case{"ridges_10_lanes.png", ten}, Case{"ridges_1_lane.png", one},
                        Case{"ridges_front.png", front}}) {
    LICE_MemBitmap picture(c.o.width, c.o.height);
    LICE_Clear(&picture, background);
    Renderer3D r;
    spectrum_scene::DrawFrame(r, &picture, c.o);
    EXPECT_GT(FindInk(picture, background).count, c.o.width * c.o.height / 20) << c.file;
    EXPECT_TRUE(LICE_WritePNG((folder / c.file).string(), &picture, true)) << c.file;
  }
}

}  // namespace
