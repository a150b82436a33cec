#include "analyser/Renderer3D.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace {

// Below this many primitives (raster ops) the editor's thread works alone, whatever the shares.
constexpr std::size_t kThreadMinPrimitives = 256;
constexpr std::size_t kThreadMinOps = 256;
// Primitives one thread prepares at a time.
constexpr std::size_t kChunkSize = 512;
// Bands per thread, cut so that each holds as much drawing as the next: more bands than threads let the others
// take up the slack of a helper that starts late.
constexpr int32_t kBandsPerThread = 2;
// Screen coordinates far outside any layer are held here, so that a vertex just past the near cut stays an int.
constexpr double kCoordLimit = 1e9;

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 Normalise(const Vec3& v) {
  const double k = FastInvSqrt(static_cast<float>(Dot(v, v)));
  return {v.x * k, v.y * k, v.z * k};
}

int32_t ToInt(double v) { return static_cast<int32_t>(std::clamp(v, -kCoordLimit, kCoordLimit)); }
// Depth values stay a little inside the int range, so that rounding while interpolating between two of them
// cannot leave it; everything this far is behind the cleared depth anyway.
constexpr double kDepthLimit = 2147483000.0;
int32_t ToDepth(double v) { return static_cast<int32_t>(std::clamp(v, -kDepthLimit, kDepthLimit)); }
int32_t Channel(double v) { return v > 0.0 ? static_cast<int32_t>(std::min(v, 255.0)) : 0; }

Color ScaledPerChannel(const Color& c, const double f[3]) {
  return Color(c.A, Channel(c.R * f[0]), Channel(c.G * f[1]), Channel(c.B * f[2]));
}

}  // namespace

float FastInvSqrt(float s) {
  const uint32_t i = 0x5F3759DFu - (std::bit_cast<uint32_t>(s) >> 1);
  float y = std::bit_cast<float>(i);
  const float half = 0.5f * s;
  return y * (1.5f - half * y * y);
}

Renderer3D::Renderer3D() {
  SetRotation(0.0, 0.0, 0.0);
}

Renderer3D::~Renderer3D() {
  StopHelpers();
  std::lock_guard<std::mutex> lock(mDepthMutex);
  std::vector<int32_t>().swap(mDepth);
  std::vector<uint8_t>().swap(mTiles);
  std::vector<int32_t>().swap(mFarthest);
}

// ---- Target --------------------------------------------------------------------------------------------

void Renderer3D::Attach(LICE_IBitmap* layer) {
  Render();
  mLayer = layer;
}

void Renderer3D::Detach() {
  Render();
  StopHelpers();
  mLayer = nullptr;
  std::lock_guard<std::mutex> lock(mDepthMutex);
  std::vector<int32_t>().swap(mDepth);
  std::vector<uint8_t>().swap(mTiles);
  std::vector<int32_t>().swap(mFarthest);
  mDepthLeft = mDepthTop = mDepthRight = mDepthBottom = 0;
}

void Renderer3D::SetTarget(int32_t left, int32_t top, int32_t width, int32_t height) {
  Render();
  mLeft = left;
  mTop = top;
  mWidth = std::max(width, 0);
  mHeight = std::max(height, 0);
  mCx = mWidth / 2;
  mCy = mHeight / 2;
  CoverTarget(true);
}

void Renderer3D::ClearDepth() {
  Render();
  CoverTarget(false);
}

