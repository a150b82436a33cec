#pragma once
// Renderer3D: the analyser's small software renderer. It queues lines, triangles and quads in batches,
// rotates and moves them into camera space, cuts what comes nearer than z = 5, lights faces with two point
// lights and a material, projects with a fixed focal scale and draws them depth-tested straight into the
// pixels of the editor's drawing layer.
//
// Every call runs on the editor's thread, never on the audio thread: the queue and buffers allocate while they
// grow, and Render waits for its helpers. With threading on, Render shares the drawing by rows with helper
// threads (see Raster3D.h) and returns only when every row is drawn and no helper touches the frame any more;
// the picture is the same pixel for pixel with threading on or off and with any number of threads. The
// helpers are started on the first threaded Render and kept, asleep, until Detach, SetThreading(false) or
// destruction: starting a thread costs more than drawing a lane on some systems.
//
// A frame: Attach, SetTarget, ClearDepth, the setters, then AddPrimitive and Render as often as the analyser
// likes. Each setter first renders what is queued, so everything is drawn with the state it was queued under.
// The depth buffer covers the target only and exists only between the first SetTarget and Detach (the
// analyser detaches when it leaves 3D).
#include <array>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "analyser/Raster3D.h"
#include "framework/graphics/GraphicsTypes.h"

struct Vec3 {
  double x = 0.0, y = 0.0, z = 0.0;
};

enum RenderKind : int32_t { kRenderLine = 0, kRenderTriangle = 1, kRenderQuad = 2 };

enum RenderFlag : int32_t {
  // Edge lines of a face: triangle P0–P1, P1–P2, P2–P0; quad P0–P1, P2–P3, and P0–P3 with P1–P2.
  kRenderEdge0 = 0x01,
  kRenderEdge1 = 0x02,
  kRenderEdge2 = 0x04,
  kRenderEdges = 0x07,
  kRenderNoRotation = 0x10,
  kRenderNoTranslation = 0x20,
  kRenderUnlit = 0x40,
  kRenderAntiAlias = 0x80,  // lines and edges
};

// Copied by value into the queue. A line uses P[0] and P[1], a triangle P[0] … P[2], a quad all four.
struct RenderPrimitive {
  int32_t kind = kRenderLine;  // other values are skipped
  int32_t flags = 0;
  Color fill;                  // face colour; a line's colour
  Color edge;                  // colour of a face's edge lines
  Vec3 P[4];
};

// At most Renderer3D::kBatchSize primitives.
struct RenderBatch {
  std::vector<RenderPrimitive> items;
};

// 1/√s by the single-precision bit trick and one Newton step (1 gives 0.998307): cheap, and the lighting's
// colours are defined by it.
float FastInvSqrt(float s);

class Renderer3D {
 public:
  static constexpr int kBatchSize = 5000;
  static constexpr int kReservedBatches = 20;
  static constexpr double kNearLimit = 5.0;
  static constexpr double kFocalScale = 300.0;
  static constexpr int32_t kDepthClear = 0x7F7F7F7F;  // every byte 0x7F

  struct Light {
    bool enabled = false;
    Color color{255, 255, 255, 255};
    double r = 1.0, g = 1.0, b = 1.0;  // colour / 255
    Vec3 position;                     // camera space
  };
  struct Material {
    double emissive = 1.0;
    double ambientR = 0.0, ambientG = 0.0, ambientB = 0.0;  // ambient · colour / 255
    double diffuse = 0.0;
    double specular = 0.0;
  };
  // Where a label goes and in which colour; see PlaceLabel.
  struct LabelPlacement {
    Rect rect;
    Color color;
  };
  using LogSink = std::function<void(const char* message)>;

  // Angles 0, no lights, a material that keeps the colours (emissive 1), threading on, nothing attached.
  Renderer3D();
  // Stops the helper threads, then frees the depth buffer under its mutex.
  ~Renderer3D();
  Renderer3D(const Renderer3D&) = delete;
  Renderer3D& operator=(const Renderer3D&) = delete;

  // ---- Target (editor thread) ------------------------------------------------------------------------
  // Draws into a bitmap.
  void Attach(LICE_IBitmap* layer);
  // Renders what is queued, forgets the target, frees the depth buffer and stops the helper threads.
  void Detach();
  // The target rectangle inside the layer: left, top and its size; the projection centre is (width / 2,
  // height / 2). Only the part that lies in the layer is ever written. Grows the depth buffer to cover the
  // target when needed (the part it already covered keeps its values, new parts are cleared).
  void SetTarget(int32_t left, int32_t top, int32_t width, int32_t height);
  // Every depth value of the target set to kDepthClear.
  void ClearDepth();

