#pragma once
// A synthetic 3D frame shaped like the analyser's: lanes of spectrum-like ridges (one quad per pixel column
// from the floor up to the level, striped every few columns, with the curve drawn on top), a floor grid of
// lines and the light markers, queued lane by lane with a Render after each. Deterministic: the same
// arguments always give the same primitives.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analyser/Renderer3D.h"

namespace spectrum_scene {

struct Options {
  int32_t lanes = 1;
  int32_t left = 0, top = 0;          // the view inside the layer
  int32_t width = 640, height = 360;
  bool threading = false;
  int32_t maxThreads = 0;
  bool antiAlias = true;   // the curves on top of the ridges
  bool edges = false;      // a contour along each quad's top
  double rotX = -18.0, rotY = -25.0, rotZ = 0.0;
  double camX = 0.0, camY = 0.0, camZ = 0.0;  // 0: a distance that keeps the view's width in sight
};

// Level 0 … 1 of a column: a few resonances over a falling floor, with ripples, different per lane.
inline double Level(int32_t lane, int32_t column, int32_t columns) {
  const double u = static_cast<double>(column) / (columns > 1 ? columns - 1 : 1);
  double v = 0.55 - 0.35 * u;
  const double peaks[4][2] = {{0.12, 0.30}, {0.31, 0.22}, {0.55, 0.16}, {0.78, 0.10}};
  for (const auto& p : peaks) {
    const double centre = p[0] + 0.03 * lane;
    const double d = (u - centre) / 0.018;
    v += p[1] * std::exp(-d * d);
  }
  uint32_t h = static_cast<uint32_t>(column) * 2654435761u ^ static_cast<uint32_t>(lane) * 40503u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  v += 0.05 * ((h & 1023) / 1023.0 - 0.5) + 0.04 * std::sin(column * 0.21 + lane);
  return std::clamp(v, 0.0, 1.0);
}

inline Color LaneColour(int32_t lane) {
  static const Color colours[] = {{255, 90, 200, 255}, {255, 255, 170, 60}, {255, 120, 255, 140},
                                  {255, 255, 110, 170}, {255, 180, 140, 255}};
  return colours[lane % 5];
}

// Everything up to the lanes: target, depth clear, lights, material, markers, camera.
inline void BeginFrame(Renderer3D& r, LICE_IBitmap* layer, const Options& o) {
  r.Attach(layer);
  r.SetTarget(o.left, o.top, o.width, o.height);
  r.ClearDepth();
  r.SetThreading(o.threading);
  r.SetMaxThreads(o.maxThreads);
  r.SetPerspective(true);
  r.SetLineDepthBias(10);
  // The analyser's default lights and material.
  r.SetLight(0, true, Color(255, 128, 255, 255), -500.0, 500.0, -500.0);
  r.SetLight(1, true, Color(255, 255, 255, 128), 500.0, 500.0, -500.0);
  r.SetMaterial(0.5, 0.2, Color(255, 255, 255, 100), 0.5, 0.5);
  r.DrawLightMarkers();
  const double tz = o.camZ != 0.0 ? o.camZ : 0.55 * o.width + 150.0;
  r.SetCamera(o.camX, o.camY + 0.3 * o.height, tz);
  r.SetRotation(o.rotX, o.rotY, o.rotZ);
}

// One lane at depth z: a quad per column, and the curve on top of it, in column order.
inline std::vector<RenderPrimitive> LanePrimitives(const Options& o, int32_t lane, double z) {
  std::vector<RenderPrimitive> out;
  const int32_t columns = o.width;
  const double spread = 1.0;
  const double top = 0.55 * o.height;
  const Color base = LaneColour(lane);
  const Color dark(255, std::max(base.R - 50, 0), std::max(base.G - 50, 0), std::max(base.B - 50, 0));
  double prev = 0.0;
  for (int32_t j = 1; j < columns; ++j) {
    const double v = Level(lane, j, columns);
    const double h = v * top;
    const double x = spread * (j - (columns - 1) / 2.0);
    const Color& c = (j / 8) % 2 ? dark : base;
    const double k = 0.5 + v;
    RenderPrimitive quad;
    quad.kind = kRenderQuad;
    quad.flags = o.edges ? kRenderEdge0 | (o.antiAlias ? kRenderAntiAlias : 0) : 0;
    quad.fill = Color(255, std::min(255, int(c.R * k)), std::min(255, int(c.G * k)), std::min(255, int(c.B * k)));
    quad.edge = Color(255, 255, 255, 255);
    quad.P[0] = {x, h, z};
    quad.P[1] = {x - spread, prev, z};
    quad.P[2] = {x - spread, 0.0, z};
    quad.P[3] = {x, 0.0, z};
    out.push_back(quad);
    RenderPrimitive line;
    line.kind = kRenderLine;
    line.flags = o.antiAlias ? kRenderAntiAlias : 0;
    line.fill = Color(255, 255, 255, 255);
    line.P[0] = {x - spread, prev, z - 10.0};
    line.P[1] = {x, h, z - 10.0};
    out.push_back(line);
    prev = h;
  }
  return out;
}

inline double LaneZ(const Options& o, int32_t lane, double gap) { return gap * ((o.lanes - 1) / 2.0 - lane); }

inline void DrawLane(Renderer3D& r, const Options& o, int32_t lane, double z) {
  for (const RenderPrimitive& p : LanePrimitives(o, lane, z)) r.AddPrimitive(p);
  r.Render();
}

// A floor grid of lines between the two grid planes.
inline void DrawFloor(Renderer3D& r, const Options& o, double zFront, double zBack) {
  const double half = o.width / 2.0;
  for (int32_t i = 0; i <= 10; ++i) {
    RenderPrimitive line;
    line.kind = kRenderLine;
    line.flags = kRenderAntiAlias;
    line.fill = Color(255, 120, 120, 140);
    const double x = -half + i * o.width / 10.0;
    line.P[0] = {x, -10.0, zBack};
    line.P[1] = {x, -10.0, zFront};
    r.AddPrimitive(line);
  }
  for (int32_t i = 0; i <= 4; ++i) {
    RenderPrimitive line;
    line.kind = kRenderLine;
    line.flags = kRenderAntiAlias;
    line.fill = Color(255, 120, 120, 140);
    const double z = zFront + (zBack - zFront) * i / 4.0;
    line.P[0] = {-half, -10.0, z};
    line.P[1] = {half, -10.0, z};
    r.AddPrimitive(line);
  }
  r.Render();
}

// A whole frame into `layer`, lanes spaced `gap` apart in z around 0.
inline void DrawFrame(Renderer3D& r, LICE_IBitmap* layer, const Options& o, double gap = 30.0) {
  BeginFrame(r, layer, o);
  const double front = gap * (o.lanes - 1) / 2.0 + 75.0;
  DrawFloor(r, o, -front, front);
  for (int32_t lane = 0; lane < o.lanes; ++lane) DrawLane(r, o, lane, LaneZ(o, lane, gap));
}

}  // namespace spectrum_scene