void Renderer3D::CoverTarget(bool keep) {
  if (!mLayer) return;
  // The target's part of the layer.
  const int32_t l = std::max(mLeft, 0), t = std::max(mTop, 0);
  const int32_t r = static_cast<int32_t>(std::min<int64_t>(int64_t{mLeft} + mWidth, mLayer->getWidth()));
  const int32_t b = static_cast<int32_t>(std::min<int64_t>(int64_t{mTop} + mHeight, mLayer->getHeight()));
  if (r <= l || b <= t) return;
  std::lock_guard<std::mutex> lock(mDepthMutex);
  const bool covered = !mDepth.empty() && l >= mDepthLeft && t >= mDepthTop && r <= mDepthRight && b <= mDepthBottom;
  try {
    if (keep && covered) return;
    if (!keep) {
      // A new frame over the same view clears only the tiles drawn since the last clear.
      if (!mDepth.empty() && l == mDepthLeft && t == mDepthTop && r == mDepthRight && b == mDepthBottom) {
        ClearDrawnTiles();
        return;
      }
      // Another view: the buffer is sized to it, and memory it no longer needs is handed back.
      const std::size_t n = static_cast<std::size_t>(PaddedRowSpan(r - l)) * static_cast<std::size_t>(b - t);
      if (n < mDepth.capacity() / 2) std::vector<int32_t>().swap(mDepth);
      mDepth.assign(n, kDepthClear);
      mDepthSpan = PaddedRowSpan(r - l);
      mDepthLeft = l;
      mDepthTop = t;
      mDepthRight = r;
      mDepthBottom = b;
      ResetTiles(0);
      return;
    }
    // Mid-frame, a target the buffer does not cover: grow it over both, keeping the depth drawn so far.
    const int32_t nl = mDepth.empty() ? l : std::min(l, mDepthLeft);
    const int32_t nt = mDepth.empty() ? t : std::min(t, mDepthTop);
    const int32_t nr = mDepth.empty() ? r : std::max(r, mDepthRight);
    const int32_t nb = mDepth.empty() ? b : std::max(b, mDepthBottom);
    const int32_t span = PaddedRowSpan(nr - nl);
    std::vector<int32_t> grown(static_cast<std::size_t>(span) * static_cast<std::size_t>(nb - nt), kDepthClear);
    for (int32_t y = mDepthTop; !mDepth.empty() && y < mDepthBottom; ++y) {
      std::copy_n(mDepth.begin() + static_cast<std::ptrdiff_t>(y - mDepthTop) * mDepthSpan, mDepthRight - mDepthLeft,
                  grown.begin() + static_cast<std::ptrdiff_t>(y - nt) * span + (mDepthLeft - nl));
    }
    mDepth.swap(grown);
    mDepthSpan = span;
    mDepthLeft = nl;
    mDepthTop = nt;
    mDepthRight = nr;
    mDepthBottom = nb;
    // Which of the kept values were drawn is not carried over: the next clear clears the whole buffer.
    ResetTiles(1);
  } catch (const std::exception& e) {
    // Without a depth buffer nothing is drawn in 3D.
    std::vector<int32_t>().swap(mDepth);
    std::vector<uint8_t>().swap(mTiles);
    std::vector<int32_t>().swap(mFarthest);
    mDepthLeft = mDepthTop = mDepthRight = mDepthBottom = 0;
    Log(e.what());
  }
}

void Renderer3D::ResetTiles(uint8_t mark) {
  mTileColumns = RasterTiles::Columns(mDepthRight - mDepthLeft);
  mTiles.assign(static_cast<std::size_t>(mTileColumns) * RasterTiles::Rows(mDepthBottom - mDepthTop), mark);
  mFarthest.assign(static_cast<std::size_t>(mDepthRight - mDepthLeft) *
                       static_cast<std::size_t>((mDepthBottom - mDepthTop) / RasterTiles::kTileRows),
                   kDepthClear);
}

int32_t Renderer3D::PaddedRowSpan(int32_t width) {
  // Depth rows lie apart as bitmap rows do, for the same reason.
  return LICE_RowSpanFor(width);
}

void Renderer3D::ClearDrawnTiles() {
  const int32_t width = mDepthRight - mDepthLeft, height = mDepthBottom - mDepthTop;
  const int32_t tileRows = RasterTiles::Rows(height);
  for (int32_t row = 0; row < tileRows; ++row) {
    uint8_t* marks = mTiles.data() + static_cast<std::ptrdiff_t>(row) * mTileColumns;
    const int32_t y0 = row * RasterTiles::kTileRows, y1 = std::min(y0 + RasterTiles::kTileRows, height);
    for (int32_t c = 0; c < mTileColumns;) {
      if (!marks[c]) {
        ++c;
        continue;
      }
      // A run of drawn tiles is cleared row by row in one stretch.
      int32_t end = c;
      while (end < mTileColumns && marks[end]) marks[end++] = 0;
      const int32_t x0 = c * RasterTiles::kTileColumns, x1 = std::min(end * RasterTiles::kTileColumns, width);
      // Every byte of kDepthClear is 0x7F.
      for (int32_t y = y0; y < y1; ++y) {
        std::memset(mDepth.data() + static_cast<std::ptrdiff_t>(y) * mDepthSpan + x0, 0x7F,
                    static_cast<std::size_t>(x1 - x0) * sizeof(int32_t));
      }
      if (y1 - y0 == RasterTiles::kTileRows) {
        std::memset(mFarthest.data() + static_cast<std::ptrdiff_t>(row) * width + x0, 0x7F,
                    static_cast<std::size_t>(x1 - x0) * sizeof(int32_t));
      }
      c = end;
    }
  }
}

