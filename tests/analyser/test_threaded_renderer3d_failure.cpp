// When memory runs out or a render thread cannot be started, the renderer logs the exception and carries
// on: the editor keeps running, and a thread that could not start leaves its rows to the others.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "Render3DTestUtil.h"
#include "testkit/SpectrumScene.h"

// Allocations of one thread fail while it is armed.
namespace failing_allocator {
inline thread_local bool tArmed = false;
inline void* Allocate(std::size_t n) {
  if (tArmed) throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
class Armed {
 public:
  Armed() { tArmed = true; }
  ~Armed() { tArmed = false; }
  Armed(const Armed&) = delete;
  Armed& operator=(const Armed&) = delete;
};
}  // namespace failing_allocator

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t n) { return failing_allocator::Allocate(n); }
void* operator new[](std::size_t n) { return failing_allocator::Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using failing_allocator::Armed;

// Keeps what is logged; the lines are copied with allocation allowed.
struct LogLines {
  std::vector<std::string> lines;
  Renderer3D::LogSink Sink() {
    return [this](const char* line) {
      const bool armed = failing_allocator::tArmed;
      failing_allocator::tArmed = false;
      lines.emplace_back(line);
      failing_allocator::tArmed = armed;
    };
  }
};

TEST(Renderer3DFailure, AThreadThatCannotStartIsLoggedAndTheFrameIsStillWhole) {
  spectrum_scene::Options o;
  o.lanes = 1;
  o.width = 240;
  o.height = 160;
  LICE_MemBitmap expected(o.width, o.height);
  {
    Renderer3D r;
    spectrum_scene::DrawFrame(r, &expected, o);
  }

  o.threading = true;
  o.maxThreads = 4;
  LICE_MemBitmap layer(o.width, o.height);
  Renderer3D r;
  LogLines log;
  r.SetLogSink(log.Sink());
  // A first frame gives every buffer its room. Threading off and on again stops the helper threads, so the
  // second frame, drawn with this thread unable to allocate, needs memory only to start them again.
  spectrum_scene::DrawFrame(r, &layer, o);
  r.SetThreading(false);
  LICE_Clear(&layer, 0);
  spectrum_scene::BeginFrame(r, &layer, o);
  const double front = 75.0;
  spectrum_scene::DrawFloor(r, o, -front, front);
  ASSERT_TRUE(log.lines.empty());
  const std::vector<RenderPrimitive> lane = spectrum_scene::LanePrimitives(o, 0, 0.0);
  {
    Armed armed;
    for (const RenderPrimitive& p : lane) r.AddPrimitive(p);
    r.Render();
  }
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines[0].rfind("Exception: ", 0), 0u) << log.lines[0];
  EXPECT_TRUE(std::equal(layer.getBits(), layer.getBits() + o.width * o.height, expected.getBits()));
}

TEST(Renderer3DFailure, NoMemoryForTheQueueOrTheDepthBufferDrawsNothingAndTheNextFrameWorks) {
  LICE_MemBitmap layer(100, 80);
  Renderer3D r;
  LogLines log;
  r.SetLogSink(log.Sink());
  r.Attach(&layer);
  r.SetCamera(0, 0, 0, false);
  RenderPrimitive face;
  face.kind = kRenderTriangle;
  face.flags = kRenderUnlit;
  face.fill = Color(255, 255, 255, 255);
  face.P[0] = {-30, 30, 300};
  face.P[1] = {30, 30, 300};
  face.P[2] = {-30, -30, 300};
  {
    Armed armed;
    r.SetTarget(0, 0, 100, 80);
    r.AddPrimitive(face);
  }
  EXPECT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(r.DepthSize(), 0u);
  EXPECT_EQ(r.QueuedCount(), 0u);
  r.Render();
  r.AddPrimitive(face);
  r.Render();  // no depth buffer yet: nothing drawn
  EXPECT_EQ(layer.row(40)[50], 0u);

  r.ClearDepth();
  r.AddPrimitive(face);
  r.Render();
  EXPECT_NE(layer.row(40)[50], 0u);
}

}  // namespace
