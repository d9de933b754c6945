/*
 * Draws one level as an SVG map seen from above. drawLevelMap writes the mode flags and level
 * number into the settings, loads the scene and steps the game until its scripts have set the
 * level up. levelMapSvg then walks the active objects with Collector, which fills a Drawing in
 * world units, and SvgWriter turns those into pixels once the bounds of everything drawn are
 * known. The order matters: the settings must be stored before the scene loads, and the scale can
 * be chosen only after the whole scene is collected.
 */
#include "app/level_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>
#include <vector>

#include "platform/assets/mesh_cache.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "platform/frontend/headless/autopilot.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/vehicle/waypoint_mover.h"
#include "progress/animal_modes.h"
#include "triggers/ArrowTarget.h"
#include "triggers/detectanimal.h"
#include "triggers/detectanimal1.h"
#include "triggers/levecomletee.h"

namespace app {
namespace {

using engine::Collider;
using engine::GameObject;
using engine::Vec3;

// A point of the ground plane: x to the east, z to the north.
struct Point {
  double x = 0;
  double z = 0;
};

Point ground(Vec3 v) {
  return {v.x, v.z};
}

// Frames after the load: creation steps, then the start-up steps in which the mission scripts
// set their level up (and a few more for what they start in their first frames).
constexpr int kSetUpFrames = 5;

// ---- what is drawn ---------------------------------------------------------------------------

/// One kind of thing on the map: its class in the SVG, its colours and its legend text.
struct Style {
  // May hold two class names, as "volume fail" does. SvgWriter::line appends "-path" to it, so the
  // styles used for lines have a single name: "traffic" becomes "traffic-path".
  const char* cssClass;
  // The text "none" marks a style drawn as an outline only; the legend tests for it and shows a
  // white box instead.
  const char* fill;
  const char* stroke;
  const char* legend;
};

// In drawing order: what is drawn later lies on top.
const Style kMesh{"mesh", "#bdc3c7", "none", "meshes (roads, buildings, props), in their colours"};
const Style kSolid{"solid", "#566573", "#2c3e50", "solid colliders"};
const Style kFail{"volume fail", "#e74c3c", "#922b21", "\"Fail\" obstacles"};
const Style kTrigger{"volume trigger", "#aab7b8", "#626567", "other trigger volumes"};
const Style kParking{"volume parking", "#3498db", "#1b4f72", "\"parking\" volumes"};
const Style kPark1{"volume park1", "#8e44ad", "#4a235a", "\"park1\" volumes"};
const Style kFinish{"volume finish", "#2ecc71", "#186a3b", "\"Finish\" volumes"};
const Style kDelivery{"volume delivery", "#f39c12", "#9c640c", "delivery volumes"};
const Style kTraffic{"traffic", "#c0392b", "#641e16", "traffic cars and their paths"};
const Style kRoute{"route", "none", "#16a085", "the truck's route points"};
const Style kArrow{"arrow-target", "none", "#d4ac0d", "the arrow and its target"};
const Style kAnimal{"animal", "#d35400", "#6e2c00", "animals"};
const Style kTruck{"truck", "#1f618d", "#0b2536", "the truck, where the level starts it"};

// Besides the legend this sets the drawing order of Drawing::shapes. levelMapSvg goes through the
// list and compares style addresses, so a shape whose style is not listed here would never be
// written.
const Style* const kLegend[] = {&kMesh,  &kSolid,  &kFail,     &kTrigger, &kParking,
                                &kPark1, &kFinish, &kDelivery, &kTraffic, &kRoute,
                                &kArrow, &kAnimal, &kTruck};

// A polygon or a circle in world units; an empty points list is what tells SvgWriter and the
// bounds code to use center and radius.
struct Shape {
  const Style* style;
  std::string path;           // the object's path, for the tooltip
  std::vector<Point> points;  // a polygon; empty for a circle
  Point center;
  double radius = 0;
  std::string fill;  // a mesh's own colour; the style's fill when empty
};

struct Line {
  const Style* style;
  std::string path;
  std::vector<Point> points;
  // Joins the last point back to the first, for a mover that loops.
  bool closed = false;
};

struct Label {
  Point at;
  std::string text;
  double below = 0;  // pixels under the usual place, to keep clear of another label
};

struct Drawing {
  std::vector<Shape> shapes;
  std::vector<Line> lines;
  std::vector<Shape> markers;  // drawn over the lines
  std::vector<Label> labels;
};

// ---- geometry ---------------------------------------------------------------------------------

double cross(Point o, Point a, Point b) {
  // Twice the signed area of the triangle o, a, b: positive when b lies to the left of the way
  // from o to a, 0 when all three are in line. With o (0,0), a (1,0) and b (0,1) it is 1*1 - 0*0 =
  // 1.
  return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
}

/// The convex hull of `points`, counter-clockwise (Andrew's monotone chain).
std::vector<Point> convexHull(std::vector<Point> points) {
  // The chain needs its points from west to east, with z deciding between equal x.
  std::sort(points.begin(), points.end(),
            [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
  // One or two points come back as they are, so callers that need an area must check the size
  // themselves.
  if (points.size() < 3) return points;
  std::vector<Point> hull(2 * points.size());
  size_t k = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    // Equality drops points in line and duplicates as well. Three points in line, such as (0,0),
    // (1,0), (2,0), leave only the two ends, which meshOutline then takes as covering no ground.
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
      --k;
    hull[k++] = points[i];
  }
  // The way back builds the upper side. The bound "lower" is one more than the count of the
  // finished lower side, which keeps this pass from popping any of its points.
  for (size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0)
      --k;
    hull[k++] = points[i - 1];
  }
  // The way back ends on the starting point, which is already first in the hull, so the last entry
  // is cut off.
  hull.resize(k - 1);
  return hull;
}

// Applies the object's rotation and position but no size; addMesh multiplies by the renderer's
// size before calling.
Point worldPoint(const GameObject& object, Vec3 local) {
  return ground(object.position() + object.rotation().rotate(local));
}

std::string colorText(Vec3 rgb) {
  auto channel = [](float c) {
    // The clamp keeps every channel at two hex digits, even when a tint pushes it above 1. The
    // colour (1, 0.5, 0) gives 255, 128 and 0, so "#ff8000".
    return static_cast<int>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255));
  };
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", channel(rgb.x), channel(rgb.y), channel(rgb.z));
  return buf;
}