int32_t Renderer3D::DepthAt(int32_t x, int32_t y) const {
  const int32_t lx = x + mLeft, ly = y + mTop;
  if (mDepth.empty() || lx < mDepthLeft || lx >= mDepthRight || ly < mDepthTop || ly >= mDepthBottom) return kDepthClear;
  return mDepth[static_cast<std::size_t>(ly - mDepthTop) * static_cast<std::size_t>(mDepthSpan) +
                static_cast<std::size_t>(lx - mDepthLeft)];
}

void Renderer3D::BuildSurface() {
  mSurface = RasterSurface{};
  mSurface.width = mWidth;
  mSurface.height = mHeight;
  if (!mLayer || mDepth.empty()) return;
  // Writable: the target where it meets the layer and the depth buffer, in target coordinates.
  mSurface.clipX0 = std::max({0, -mLeft, mDepthLeft - mLeft});
  mSurface.clipY0 = std::max({0, -mTop, mDepthTop - mTop});
  mSurface.clipX1 = std::min({mWidth, mLayer->getWidth() - mLeft, mDepthRight - mLeft});
  mSurface.clipY1 = std::min({mHeight, mLayer->getHeight() - mTop, mDepthBottom - mTop});
  if (!mSurface.Drawable()) return;
  mSurface.pixels = mLayer->getBits();
  mSurface.pixelSpan = mLayer->getRowSpan();
  mSurface.pixelBase = static_cast<std::ptrdiff_t>(mTop) * mSurface.pixelSpan + mLeft;
  mSurface.depth = mDepth.data();
  mSurface.depthSpan = mDepthSpan;
  mSurface.depthBase = static_cast<std::ptrdiff_t>(mTop - mDepthTop) * mSurface.depthSpan + (mLeft - mDepthLeft);
  mSurface.tiles = mTiles.data();
  mSurface.tileSpan = mTileColumns;
  mSurface.tileX0 = mLeft - mDepthLeft;
  mSurface.tileY0 = mTop - mDepthTop;
  mSurface.farthest = mFarthest.data();
  mSurface.farthestSpan = mDepthRight - mDepthLeft;
  mSurface.farthestBlocks = (mDepthBottom - mDepthTop) / RasterTiles::kTileRows;
}

// ---- Settings ------------------------------------------------------------------------------------------

void Renderer3D::SetCamera(double tx, double ty, double tz, bool yCentring) {
  Render();
  mTx = tx;
  mTy = ty;
  mTz = tz;
  mYCentring = yCentring;
}

void Renderer3D::SetRotation(double degreesX, double degreesY, double degreesZ) {
  Render();
  const double k = 2.0 * std::numbers::pi / 360.0;
  const double ca = std::cos(degreesX * k), sa = std::sin(degreesX * k);
  const double cb = std::cos(degreesY * k), sb = std::sin(degreesY * k);
  const double cc = std::cos(degreesZ * k), sc = std::sin(degreesZ * k);
  const Matrix rx{{{1, 0, 0}, {0, ca, sa}, {0, -sa, ca}}};
  const Matrix ry{{{cb, 0, -sb}, {0, 1, 0}, {sb, 0, cb}}};
  const Matrix rz{{{cc, sc, 0}, {-sc, cc, 0}, {0, 0, 1}}};
  auto mul = [](const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) m[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
    return m;
  };
  mM = mul(mul(rz, ry), rx);
}

void Renderer3D::SetPerspective(bool on) {
  Render();
  mPerspective = on;
}

void Renderer3D::SetLineDepthBias(int32_t bias) {
  Render();
  mLineBias = bias;
}