  // ---- Settings (editor thread; each renders what is queued first) -----------------------------------
  // Camera translation added to every vertex; with yCentring the projection centre's y is taken off too.
  void SetCamera(double tx, double ty, double tz, bool yCentring = true);
  // M = Rz · Ry · Rx from angles in degrees about X, Y and Z; a vertex v becomes v · M.
  void SetRotation(double degreesX, double degreesY, double degreesZ);
  // On: divide by each vertex's own z; off: by the camera's tz.
  void SetPerspective(bool on);
  // Taken off the z of every line and edge before the depth test.
  void SetLineDepthBias(int32_t bias);
  // Off also stops the helper threads.
  void SetThreading(bool on);
  // The most threads Render uses, the editor's included; 0 takes every core.
  void SetMaxThreads(int32_t threads);
  // How much a thread is given at least: a helper is woken only for `primitives` more primitives to prepare,
  // or `work` more drawing (rows of faces and pixels of lines). Waking one costs some microseconds of every
  // core's time and the cache it starts with. By default every thread is woken for a frame of a few hundred
  // primitives.
  void SetThreadShares(std::size_t primitives, int64_t work);
  // Light 0 or 1; its position is in camera space.
  void SetLight(int32_t index, bool enabled, const Color& color, double x, double y, double z);
  void SetMaterial(double emissive, double ambient, const Color& ambientColor, double diffuse, double specular);
  // Where log lines go (stderr by default): exceptions met while queueing or rendering. Logging itself
  // allocates nothing, so it works when memory has run out.
  void SetLogSink(LogSink sink);

  // ---- Drawing (editor thread) -----------------------------------------------------------------------
  // Appends a copy to the last batch; a full batch opens the next one.
  void AddPrimitive(const RenderPrimitive& primitive);
  // Draws and discards everything queued: batches 1 … n − 1, then batch 0. Returns after every helper thread
  // has finished; an exception is logged and the frame keeps what was drawn.
  void Render();
  // Queues a small triangle at each light's position, in its colour with a white edge.
  void DrawLightMarkers();

  // ---- Inspection -------------------------------------------------------------------------------------
  // Where a text label of the given style and width goes (not queued, not depth-tested): anchored at the end
  // of the label that lies further left after the transform, faded with depth, and only when it lies wholly
  // inside the target; false when it would show none.
  bool PlaceLabel(const TextStyle& style, double x, double y, double z, int32_t width, LabelPlacement* out) const;
  int32_t BatchCount() const { return mBatchCount; }
  std::size_t QueuedCount() const;
  // Depth values held (0 when there is no buffer).
  std::size_t DepthSize() const {
    return mDepth.empty() ? 0
                          : static_cast<std::size_t>(mDepthRight - mDepthLeft) * static_cast<std::size_t>(mDepthBottom - mDepthTop);
  }
  // The stored depth at a pixel of the target, or kDepthClear outside the buffer.
  int32_t DepthAt(int32_t x, int32_t y) const;
  using Matrix = std::array<std::array<double, 3>, 3>;
  const Matrix& Rotation() const { return mM; }

 private:
  // A run of queued primitives that one thread prepares, in drawing order.
  struct Chunk {
    const RenderPrimitive* first = nullptr;
    std::size_t count = 0;
  };
  using Task = void (Renderer3D::*)(std::size_t worker);