// ---- collecting -------------------------------------------------------------------------------

class Collector {
 public:
  // Keeps references to the mesh cache, the log and the drawing, so all three must outlive the
  // collector.
  Collector(engine::MeshCache& meshes, std::filesystem::path root, engine::Log& log, Drawing& out)
      : meshes_(meshes), root_(std::move(root)), log_(log), out_(out) {}

  // Walks the object and its children depth first. The components add what they stand for, while
  // the truck's wedge comes from the "Player" tag, whatever components that object has.
  void visit(const GameObject& object) {
    // Returning here leaves out the whole branch under an inactive object, so parts of the scene
    // that the level has switched off stay off the map.
    if (!object.activeInHierarchy()) return;
    for (const auto& c : object.components()) {
      if (!c->enabled()) continue;
      if (auto* mesh = dynamic_cast<const engine::MeshRenderer*>(c.get())) addMesh(object, *mesh);
      if (auto* collider = dynamic_cast<const Collider*>(c.get())) addCollider(object, *collider);
      if (auto* mover = dynamic_cast<const engine::WaypointMover*>(c.get()))
        addTrafficPath(object, *mover);
      if (auto* route = dynamic_cast<const engine::RoutePoints*>(c.get())) addRoute(object, *route);
      if (auto* arrow = dynamic_cast<const ArrowTarget*>(c.get())) addArrow(object, *arrow);
    }
    if (object.tag() == "Player") addTruck(object);
    for (const auto& child : object.children())
      visit(*child);
  }