void Renderer3D::SetThreading(bool on) {
  Render();
  mThreading = on;
  if (!on) StopHelpers();
}

void Renderer3D::SetMaxThreads(int32_t threads) {
  Render();
  mMaxThreads = std::max(threads, 0);
}

void Renderer3D::SetThreadShares(std::size_t primitives, int64_t work) {
  Render();
  mPrimitivesPerThread = std::max<std::size_t>(primitives, 1);
  mWorkPerThread = std::max<int64_t>(work, 1);
}

void Renderer3D::SetLight(int32_t index, bool enabled, const Color& color, double x, double y, double z) {
  Render();
  Light& light = mLights[index & 1];
  light.enabled = enabled;
  light.color = color;
  light.r = color.R / 255.0;
  light.g = color.G / 255.0;
  light.b = color.B / 255.0;
  light.position = {x, y, z};
}

void Renderer3D::SetMaterial(double emissive, double ambient, const Color& ambientColor, double diffuse,
                             double specular) {
  Render();
  mMaterial.emissive = emissive;
  mMaterial.ambientR = ambient * ambientColor.R / 255.0;
  mMaterial.ambientG = ambient * ambientColor.G / 255.0;
  mMaterial.ambientB = ambient * ambientColor.B / 255.0;
  mMaterial.diffuse = diffuse;
  mMaterial.specular = specular;
}

void Renderer3D::SetLogSink(LogSink sink) { mLog = std::move(sink); }

void Renderer3D::Log(const char* what) const {
  char message[256];
  std::snprintf(message, sizeof(message), "Exception: %s", what ? what : "unknown");
  if (mLog) {
    try {
      mLog(message);
      return;
    } catch (...) {
      // A sink that fails still leaves the line on stderr.
    }
  }
  std::fprintf(stderr, "%s\n", message);
}

// ---- Queue ---------------------------------------------------------------------------------------------

std::size_t Renderer3D::QueuedCount() const {
  std::size_t n = 0;
  for (int32_t i = 0; i < mBatchCount; ++i) n += mBatches[static_cast<std::size_t>(i)].items.size();
  return n;
}

void Renderer3D::AddPrimitive(const RenderPrimitive& primitive) {
  try {
    // Batches past mBatchCount are kept empty with their room, so a frame does not allocate again.
    auto open = [this] {
      if (mBatches.size() <= static_cast<std::size_t>(mBatchCount)) {
        mBatches.emplace_back();
        mBatches.back().items.reserve(kBatchSize);
      }
      ++mBatchCount;
    };
    if (mBatchCount == 0) {
      mBatches.reserve(kReservedBatches);
      open();
    }
    auto& items = mBatches[static_cast<std::size_t>(mBatchCount - 1)].items;
    items.push_back(primitive);
    if (items.size() == kBatchSize) open();
  } catch (const std::exception& e) {
    Log(e.what());
  }
}

void Renderer3D::DrawLightMarkers() {
  for (const Light& light : mLights) {
    RenderPrimitive p;
    p.kind = kRenderTriangle;
    p.flags = kRenderEdges | kRenderNoRotation | kRenderNoTranslation | kRenderUnlit;
    p.fill = light.color;
    p.edge = Color(255, 255, 255, 255);
    const Vec3& q = light.position;
    p.P[0] = {q.x + 15, q.y - 15, q.z};
    p.P[1] = {q.x, q.y + 15, q.z};
    p.P[2] = {q.x - 15, q.y - 15, q.z};
    AddPrimitive(p);
  }
}

// ---- Rendering -----------------------------------------------------------------------------------------

void Renderer3D::Render() {
  if (mBatchCount == 0) return;
  try {
    BuildSurface();
    if (mSurface.Drawable()) {
      mChunks.clear();
      for (int32_t i = 1; i < mBatchCount; ++i) RenderBatch(i);
      RenderBatch(0);
      if (mChunkOut.size() < mChunks.size()) mChunkOut.resize(mChunks.size());
      for (std::size_t c = 0; c < mChunks.size(); ++c) mChunkOut[c].done = false;
      mNextChunk.store(0);
      const std::size_t queued = QueuedCount();
      const std::size_t prepareThreads = std::min(
          {static_cast<std::size_t>(ThreadCount()), mChunks.size(), 1 + queued / mPrimitivesPerThread});
      if (prepareThreads > 1 && queued >= kThreadMinPrimitives) {
        RunJob(&Renderer3D::PrepareChunksFrom, static_cast<int32_t>(prepareThreads));
      }
      // What a helper could not finish is prepared here.
      for (std::size_t c = 0; c < mChunks.size(); ++c) {
        if (!mChunkOut[c].done) PrepareChunk(c);
      }
      Rasterise();
    }
  } catch (const std::exception& e) {
    Log(e.what());
  }
  for (int32_t i = 0; i < mBatchCount; ++i) mBatches[static_cast<std::size_t>(i)].items.clear();
  mBatchCount = 0;
}