  void RenderBatch(int32_t index);  // adds the batch's primitives to the chunks to prepare
  // Transforms, lights and projects one primitive into raster ops (the primitive itself is left as queued).
  void Prepare(const RenderPrimitive& p, std::vector<RasterOp>& out) const;
  void EmitTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, LICE_pixel color,
                    std::vector<RasterOp>& out) const;
  void EmitLine(const ScreenVertex& a, const ScreenVertex& b, LICE_pixel color, bool antiAlias,
                std::vector<RasterOp>& out) const;
  Vec3 Transform(const Vec3& v, int32_t flags) const;
  // Screen position of a camera-space point (depth left 0).
  ScreenVertex Project(const Vec3& v) const;
  void LightFactors(const Vec3& p0, const Vec3& normal, double factor[3]) const;
  void BuildSurface();
  int32_t ThreadCount() const;
  void PrepareChunk(std::size_t chunk);
  void PrepareChunksFrom(std::size_t worker);
  void Rasterise();
  // Splits the clip's rows into bands for `threads` workers, each band with about as much of the `work` as the
  // next.
  void PrepareBands(int32_t threads, int64_t work);
  void RasteriseBandsFrom(std::size_t worker);
  // Runs the task on the editor's thread and on up to threads − 1 helpers; returns when no helper runs it any
  // more. Exceptions of helpers are logged; the editor thread's own is passed on.
  void RunJob(Task task, int32_t threads);
  // Starts helpers until there are `count` (fewer when the system refuses); returns how many there are.
  std::size_t StartHelpers(std::size_t count);
  void StopHelpers();
  void HelperLoop(std::size_t worker);
  // Makes the depth buffer cover the target's part of the layer; with `keep` the values it held stay.
  void CoverTarget(bool keep);
  // Sizes the tile marks to the depth buffer, every tile marked `mark`, and the farthest depths, all cleared.
  void ResetTiles(uint8_t mark);
  // Clears the depth values of the marked tiles and their marks.
  void ClearDrawnTiles();
  // Values from one row of the depth buffer to the next, for a buffer `width` 32-bit values wide.
  static int32_t PaddedRowSpan(int32_t width);
  void Log(const char* what) const;

  // Target.
  LICE_IBitmap* mLayer = nullptr;
  int32_t mLeft = 0, mTop = 0, mWidth = 0, mHeight = 0;
  int32_t mCx = 0, mCy = 0;
  RasterSurface mSurface;

  // Camera and state.
  double mTx = 0.0, mTy = 0.0, mTz = 0.0;
  bool mYCentring = true;
  Matrix mM{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  bool mPerspective = true;
  int32_t mLineBias = 0;
  Light mLights[2];
  Material mMaterial;
  bool mThreading = true;
  int32_t mMaxThreads = 0;
  std::size_t mPrimitivesPerThread = 1;
  int64_t mWorkPerThread = 1;
  LogSink mLog;

  // Queue: mBatches[0 … mBatchCount − 1] are live; the rest keep their room for the next frame.
  std::vector<::RenderBatch> mBatches;
  int32_t mBatchCount = 0;
  // What preparing a chunk gives: its raster ops, the rows of each and its drawing per row, the chunk's
  // drawing and whether an op reads a neighbouring row's depth. Each on its own cache lines, as threads fill
  // neighbouring chunks at the same time.
  struct alignas(64) ChunkOut {
    std::vector<RasterOp> ops;
    std::vector<RasterRows> rows;
    std::vector<int32_t> rowWork;  // per op: the drawing in each of its rows (rows of a face, pixels of a line)
    int64_t work = 0;              // the chunk's drawing, summed
    bool readsNeighbours = false;
    bool done = false;
  };
  // The queue cut into chunks in drawing order, and what each chunk gave.
  std::vector<Chunk> mChunks;
  std::vector<ChunkOut> mChunkOut;
  std::atomic<std::size_t> mNextChunk{0};

  // Depth buffer over the layer rectangle [mDepthLeft, mDepthRight) × [mDepthTop, mDepthBottom).
  std::mutex mDepthMutex;
  std::vector<int32_t> mDepth;
  int32_t mDepthLeft = 0, mDepthTop = 0, mDepthRight = 0, mDepthBottom = 0;
  int32_t mDepthSpan = 0;  // values from one row to the next
  // One mark per tile of the depth buffer (RasterTiles), set where a depth value was stored since the last clear.
  std::vector<uint8_t> mTiles;
  int32_t mTileColumns = 0;
  // Per column of each whole tile row, a depth none of its values exceeds (RasterSurface::farthest).
  std::vector<int32_t> mFarthest;

  // Banded drawing: the bands of this Render, their halo rows, and the next band to take. Each band walks
  // every chunk's ops and skips those off its rows.
  std::vector<RasterBand> mBands;
  std::vector<int32_t> mHalo;
  std::vector<int64_t> mRowWork;  // the drawing that starts (ends, negative) at each row of the clip
  std::atomic<std::size_t> mNextBand{0};

  // Helper threads. A Render opens a job; a helper that wakes while it is open joins in (mActive counts those
  // inside) and takes bands until none are left. Render closes the job once every band is taken and waits
  // only for the helpers inside, never for one that has not woken yet.
  std::vector<std::thread> mThreads;
  std::vector<std::exception_ptr> mErrors;  // per helper: i + 1 for mThreads[i]
  Task mTask = nullptr;
  std::mutex mPoolMutex;
  std::condition_variable mPoolWake, mPoolIdle;
  uint64_t mJob = 0;
  bool mJobOpen = false;
  std::size_t mJobWorkers = 0;  // workers 1 … mJobWorkers − 1 may join the open job
  std::size_t mActive = 0;
  bool mStopping = false;
};