 private:
  void addMesh(const GameObject& object, const engine::MeshRenderer& renderer) {
    const MeshOutline* outline = meshOutline(renderer.mesh.path, object.path());
    // Null means no path, an unreadable file or an outline without area. Only the unreadable file
    // is logged, once for every renderer that names it, although the file itself is read once.
    if (!outline) {
      // A mesh left off the map must say so, or the map looks complete and is not.
      if (auto it = outlines_.find(renderer.mesh.path);
          it != outlines_.end() && !it->second.error.empty())
        log_.error("MeshRenderer on " + object.path() + ": mesh \"" + renderer.mesh.path +
                   "\": " + it->second.error + "; left off the map");
      return;
    }
    // As the window draws it: a material named on the renderer colours the whole mesh,
    // otherwise the mesh's own colours show; the tint multiplies either.
    Vec3 own = outline->color;
    if (!renderer.material.path.empty()) {
      std::string error;
      if (auto material = engine::readMaterialAsset(root_, renderer.material.path, error))
        own = *material;
      else
        log_.error("MeshRenderer on " + object.path() + ": material \"" + renderer.material.path +
                   "\": " + error + "; the mesh's own colour is drawn");
    }
    Shape shape{.style = &kMesh,
                .path = object.path(),
                .points = {},
                .center = {},
                .radius = 0,
                .fill = colorText({own.x * renderer.color.x, own.y * renderer.color.y,
                                   own.z * renderer.color.z})};
    // The corners are hulled again after placing, because a negative size can reverse their order
    // and a tilt can squeeze them together. A corner at (2, 1) with size 3 in x and 0.5 in z is
    // placed from (6, 0.5).
    std::vector<Point> placed;
    for (Point p : outline->hull)
      placed.push_back(worldPoint(object, {static_cast<float>(p.x) * renderer.size.x, 0,
                                           static_cast<float>(p.z) * renderer.size.z}));
    shape.points = convexHull(std::move(placed));
    out_.shapes.push_back(std::move(shape));
  }

  /// A mesh file seen from above: its outline and the colour that covers most of it.
  struct MeshOutline {
    // In the mesh's own coordinates, before size, rotation and position, so that all renderers of
    // the file can share it.
    std::vector<Point> hull;
    Vec3 color{1, 1, 1};
    std::string error;  // why the file could not be read; "" when it was
  };

  /// A mesh file's outline and colour, read once per file; nullptr when it can't be read or
  /// covers no ground. `user` is the object that asks first, named in a line about the file's
  /// material library (said once, as the file is read once).
  const MeshOutline* meshOutline(const std::string& path, const std::string& user) {
    if (path.empty()) return nullptr;
    auto it = outlines_.find(path);
    // A failed read is stored too, with its error and an empty hull. The file is not tried again,
    // and addMesh can still find the reason.
    if (it == outlines_.end()) {
      std::string error;
      MeshOutline outline;
      if (const engine::MeshData* data = meshes_.find(path, error)) {
        std::vector<Point> points;
        for (Vec3 v : data->positions)
          points.push_back(ground(v));
        outline.hull = convexHull(std::move(points));
        outline.color = colorSeenFromAbove(path, *data, user);
      } else {
        outline.error = error;
      }
      it = outlines_.emplace(path, std::move(outline)).first;
    }
    // The pointer leads into a std::map, whose entries stay in place while others are added, so it
    // remains valid as long as the collector lives.
    return it->second.hull.size() >= 3 ? &it->second : nullptr;
  }