void Renderer3D::RenderBatch(int32_t index) {
  const auto& items = mBatches[static_cast<std::size_t>(index)].items;
  for (std::size_t i = 0; i < items.size(); i += kChunkSize) {
    mChunks.push_back(Chunk{items.data() + i, std::min(kChunkSize, items.size() - i)});
  }
}

void Renderer3D::PrepareChunk(std::size_t chunk) {
  ChunkOut& out = mChunkOut[chunk];
  out.ops.clear();
  out.rows.clear();
  out.rowWork.clear();
  const Chunk& c = mChunks[chunk];
  for (std::size_t i = 0; i < c.count; ++i) Prepare(c.first[i], out.ops);
  // Only an antialiased line running along x reads a row next to the one it draws.
  bool neighbours = false;
  int64_t work = 0;
  for (const RasterOp& op : out.ops) {
    out.rows.push_back(RasterRows{op.rowMin, op.rowMax});
    neighbours = neighbours || (op.kind == RasterOp::kLine && op.antiAlias && op.line.xMajor);
    // A face costs about the same in every row; a line its pixels, spread over its rows.
    const int32_t rows = op.rowMax - op.rowMin + 1;
    const int32_t perRow = op.kind == RasterOp::kLine ? std::max(1, op.line.steps / rows) : 1;
    out.rowWork.push_back(perRow);
    work += int64_t{perRow} * rows;
  }
  out.readsNeighbours = neighbours;
  out.work = work;
  out.done = true;
}

void Renderer3D::PrepareChunksFrom(std::size_t) {
  for (std::size_t c = mNextChunk.fetch_add(1); c < mChunks.size(); c = mNextChunk.fetch_add(1)) PrepareChunk(c);
}

int32_t Renderer3D::ThreadCount() const {
  if (!mThreading) return 1;
  const int32_t n = mMaxThreads > 0 ? mMaxThreads : static_cast<int32_t>(std::thread::hardware_concurrency());
  return std::max(n, 1);
}

Vec3 Renderer3D::Transform(const Vec3& v, int32_t flags) const {
  Vec3 r = v;
  if (!(flags & kRenderNoRotation)) {
    r = {v.x * mM[0][0] + v.y * mM[1][0] + v.z * mM[2][0], v.x * mM[0][1] + v.y * mM[1][1] + v.z * mM[2][1],
         v.x * mM[0][2] + v.y * mM[1][2] + v.z * mM[2][2]};
  }
  if (!(flags & kRenderNoTranslation)) {
    r.x += mTx;
    r.y += mTy;
    r.z += mTz;
    if (mYCentring) r.y -= mCy;
  }
  return r;
}

ScreenVertex Renderer3D::Project(const Vec3& v) const {
  double z = mPerspective ? v.z : mTz;
  if (z == 0.0) z = 1.0;
  // x = focal / z · x and y = −y · focal / z: both divisions in one instruction.
  const __m128d q = _mm_div_pd(_mm_set_pd(-v.y * kFocalScale, kFocalScale), _mm_set1_pd(z));
  ScreenVertex s;
  s.x = ToInt(_mm_cvtsd_f64(q) * v.x) + mCx;
  s.y = ToInt(_mm_cvtsd_f64(_mm_unpackhi_pd(q, q))) + mCy;
  return s;
}

