// Rendering on several threads draws the same picture, pixel for pixel and depth for depth, as rendering on
// the editor's thread alone, whatever the number of threads.
#include <gtest/gtest.h>

#include <vector>

#include "Render3DTestUtil.h"
#include "testkit/SpectrumScene.h"

namespace {

struct Frame {
  std::vector<LICE_pixel> pixels;
  std::vector<int32_t> depth;
};

Frame Draw(const spectrum_scene::Options& o, int32_t layerW, int32_t layerH, LICE_MemBitmap* keep = nullptr) {
  LICE_MemBitmap layer(layerW, layerH);
  LICE_Clear(&layer, LICE_RGBA(20, 22, 26, 255));
  Renderer3D r;
  spectrum_scene::DrawFrame(r, &layer, o);
  Frame f;
  f.pixels.assign(layer.getBits(), layer.getBits() + static_cast<std::size_t>(layerW) * layerH);
  for (int32_t y = 0; y < o.height; ++y)
    for (int32_t x = 0; x < o.width; ++x) f.depth.push_back(r.DepthAt(x, y));
  if (keep) LICE_Copy(keep, &layer);
  return f;
}

TEST(ThreadedRenderer3D, AnyNumberOfThreadsDrawsTheSameFrameAsOne) {
  struct Case {
    const char* what;
    spectrum_scene::Options o;
    int32_t layerW, layerH;
  };
  spectrum_scene::Options lanes;
  lanes.lanes = 2;
  lanes.width = 200;
  lanes.height = 140;
  lanes.edges = true;
  spectrum_scene::Options inside = lanes;
  inside.left = 13;
  inside.top = 7;
  inside.rotX = 35;
  inside.rotY = 20;
  inside.rotZ = -8;
  spectrum_scene::Options plain = lanes;
  plain.antiAlias = false;
  const Case cases[] = {
      {"lanes with antialiased curves and edges", lanes, 200, 140},
      {"a view inside a larger layer, turned further", inside, 230, 160},
      {"plain lines", plain, 200, 140},
  };
  for (const Case& c : cases) {
    const Frame one = Draw(c.o, c.layerW, c.layerH);
    for (int32_t threads : {3, 8}) {
      spectrum_scene::Options o = c.o;
      o.threading = true;
      o.maxThreads = threads;
      const Frame many = Draw(o, c.layerW, c.layerH);
      EXPECT_TRUE(many.pixels == one.pixels) << c.what << ", " << threads << " threads";
      EXPECT_TRUE(many.depth == one.depth) << c.what << ", " << threads << " threads";
    }
  }
}

// The whole layer as the target, the camera unmoved, with or without helper threads.
void AttachThreaded(Renderer3D& r, LICE_IBitmap* layer, bool threading, int32_t threads) {
  AttachWhole(r, layer);
  r.SetCamera(0, 0, 0, false);
  r.SetThreading(threading);
  r.SetMaxThreads(threads);
}

// Batch 0 is drawn last: where two primitives tie in depth, the one in batch 1 stays, with threads as without.
TEST(ThreadedRenderer3D, LaterBatchesAreDrawnBeforeTheFirst) {
  for (bool threading : {false, true}) {
    LICE_MemBitmap layer(400, 200);
    Renderer3D r;
    AttachThreaded(r, &layer, threading, 4);
    RenderPrimitive face;
    face.kind = kRenderTriangle;
    face.flags = kRenderUnlit;
    face.P[0] = {0, 0, 300};
    face.P[1] = {50, 0, 300};
    face.P[2] = {0, -50, 300};
    face.fill = Color(255, 255, 0, 0);
    r.AddPrimitive(face);
    RenderPrimitive dot;
    dot.kind = kRenderLine;
    dot.fill = Color(255, 255, 255, 255);
    dot.P[0] = {-150, 90, 300};
    dot.P[1] = {-149, 90, 300};
    for (int32_t i = 1; i < Renderer3D::kBatchSize; ++i) r.AddPrimitive(dot);
    face.fill = Color(255, 0, 0, 255);
    r.AddPrimitive(face);
    ASSERT_EQ(r.BatchCount(), 2);
    r.Render();
    EXPECT_EQ(layer.row(110)[210], LICE_RGBA(0, 0, 255, 255)) << (threading ? "threads" : "one thread");
  }
}

}  // namespace

// Bands are cut where the drawing adds up to equal shares; drawing heaped on a few rows gives bands of one row
// and bands with nothing to draw, and still the picture one thread draws.
TEST(ThreadedRenderer3DBands, DrawingHeapedOnAFewRowsIsSharedWithoutChangingThePicture) {
  struct Case {
    const char* what;
    int32_t lineRows;  // rows the lines lie on
    bool face;         // a face over the lower half as well
  };
  const Case cases[] = {
      {"antialiased lines on three rows", 3, false},
      {"lines on one row and a face below", 1, true},
      {"lines on forty rows and a face below", 40, true},
  };
  for (const Case& c : cases) {
    std::vector<LICE_pixel> pictures[2];
    for (bool threading : {false, true}) {
      LICE_MemBitmap layer(160, 120);
      Renderer3D r;
      AttachThreaded(r, &layer, threading, 8);
      r.SetThreadShares(1, 1);
      const int32_t still = kRenderUnlit | kRenderNoRotation | kRenderNoTranslation;
      if (c.face) {
        RenderPrimitive face;
        face.kind = kRenderTriangle;
        face.flags = still;
        face.fill = Color(255, 200, 30, 30);
        face.P[0] = {-70, -5, 320};
        face.P[1] = {70, -5, 300};
        face.P[2] = {0, -55, 280};
        r.AddPrimitive(face);
      }
      for (int32_t i = 0; i < 600; ++i) {
        RenderPrimitive line;
        line.kind = kRenderLine;
        line.flags = still | kRenderAntiAlias;
        line.fill = Color(255, 40 + i % 200, 255, 90);
        const double y = 20 - (i % c.lineRows);
        line.P[0] = {-75.0 + i % 50, y, 290.0 + i % 17};
        line.P[1] = {75.0 - i % 30, y - 0.4, 310.0 - i % 13};
        r.AddPrimitive(line);
      }
      r.Render();
      pictures[threading ? 1 : 0].assign(layer.getBits(), layer.getBits() + 160 * 120);
    }
    EXPECT_TRUE(pictures[0] == pictures[1]) << c.what;
  }
}