  /// The colour (of a part's material, or of the vertices) seen most from above: on a grid
  /// over the mesh, each point takes the colour of the highest triangle over it, so that a roof
  /// hides the walls and floor under it and a road's asphalt outweighs its markings.
  Vec3 colorSeenFromAbove(const std::string& path, const engine::MeshData& data,
                          const std::string& user) {
    std::map<std::string, Vec3> partColors;
    if (!data.materialLibrary.empty()) {
      std::string error;
      partColors = engine::readPartColors(root_, path, data.materialLibrary, error);
      if (!error.empty())
        log_.error("MeshRenderer on " + user + ": mesh \"" + path + "\": " + error +
                   "; its parts are drawn white");
    }
    struct Face {
      Vec3 a, b, c;
      Vec3 color;
    };
    std::vector<Face> faces;
    // Starts inside out so that the first corner sets both ends. Without any face it stays so, but
    // then no grid point finds a face and the result is white.
    Point low{1e300, 1e300}, high{-1e300, -1e300};
    for (const engine::MeshPart& part : data.parts) {
      Vec3 partColor{1, 1, 1};
      if (auto c = partColors.find(part.material); c != partColors.end()) partColor = c->second;
      // One or two indices left over at a part's end are ignored: a part of 7 indices gives the
      // triangles at 0 and 3, since 6 + 2 is no longer below 7.
      for (size_t i = part.firstIndex; i + 2 < part.firstIndex + part.indexCount; i += 3) {
        unsigned a = data.triangles[i];
        // When the mesh has vertex colours they win over the part's material, and the first
        // corner's colour stands for the whole triangle.
        Face f{data.positions[a], data.positions[data.triangles[i + 1]],
               data.positions[data.triangles[i + 2]],
               data.colors.empty() ? partColor : data.colors[a]};
        for (Vec3 p : {f.a, f.b, f.c}) {
          low = {std::min(low.x, double{p.x}), std::min(low.z, double{p.z})};
          high = {std::max(high.x, double{p.x}), std::max(high.z, double{p.z})};
        }
        faces.push_back(f);
      }
    }
    // Gives 32 * 32 = 1024 sample points, each tested against every face, so the time grows with
    // the square of this number.
    constexpr int kGrid = 32;
    std::map<std::tuple<float, float, float>, int> seen;
    for (int gx = 0; gx < kGrid; ++gx)
      for (int gz = 0; gz < kGrid; ++gz) {
        // The half step samples the middle of each cell and stays off the mesh's border: for a
        // mesh from 0 to 32 the samples lie at 0.5, 1.5 and so on up to 31.5.
        Point at{low.x + (high.x - low.x) * (gx + 0.5) / kGrid,
                 low.z + (high.z - low.z) * (gz + 0.5) / kGrid};
        const Face* top = nullptr;
        double topHeight = -1e300;
        for (const Face& f : faces) {
          // Barycentric weights of `at` in the face seen from above; upright faces have none.
          Point a = ground(f.a), b = ground(f.b), c = ground(f.c);
          double whole = cross(a, b, c);
          if (std::fabs(whole) < 1e-12) continue;
          // Dividing by the signed whole makes the weights positive inside for either winding.
          // With a (0,0), b (4,0), c (0,4) and the point (1,1), whole is 16 and the weights are
          // 8/16, 4/16 and the remaining 0.25.
          double wa = cross(b, c, at) / whole, wb = cross(c, a, at) / whole, wc = 1 - wa - wb;
          if (wa < 0 || wb < 0 || wc < 0) continue;
          double height = wa * f.a.y + wb * f.b.y + wc * f.c.y;
          // Of two faces at the same height the earlier one in part order is kept.
          if (height > topHeight) {
            topHeight = height;
            top = &f;
          }
        }
        // Counts by colour and not by part, so parts that share exactly the same colour add up.
        if (top) ++seen[std::make_tuple(top->color.x, top->color.y, top->color.z)];
      }
    Vec3 best{1, 1, 1};
    int most = 0;
    // The map is sorted by red, green, then blue, and only a larger count replaces the best, so a
    // tie goes to the colour that sorts first and the result does not change between runs.
    for (const auto& [color, count] : seen)
      if (count > most) {
        most = count;
        best = {std::get<0>(color), std::get<1>(color), std::get<2>(color)};
      }
    return best;
  }

  static bool isDelivery(const GameObject& object) {
    return object.getComponent<detectanimal>() || object.getComponent<detectanimal1>() ||
           object.getComponent<levecomletee>();
  }

  // The first match wins, so the order is the rule: a tag decides before a delivery component, and
  // both decide before belonging to the truck. A collider tagged "Fail" is therefore a fail volume
  // even inside the truck. Whether it is a trigger matters only when nothing else matches.
  const Style* colliderStyle(const GameObject& object, const Collider& collider) const {
    const std::string& tag = object.tag();
    if (tag == "Fail") return &kFail;
    if (tag == "Finish") return &kFinish;
    if (tag == "parking") return &kParking;
    if (tag == "park1") return &kPark1;
    if (tag == "traffic") return &kTraffic;
    if (tag == "animal" || tag == "animal1") return &kAnimal;
    if (isDelivery(object)) return &kDelivery;
    if (insideTruck(object)) return &kTruck;
    return collider.isTrigger ? &kTrigger : &kSolid;
  }