void Renderer3D::LightFactors(const Vec3& p, const Vec3& n, double factor[3]) const {
  // The eye sits one focal length behind the projection plane.
  const Vec3 eye = Normalise({-p.x, -p.y, -(p.z + kFocalScale)});
  double diffuse[3] = {0, 0, 0}, specular[3] = {0, 0, 0};
  for (const Light& light : mLights) {
    if (!light.enabled) continue;
    const Vec3 l = Normalise(Sub(light.position, p));
    const double d = -Dot(n, l);
    if (!(d > 0.0)) continue;
    const double lc[3] = {light.r, light.g, light.b};
    for (int c = 0; c < 3; ++c) diffuse[c] += lc[c] * d * mMaterial.diffuse;
    if (mMaterial.specular > 0.0) {
      const Vec3 reflected{-l.x - 2.0 * d * n.x, -l.y - 2.0 * d * n.y, -l.z - 2.0 * d * n.z};
      const double s = Dot(Normalise(reflected), eye);
      if (s > 0.0) {
        for (int c = 0; c < 3; ++c) specular[c] += lc[c] * s * mMaterial.specular;
      }
    }
  }
  const double ambient[3] = {mMaterial.ambientR, mMaterial.ambientG, mMaterial.ambientB};
  for (int c = 0; c < 3; ++c) factor[c] = mMaterial.emissive + ambient[c] + diffuse[c] + specular[c];
}

void Renderer3D::Prepare(const RenderPrimitive& p, std::vector<RasterOp>& out) const {
  const int n = p.kind == kRenderLine ? 2 : p.kind == kRenderTriangle ? 3 : p.kind == kRenderQuad ? 4 : 0;
  if (n == 0) return;
  Vec3 v[4];
  for (int i = 0; i < n; ++i) {
    v[i] = Transform(p.P[i], p.flags);
    // The near cut; a vertex that is not a finite number is dropped with it.
    if (!(v[i].z > kNearLimit) || !Finite(v[i])) return;
  }
  // Each vertex is projected once; lines and edges are depth-tested at their biased z, faces at whole units.
  ScreenVertex line[4];
  for (int i = 0; i < n; ++i) {
    line[i] = Project(v[i]);
    line[i].depth = ToDepth(1000.0 * (v[i].z - mLineBias));
  }
  const bool aa = (p.flags & kRenderAntiAlias) != 0;
  if (p.kind == kRenderLine) {
    const int64_t quarter = static_cast<int64_t>(std::min(v[0].z + v[1].z, 1e15)) / 4;
    const double fade = std::clamp(1.25 - static_cast<double>(quarter) / 1500.0, 0.0, 1.0);
    const double f[3] = {fade, fade, fade};
    EmitLine(line[0], line[1], ScaledPerChannel(p.fill, f).Pixel(), aa, out);
    return;
  }
  Color fill = p.fill, edge = p.edge;
  if (!(p.flags & kRenderUnlit)) {
    const Vec3 normal = Normalise(Cross(Sub(v[1], v[0]), Sub(v[2], v[0])));
    double factor[3];
    LightFactors(v[0], normal, factor);
    fill = ScaledPerChannel(fill, factor);
    edge = ScaledPerChannel(edge, factor);
  }
  ScreenVertex face[4];
  for (int i = 0; i < n; ++i) face[i] = {line[i].x, line[i].y, ToDepth(1000.0 * std::trunc(v[i].z))};
  const LICE_pixel fillPixel = fill.Pixel(), edgePixel = edge.Pixel();
  EmitTriangle(face[0], face[1], face[2], fillPixel, out);
  if (p.kind == kRenderQuad) EmitTriangle(face[2], face[3], face[0], fillPixel, out);
  if (!(p.flags & kRenderEdges)) return;
  if (p.kind == kRenderTriangle) {
    if (p.flags & kRenderEdge0) EmitLine(line[0], line[1], edgePixel, aa, out);
    if (p.flags & kRenderEdge1) EmitLine(line[1], line[2], edgePixel, aa, out);
    if (p.flags & kRenderEdge2) EmitLine(line[2], line[0], edgePixel, aa, out);
  } else {
    if (p.flags & kRenderEdge0) EmitLine(line[0], line[1], edgePixel, aa, out);
    if (p.flags & kRenderEdge1) EmitLine(line[2], line[3], edgePixel, aa, out);
    if (p.flags & kRenderEdge2) {
      EmitLine(line[0], line[3], edgePixel, aa, out);
      EmitLine(line[1], line[2], edgePixel, aa, out);
    }
  }
}