  static bool insideTruck(const GameObject& object) {
    // Starts at the object itself, so the truck's own collider counts as well as those of its
    // children.
    for (const GameObject* o = &object; o; o = o->parent())
      if (o->tag() == "Player") return true;
    return false;
  }

  void addCollider(const GameObject& object, const Collider& collider) {
    const Style* style = colliderStyle(object, collider);
    Collider::Outline outline = collider.shapeOutline();
    Shape shape{
        .style = style, .path = object.path(), .points = {}, .center = {}, .radius = 0, .fill = {}};
    // An outline without points describes a circle, given by its center and radius.
    if (outline.points.empty()) {
      shape.center = worldPoint(object, outline.circleCenter);
      shape.radius = outline.radius;
    } else {
      for (Vec3 p : outline.points)
        shape.points.push_back(worldPoint(object, {p.x, 0, p.z}));
    }
    // Has to be worked out before the shape is moved into the drawing below.
    Point labelAt = shape.points.empty() ? shape.center : centroid(shape.points);
    // Volumes that decide a level carry their names; plain triggers (sensors) would only crowd.
    const bool isVolume =
        style != &kSolid && style != &kTruck && style != &kAnimal && style != &kTrigger;
    // These go over the dashed paths, so that a route or traffic line does not hide the truck, an
    // animal or a car.
    if (style == &kTruck || style == &kAnimal || style == &kTraffic)
      out_.markers.push_back(std::move(shape));
    else
      out_.shapes.push_back(std::move(shape));
    if (isVolume && style != &kTraffic) out_.labels.push_back({labelAt, object.name()});
    // An animal is labelled with its parent's name and not its own; one without a parent gets no
    // label.
    if (style == &kAnimal && object.parent())
      out_.labels.push_back({labelAt, object.parent()->name()});
  }

  // The average of the corners, which must not be empty because it divides by their count. The
  // corners (0,0), (4,0), (4,2), (0,2) give (2,1).
  static Point centroid(const std::vector<Point>& points) {
    Point sum;
    for (Point p : points) {
      sum.x += p.x;
      sum.z += p.z;
    }
    return {sum.x / points.size(), sum.z / points.size()};
  }

  void addTrafficPath(const GameObject& object, const engine::WaypointMover& mover) {
    Line line{.style = &kTraffic, .path = object.path(), .points = {}, .closed = mover.loop};
    // The positions are used only when the list of point objects is empty. A reference that leads
    // to no object is skipped, and the path joins its neighbours directly.
    if (!mover.points.empty()) {
      for (const engine::ObjectRef& p : mover.points)
        if (GameObject* o = p.get()) line.points.push_back(ground(o->position()));
    } else {
      for (Vec3 p : mover.positions)
        line.points.push_back(ground(p));
    }
    // Fewer than two points make no line, so such a mover adds nothing.
    if (line.points.size() >= 2) out_.lines.push_back(std::move(line));
  }

  void addRoute(const GameObject& object, const engine::RoutePoints& route) {
    // The line begins at the object that holds the route, so a single live point or target is
    // enough to draw it.
    Line line{.style = &kRoute,
              .path = object.path(),
              .points = {ground(object.position())},
              .closed = false};
    for (const engine::ObjectRef& p : route.points)
      if (GameObject* o = p.get()) {
        line.points.push_back(ground(o->position()));
        out_.markers.push_back({.style = &kRoute,
                                .path = o->path(),
                                .points = {},
                                .center = ground(o->position()),
                                .radius = 0.6,
                                .fill = {}});
      }
    // The target ends the line but gets no circle of its own, unlike the points before it.
    if (GameObject* target = route.target.get()) line.points.push_back(ground(target->position()));
    if (line.points.size() >= 2) out_.lines.push_back(std::move(line));
  }

  void addArrow(const GameObject& object, const ArrowTarget& arrow) {
    GameObject* target = arrow._target.get();
    // Without an active target there is no line, circle or label.
    if (!target || !target->activeInHierarchy()) return;
    Point to = ground(target->position());
    out_.lines.push_back({.style = &kArrow,
                          .path = object.path(),
                          .points = {ground(object.position()), to},
                          .closed = false});
    out_.markers.push_back({.style = &kArrow,
                            .path = target->path(),
                            .points = {},
                            .center = to,
                            .radius = 1,
                            .fill = {}});
    // Moved 16 pixels down because the target may be a volume whose own name is already written at
    // this spot.
    out_.labels.push_back({to, "arrow to " + target->name(), 16});
  }

  void addTruck(const GameObject& truck) {
    // A wedge pointing where the truck faces.
    Shape wedge{.style = &kTruck,
                .path = truck.path(),
                .points = {},
                .center = {},
                .radius = 0,
                .fill = {}};
    // In the truck's own coordinates, with z forward: the nose is 3 units ahead and the tail 2
    // behind, 3.2 wide. The size is fixed and does not follow the truck's colliders.
    for (Vec3 corner : {Vec3{0, 0, 3}, Vec3{1.6f, 0, -2}, Vec3{-1.6f, 0, -2}})
      wedge.points.push_back(worldPoint(truck, corner));
    out_.markers.push_back(std::move(wedge));
    out_.labels.push_back({ground(truck.position()), truck.name()});
  }

  engine::MeshCache& meshes_;
  std::filesystem::path root_;
  engine::Log& log_;
  Drawing& out_;
  std::map<std::string, MeshOutline> outlines_;
};

// ---- writing ----------------------------------------------------------------------------------

/// Text for an SVG attribute or element: markup characters as entities, control bytes out.
std::string xmlText(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // The cast is needed where char is signed: bytes of UTF-8 letters would otherwise be
        // negative and be dropped as control bytes. Tabs and line breaks are dropped too.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out += c;
    }
  }
  return out;
}

// Maps world units to pixels for one fixed area and scale, and writes single elements. It keeps no
// output of its own; the caller passes the stream and decides the order.
class SvgWriter {
 public:
  SvgWriter(Point min, Point max, double scale, double margin)
      : min_(min), max_(max), scale_(scale), margin_(margin) {}

  double px(Point p) const { return margin_ + (p.x - min_.x) * scale_; }
  // SVG counts y downwards, so the distance is taken from the northern edge. With a margin of 20,
  // max z 10 and scale 30, a point at z 10 lands on 20 and one at z 0 on 320.
  double py(Point p) const { return margin_ + (max_.z - p.z) * scale_; }
  double width() const { return 2 * margin_ + (max_.x - min_.x) * scale_; }
  double height() const { return 2 * margin_ + (max_.z - min_.z) * scale_; }

  std::string pointList(const std::vector<Point>& points) const {
    std::string out;
    char buf[48];
    for (Point p : points) {
      std::snprintf(buf, sizeof buf, "%s%.1f,%.1f", out.empty() ? "" : " ", px(p), py(p));
      out += buf;
    }
    return out;
  }

  void shape(std::ostringstream& out, const Shape& s) const {
    const std::string fill = s.fill.empty() ? s.style->fill : s.fill;
    const std::string common = "class=\"" + std::string(s.style->cssClass) + "\" data-path=\"" +
                               xmlText(s.path) + "\" fill=\"" + fill + "\" stroke=\"" +
                               s.style->stroke + "\"";
    // A circle is drawn at least 2 pixels in radius to stay visible on large maps: a route point
    // of 0.6 units at scale 1 would otherwise be 0.6 pixels.
    if (s.points.empty())
      out << "<circle " << common << " cx=\"" << num(px(s.center)) << "\" cy=\""
          << num(py(s.center)) << "\" r=\"" << num(std::max(s.radius * scale_, 2.0)) << "\">";
    else
      out << "<polygon " << common << " points=\"" << pointList(s.points) << "\">";
    out << "<title>" << xmlText(s.path) << "</title>"
        << (s.points.empty() ? "</circle>" : "</polygon>") << '\n';
  }