void Renderer3D::EmitTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, LICE_pixel color,
                              std::vector<RasterOp>& out) const {
  // Built in place; dropped again when nothing of it is on the target.
  if (!BuildTriangleOp(mSurface, a, b, c, color, &out.emplace_back())) out.pop_back();
}

void Renderer3D::EmitLine(const ScreenVertex& a, const ScreenVertex& b, LICE_pixel color, bool antiAlias,
                          std::vector<RasterOp>& out) const {
  if (!BuildLineOp(mSurface, a, b, color, antiAlias, &out.emplace_back())) out.pop_back();
}

void Renderer3D::Rasterise() {
  std::size_t total = 0;
  int64_t work = 0;
  for (std::size_t c = 0; c < mChunks.size(); ++c) {
    total += mChunkOut[c].ops.size();
    work += mChunkOut[c].work;
  }
  if (total == 0) return;
  const int32_t threads = static_cast<int32_t>(
      std::min<int64_t>({ThreadCount(), mSurface.clipY1 - mSurface.clipY0, 1 + work / mWorkPerThread}));
  bool banded = threads > 1 && total >= kThreadMinOps;
  if (banded) {
    try {
      PrepareBands(threads, work);
    } catch (const std::exception& e) {
      // No room to share the work: the editor's thread draws it alone.
      Log(e.what());
      banded = false;
    }
  }
  if (!banded) {
    const RasterBand whole = WholeSurface(mSurface);
    for (std::size_t c = 0; c < mChunks.size(); ++c) {
      RasteriseOps(mSurface, whole, mChunkOut[c].ops.data(), mChunkOut[c].ops.size());
    }
    return;
  }
  mNextBand.store(0);
  RunJob(&Renderer3D::RasteriseBandsFrom, std::min(threads, static_cast<int32_t>(mBands.size())));
}

void Renderer3D::PrepareBands(int32_t threads, int64_t work) {
  // The drawing per row, from each op's rows and its work per row; the bands are cut where the running sum
  // passes each band's share. When an op reads a neighbouring row, each band keeps the depth of its two
  // bordering rows as they are now (see Raster3D.h).
  const int32_t clipTop = mSurface.clipY0, rows = mSurface.clipY1 - mSurface.clipY0;
  mRowWork.assign(static_cast<std::size_t>(rows) + 1, 0);
  bool halo = false;
  for (std::size_t c = 0; c < mChunks.size(); ++c) {
    const ChunkOut& out = mChunkOut[c];
    halo = halo || out.readsNeighbours;
    for (std::size_t i = 0; i < out.rows.size(); ++i) {
      mRowWork[static_cast<std::size_t>(out.rows[i].min - clipTop)] += out.rowWork[i];
      mRowWork[static_cast<std::size_t>(out.rows[i].max + 1 - clipTop)] -= out.rowWork[i];
    }
  }
  const int32_t bands = std::min(rows, threads * kBandsPerThread);
  const std::size_t haloWidth = static_cast<std::size_t>(mSurface.clipX1 - mSurface.clipX0);
  mBands.clear();
  mBands.reserve(static_cast<std::size_t>(bands));
  int64_t perRow = 0, done = 0;
  int32_t start = clipTop;
  for (int32_t y = clipTop; y < mSurface.clipY1 && static_cast<int32_t>(mBands.size()) < bands; ++y) {
    perRow += mRowWork[static_cast<std::size_t>(y - clipTop)];
    done += perRow;
    const int32_t k = static_cast<int32_t>(mBands.size());
    // The last band takes every row left.
    const bool last = k == bands - 1;
    if (last ? y == mSurface.clipY1 - 1 : done * bands >= work * (k + 1)) {
      RasterBand band;
      band.y0 = start;
      band.y1 = y;
      mBands.push_back(band);
      start = y + 1;
    }
  }
  if (halo) mHalo.resize(mBands.size() * 2 * haloWidth);
  for (std::size_t k = 0; k < mBands.size(); ++k) {
    RasterBand& band = mBands[k];
    if (halo) {
      int32_t* rowsOf = mHalo.data() + k * 2 * haloWidth;
      SnapshotHalo(mSurface, &band, rowsOf, rowsOf + haloWidth);
    }
  }
}