  void line(std::ostringstream& out, const Line& l) const {
    out << "<" << (l.closed ? "polygon" : "polyline") << " class=\"" << l.style->cssClass
        << "-path\" data-path=\"" << xmlText(l.path) << "\" fill=\"none\" stroke=\""
        << l.style->stroke << "\" points=\"" << pointList(l.points) << "\"><title>"
        << xmlText(l.path) << "</title></" << (l.closed ? "polygon" : "polyline") << ">\n";
  }

  static std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
  }

 private:
  Point min_, max_;
  double scale_, margin_;
};

}  // namespace

// Draws the game's scene as it stands, without stepping it, so the caller must have brought the
// level to the wanted state first.
std::string levelMapSvg(engine::Engine& game, const std::string& title) {
  Drawing drawing;
  Collector collector(game.system<engine::MeshCache>(), game.environment().root, game.log(),
                      drawing);
  for (const auto& root : game.scene().roots())
    collector.visit(*root);

  // The drawn things' bounds, with room around them.
  Point min{1e300, 1e300};
  Point max{-1e300, -1e300};
  // Widens the bounds by a point, or by a circle with radius r. Labels are not counted, as their
  // size in world units is unknown until the scale is chosen.
  auto grow = [&](Point p, double r = 0) {
    min = {std::min(min.x, p.x - r), std::min(min.z, p.z - r)};
    max = {std::max(max.x, p.x + r), std::max(max.z, p.z + r)};
  };
  for (const auto* shapes : {&drawing.shapes, &drawing.markers})
    for (const Shape& s : *shapes) {
      if (s.points.empty()) grow(s.center, s.radius);
      for (Point p : s.points)
        grow(p);
    }
  for (const Line& l : drawing.lines)
    for (Point p : l.points)
      grow(p);
  // Still inside out means that nothing was drawn; a default area of 20 by 20 units keeps the
  // sizes below finite.
  if (min.x > max.x) {
    min = {-10, -10};
    max = {10, 10};
  }
  const double pad = 4;
  min = {min.x - pad, min.z - pad};
  max = {max.x + pad, max.z + pad};
  const double span = std::max(max.x - min.x, max.z - min.z);
  // Fits the longer side into about 900 pixels within limits. A span of 90 gives 10 pixels a unit,
  // a span of 3000 is raised from 0.3 to 1, and the smallest possible span, 8 from the padding
  // alone, is cut from 112.5 to 40.
  const double scale = std::clamp(900.0 / span, 1.0, 40.0);
  const double margin = 20;
  SvgWriter w(min, max, scale, margin);
  const double legendWidth = 300;
  const double width = w.width() + legendWidth;
  // A flat map must still leave room for the legend. Its 13 entries need 40 + 286 + 60 = 386
  // pixels, and the last text, under the scale bar, sits at 364.
  const double height = std::max(w.height(), 40.0 + 22.0 * std::size(kLegend) + 60);

  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << SvgWriter::num(width)
      << "\" height=\"" << SvgWriter::num(height) << "\" viewBox=\"0 0 " << SvgWriter::num(width)
      << " " << SvgWriter::num(height) << "\" font-family=\"sans-serif\" font-size=\"11\">\n"
      << "<title>" << xmlText(title) << "</title>\n"
      << "<rect class=\"ground\" x=\"0\" y=\"0\" width=\"" << SvgWriter::num(w.width())
      << "\" height=\"" << SvgWriter::num(height) << "\" fill=\"#eaf2e3\"/>\n";

  out << "<g id=\"shapes\" fill-opacity=\"0.6\" stroke-width=\"1\">\n";
  // Meshes first, then solids, then volumes: the order of kLegend.
  for (const Style* style : kLegend)
    for (const Shape& s : drawing.shapes)
      if (s.style == style) w.shape(out, s);
  out << "</g>\n<g id=\"paths\" stroke-width=\"2\" stroke-dasharray=\"6 4\">\n";
  for (const Line& l : drawing.lines)
    w.line(out, l);
  out << "</g>\n<g id=\"markers\" fill-opacity=\"0.9\" stroke-width=\"2\">\n";
  // Markers keep the order in which the walk found them, unlike the shapes above.
  for (const Shape& s : drawing.markers)
    w.shape(out, s);
  out << "</g>\n<g id=\"labels\" fill=\"#17202a\">\n";
  for (const Label& l : drawing.labels)
    out << "<text x=\"" << SvgWriter::num(w.px(l.at) + 4) << "\" y=\""
        << SvgWriter::num(w.py(l.at) - 4 + l.below) << "\">" << xmlText(l.text) << "</text>\n";
  out << "</g>\n";

  // The legend, beside the map, and a scale bar of 10 units under it.
  const double lx = w.width() + 16;
  out << "<g id=\"legend\">\n<text x=\"" << SvgWriter::num(lx) << "\" y=\"28\" font-size=\"14\">"
      << xmlText(title) << "</text>\n";
  double ly = 50;
  for (const Style* style : kLegend) {
    // Made a std::string so that the text is compared and not the addresses of two character
    // arrays.
    const bool line = std::string(style->fill) == "none";
    out << "<rect class=\"legend " << style->cssClass << "\" x=\"" << SvgWriter::num(lx)
        << "\" y=\"" << SvgWriter::num(ly - 10) << "\" width=\"14\" height=\"14\" fill=\""
        << (line ? "#ffffff" : style->fill) << "\" stroke=\"" << style->stroke << "\"/>"
        << "<text x=\"" << SvgWriter::num(lx + 22) << "\" y=\"" << SvgWriter::num(ly + 1) << "\">"
        << xmlText(style->legend) << "</text>\n";
    ly += 22;
  }
  // The bar uses the map's own scale: at 10 pixels a unit it is 100 pixels long.
  out << "<line class=\"scale\" x1=\"" << SvgWriter::num(lx) << "\" y1=\""
      << SvgWriter::num(ly + 10) << "\" x2=\"" << SvgWriter::num(lx + 10 * scale) << "\" y2=\""
      << SvgWriter::num(ly + 10) << "\" stroke=\"#17202a\" stroke-width=\"3\"/><text x=\""
      << SvgWriter::num(lx) << "\" y=\"" << SvgWriter::num(ly + 28)
      << "\">10 units; north is up</text>\n</g>\n</svg>\n";
  return out.str();
}

// Returns "" on success, else the message. The game is changed by the call: its settings keep the
// chosen mode and level, and the requested scene stays loaded.
std::string drawLevelMap(engine::Engine& game, const MapRequest& request) {
  const AnimalMode* chosen = nullptr;
  for (const AnimalMode& mode : kAnimalModes)
    if (mode.name == request.mode) chosen = &mode;
  const bool numbered = request.mode == kNumberedMapMode;
  // Tested before anything is stored, so an unknown mode leaves the settings alone; it also
  // ensures that chosen is set wherever its level key is read below.
  if (!chosen && !numbered) return "no animal mode \"" + request.mode + "\"";
  // As level selection starts a level: one mode flag on (none for the numbered levels), the
  // others off, and the level key.
  engine::SettingsStore& settings = game.settings();
  // The zeros are written as well, since a flag left on from an earlier game would leave two modes
  // on at once. For the numbered levels chosen is null and every flag becomes 0.
  for (const AnimalMode& mode : kAnimalModes)
    settings.setInt(mode.flag, &mode == chosen ? 1 : 0);
  settings.setInt(numbered ? std::string_view("LeveNo") : chosen->levelKey, request.level);

  game.loadScene(request.scene);
  game.step(1.0 / 60);
  // Compared after the first step; a scene with another name at this point is reported as a failed
  // load.
  if (game.scene().name() != request.scene) return "cannot load scene " + request.scene;
  // With the step above this makes six frames, a tenth of a second of game time.
  for (int i = 0; i < kSetUpFrames; ++i)
    game.step(1.0 / 60);

  const std::string title =
      request.scene + ": " + request.mode + " level " + std::to_string(request.level);
  // Made in full before the file is opened, because opening empties an existing file.
  const std::string svg = levelMapSvg(game, title);
  std::ofstream file(request.file, std::ios::binary | std::ios::trunc);
  if (file) file << svg;
  // Closing writes out what is still buffered and marks the stream on failure, so the one test
  // after it covers opening, writing and a full disk.
  file.close();
  if (!file) return request.file.string() + ": cannot write the map";
  return "";
}

}  // namespace app