void Renderer3D::RasteriseBandsFrom(std::size_t) {
  // Every op in drawing order; those off the band's rows and halo rows are skipped by their row range.
  for (std::size_t k = mNextBand.fetch_add(1); k < mBands.size(); k = mNextBand.fetch_add(1)) {
    for (std::size_t c = 0; c < mChunks.size(); ++c) {
      const ChunkOut& out = mChunkOut[c];
      RasteriseOps(mSurface, mBands[k], out.ops.data(), out.rows.data(), out.ops.size());
    }
  }
}

void Renderer3D::RunJob(Task task, int32_t threads) {
  std::size_t helpers = 0;
  try {
    helpers = StartHelpers(static_cast<std::size_t>(threads - 1));
    mErrors.assign(mThreads.size() + 1, nullptr);
  } catch (const std::exception& e) {
    Log(e.what());
    (this->*task)(0);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mPoolMutex);
    ++mJob;
    mJobOpen = true;
    mJobWorkers = helpers + 1;
    mTask = task;
  }
  mPoolWake.notify_all();
  std::exception_ptr own;
  try {
    (this->*task)(0);
  } catch (...) {
    own = std::current_exception();
  }
  {
    // The work is all taken: no helper may join any more, and those inside finish what they took.
    std::unique_lock<std::mutex> lock(mPoolMutex);
    mJobOpen = false;
    mPoolIdle.wait(lock, [this] { return mActive == 0; });
  }
  for (const std::exception_ptr& error : mErrors) {
    if (!error) continue;
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      Log(e.what());
    } catch (...) {
      Log(nullptr);
    }
  }
  if (own) std::rethrow_exception(own);
}

std::size_t Renderer3D::StartHelpers(std::size_t count) {
  mThreads.reserve(count);
  while (mThreads.size() < count) {
    try {
      const std::size_t worker = mThreads.size() + 1;
      mThreads.emplace_back([this, worker] { HelperLoop(worker); });
    } catch (const std::exception& e) {
      // Fewer helpers: the work they would have done is taken by the others.
      Log(e.what());
      break;
    }
  }
  return std::min(count, mThreads.size());
}

void Renderer3D::StopHelpers() {
  {
    std::lock_guard<std::mutex> lock(mPoolMutex);
    mStopping = true;
  }
  mPoolWake.notify_all();
  for (std::thread& t : mThreads) t.join();
  mThreads.clear();
  std::lock_guard<std::mutex> lock(mPoolMutex);
  mStopping = false;
}

void Renderer3D::HelperLoop(std::size_t worker) {
  uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(mPoolMutex);
  for (;;) {
    mPoolWake.wait(lock, [&] { return mStopping || (mJobOpen && mJob != seen); });
    if (mStopping) return;
    seen = mJob;
    if (worker >= mJobWorkers) continue;
    ++mActive;
    const Task task = mTask;
    lock.unlock();
    try {
      (this->*task)(worker);
    } catch (...) {
      // Nothing may leave a thread as an exception; the job's caller logs it.
      mErrors[worker] = std::current_exception();
    }
    lock.lock();
    if (--mActive == 0) mPoolIdle.notify_one();
  }
}

// ---- Labels --------------------------------------------------------------------------------------------

bool Renderer3D::PlaceLabel(const TextStyle& style, double x, double y, double z, int32_t width,
                            LabelPlacement* out) const {
  const Vec3 left = Transform({x, y, z}, 0);
  const Vec3 right = Transform({x + width, y, z}, 0);
  if (!(left.z > kNearLimit && right.z > kNearLimit) || !Finite(left) || !Finite(right)) return false;
  const ScreenVertex anchor = Project(right.x < left.x ? right : left);
  const double fade = std::clamp(1.25 - static_cast<double>(ToInt(left.z)) / 1500.0, 0.0, 1.0);
  const double f[3] = {fade, fade, fade};
  const Rect rect(anchor.x + mLeft, anchor.y + mTop, anchor.x + mLeft + width, anchor.y + mTop + style.size);
  if (!(rect.left > mLeft && rect.top > mTop && rect.right < mLeft + mWidth && rect.bottom < mTop + mHeight)) {
    return false;
  }
  out->rect = rect;
  out->color = ScaledPerChannel(style.color, f);
  return true;
}
